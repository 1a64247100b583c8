#include <vector>

#include "MIL/para/MDL/QVHandleUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"

QVUnitVector McPocketRecognitionContext::GetFaceNormalAtPosition(const QVFace& face,
                                                                 const QVPosition& position) const {
    return face.GetNormalAtPos(position);
}

QVUnitVector McPocketRecognitionContext::GetCachedPlaneNormal(const QVFace& face) const {
    return McPocketRunCache::GetFacePlaneNormal(face);
}

int McPocketRecognitionContext::GetFacePlane(const QVFace& face, QVPosition& position,
                                             QVUnitVector& normal) const {
    return face.GetPlaneParams(position, normal).GetStatus();
}

int McPocketRecognitionContext::IsPlanarFaceUnobstructed(const QVFace& face) const {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return 0;
    const QVUnitVector n = face.GetPlaneNormal();
    QVPosition centre;
    GetFaceMassCentre(face, centre, -1.0);
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    std::vector<QVPosition> points;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        points.push_back(GetCoEdgeStartPos(c));
        points.push_back(c.GetMidPos());
    }
    if (points.empty())
        return 1;
    QVPosition hit;
    const QVBody body = GetBodyOfFace(face);
    if (!body.PickNearestAlongRays(n, points.data(), static_cast<int>(points.size()), centre, hit))
        return 1;
    return POSEQ(hit, centre, 1e-8) ? 1 : 0;
}

AQVOrderedMap<int, QVUnitVector> GetPreferredDirectionMap(const McPocketRecognitionSettings& settings) {
    AQVOrderedMap<int, QVUnitVector> map;
    const double* values = settings.GetPreferredDirections();
    for (int i = 0; values && i < settings.GetPreferredDirectionCount(); ++i)
        map.SetAt(i + 1, QVUnitVector(values[3 * i], values[3 * i + 1], values[3 * i + 2]));
    return map;
}
