#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "addon/CYMApp.h"
#include "addon/CYMModule.h"
#include "geometry/QVMatrix.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUView.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVUnitVector YMReferenceViewDirection() {
    const double a = 30.0 * 3.14159265358979 / 180.0;
    return QVUnitVector(std::sin(a), std::sin(a) * std::cos(a), std::cos(a) * std::cos(a));
}

void YMSetIdentity(double* m) {
    for (int i = 0; i < 9; ++i)
        m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

void YMCopyMatrix(const QVMatrix& matrix, double* m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i * 3 + j] = matrix.element(i, j);
}

} // namespace

void ComputeFeatureViewRotation(CEvalModule*, CObList& entities, double* rotation) {
    if (entities.IsEmpty() || !rotation)
        return;
    YMSetIdentity(rotation);
    const QVUnitVector reference = YMReferenceViewDirection();
    for (POSITION pos = entities.GetHeadPosition(); pos;) {
        auto* entity = dynamic_cast<IKIVUEnt*>(entities.GetNext(pos));
        if (!entity || entity->GetId() == 0)
            continue;
        QVPosition p;
        QVVector d;
        if (entity->IsKindOf(3)) {
            const QVFace face(static_cast<int>(entity->GetId()));
            p = GetFaceInnerPoint(face);
            d = face.GetNormalAtPos(p);
        } else if (entity->IsKindOf(4)) {
            const QVEdge edge(static_cast<int>(entity->GetId()));
            p = edge.GetMidPos();
            const QVCurve curve = GetCurveOfEdge(edge);
            double t = 0.0;
            QVUnitVector tangent;
            GetCurveParamAt(curve, p, &t);
            EvalCurveTangent(curve, t, tangent);
            const QVUnitVector towards = normalise(p - QVPosition(0.0, 0.0, 0.0));
            d = towards * tangent;
        } else {
            continue;
        }
        const int along = parallel(d, reference);
        if (along == 0) {
            QVTransf forward;
            QVTransf inverse;
            AlignVectors(p, normalise(d), p, reference, forward, inverse, 1);
            YMCopyMatrix(forward.get_affine_part(), rotation);
        } else if (along == -1) {
            YMCopyMatrix(GetReflectionMatrix(d), rotation);
        }
        return;
    }
}

void CEvalModule::ZoomToFeature() {
    IKIVUApp* host = GetHostApp();
    IKIVUView* view = host ? host->GetActiveView() : nullptr;
    if (!view || !host->GetActiveDoc())
        return;
    IKIVUEnt* entity = GetSelectedEntity();
    if (!entity)
        return;
    CObList entities(10);
    GetFeatureEntities(entity, entities);
    if (entities.IsEmpty())
        return;
    double rotation[9];
    ComputeFeatureViewRotation(this, entities, rotation);
    view->FitEntities(entities, rotation);
}
