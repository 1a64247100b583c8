// The depth and reference-point tests of the profile phase: whether the walls meet a floor at the
// pocket's depth, whether a position is the top reference point, whether the two reference points
// coincide, and how an arc's points join the points of a profile segment.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

int DepthSamePoint(const QVPosition& a, const QVPosition& b, double tol) {
    return std::abs(a.x() - b.x()) < tol && std::abs(a.y() - b.y()) < tol && std::abs(a.z() - b.z()) < tol ? 1 : 0;
}

} // namespace

int CMfgMcPocketInfo::FacesMeetAtDepthAcrossBlends(int face, const AQVList<int>& faces) const {
    if (face == 0 || faces.GetCount() == 0)
        return 0;
    const QVUnitVector n = QVFace(face).GetPlaneNormal();
    if (n == QVNullUnitVector)
        return 0;
    McPocketRecognitionContext context;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVCoEdge shared = GetCoEdgeBetweenFaces(QVFace(face), QVFace(faces[i]), nullptr);
        if (shared.IsNull())
            return 0;
        QVCoEdge under = GetPartnerCoEdge(shared);
        if (GetMcPocketCflFaceAttribute(faces[i])) {
            // The wall side is a chamfer or fillet: the edge that counts lies beyond it.
            CflFeature* crossed = nullptr;
            int count = 0;
            under = context.GetCoEdgeAcrossBlend(shared, crossed, count);
        }
        if (under.IsNull())
            return 0;
        const double d = (under.GetMidPos() - m_bottomCentroid) % QVVector(n);
        if (std::abs(d - m_maxDepth) >= 1e-8)
            return 0;
    }
    return 1;
}

int CMfgMcPocketMapper::PositionEqualsTopCentroid(const QVPosition& position, const CMfgMcPocketInfo* record) {
    return record ? DepthSamePoint(position, record->m_topCentroid, QV_RESABS) : 0;
}

int CMfgMcPocketMapper::ProfileCentroidsCoincide(const CMfgMcPocketInfo* record) {
    return record ? DepthSamePoint(record->m_topCentroid, record->m_bottomCentroid, QV_RESABS) : 0;
}

void CMfgMcPocketMapper::MergeArcIntoSegmentPoints(const QVPosition arc[3], QVPosition& p, QVPosition& q,
                                                   QVPosition& r) {
    const int acute = (p - r) % (q - r) > QV_RESABS ? 1 : 0;
    QVPosition* near = &p;
    QVPosition* far = &q;
    QVPosition current;
    if (DepthSamePoint(arc[0], p, 1e-8)) {
        current = arc[1];
    } else if (DepthSamePoint(arc[1], p, 1e-8)) {
        current = arc[0];
    } else if (DepthSamePoint(arc[0], q, 1e-8)) {
        current = arc[1];
        near = &q;
        far = &p;
    } else if (DepthSamePoint(arc[1], q, 1e-8)) {
        current = arc[0];
        near = &q;
        far = &p;
    } else {
        return;
    }
    if (acute)
        r = arc[2];
    // The segment grows over the arc's free end when that end lies farther from the other end.
    if (current.distance(*far) > near->distance(*far))
        *near = current;
}
