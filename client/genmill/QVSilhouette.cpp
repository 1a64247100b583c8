#include "genmill/QVSilhouette.h"

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "genmill/FaceOrientation.h"

int IsFaceSeenAlong(const QVFace& face, const QVUnitVector& direction, int& flag1, int& flag2, int& along) {
    flag1 = flag2 = 1;
    along = 0;
    return ClassifyFaceAgainst(face, direction, flag1, flag2, along);
}

int QVSilhouetteProjector::Project(const QVBody& body, const AQVList<int>& faces, const QVPosition& viewPoint,
                                   const QVUnitVector& viewDirection, QVSilhouette*& result) {
    result = nullptr;
    if (body.IsNull() || viewDirection == QVNullUnitVector) return 0;
    genmill::QVVisibilityInfo* info = nullptr;
    int ok = 0;
    try {
        ok = m_projector.Analyse(body, faces, viewPoint, viewDirection, info);
        if (ok == 1 && info) {
            result = new QVSilhouette;
            info->MoveTo(*result);
        }
    } catch (...) {
        delete result;
        result = nullptr;
        ok = 0;
    }
    delete info;
    return result ? 1 : 0;
}
