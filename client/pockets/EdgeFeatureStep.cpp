#include "pockets/EdgeFeatureStep.h"

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "genmill/EdgeFeatures.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"

int EdgeFeatureStep::Run(const QVBody& body, const QVVector& direction, CMfgPtrList& features) {
    if (body.IsNull()) return 0;
    const int none = std::fabs(direction.x()) < QV_RESABS && std::fabs(direction.y()) < QV_RESABS &&
                     std::fabs(direction.z()) < QV_RESABS;
    return none ? FindEdgesOfBody(body, features) : FindVisibleEdges(body, direction, features);
}

int EdgeFeatureStep::FindEdgesOfBody(const QVBody& body, CMfgPtrList& features) {
    QVTagList all;
    body.GetAllEdges(all);
    AQVList<int> edges, accepted;
    for (int i = 0; i < all.GetCount(); ++i) edges.Append(all[i]);
    if (!FilterConvexEdges(edges, accepted)) return 0;
    return BuildEdgeFeatures(nullptr, accepted, features) ? 1 : 0;
}

int EdgeFeatureStep::FindVisibleEdges(const QVBody& body, const QVVector& direction, CMfgPtrList& features) {
    if (body.IsNull() || direction.len() < QV_RESABS) return 0;
    // The eye looks along the direction from the side opposite to it.
    const QVVector r = -direction;
    const QVUnitVector toEye(r.x() / r.len(), r.y() / r.len(), r.z() / r.len());
    QVTagList all;
    body.GetAllEdges(all);
    AQVList<int> seen, accepted;
    for (int i = 0; i < all.GetCount(); ++i)
        if (IsEdgeSeenFrom(QVEdge(all[i]), toEye)) seen.AddUnique(all[i]);
    if (!FilterConvexEdges(seen, accepted)) return 0;
    return BuildEdgeFeatures(nullptr, accepted, features) ? 1 : 0;
}

int EdgeFeatureStep::IsEdgeSeenFrom(const QVEdge& edge, const QVUnitVector& toEye) {
    if (edge.IsNull()) return 0;
    QVFace first, second;
    GetEdgeFaces(edge, first, second);
    const QVPosition mid = edge.GetMidPos();
    for (const QVFace* face : {&first, &second}) {
        if (face->IsNull()) continue;
        const QVUnitVector n = face->GetNormalAtPos(mid);
        if (n.x() * toEye.x() + n.y() * toEye.y() + n.z() * toEye.z() > QV_RESABS) return 1;
    }
    return 0;
}

int EdgeFeatureStep::FilterConvexEdges(const AQVList<int>& edges, AQVList<int>& accepted) {
    if (edges.GetCount() == 0) return 0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        if (coedge.IsNull()) continue;
        double angle = 0.0;
        if (coedge.GetConvexity(&angle) != 0) continue;
        if (QV_PI - angle <= QV_PI / 2 + QV_RESABS) accepted.AddUnique(edges[i]);
    }
    return 1;
}
