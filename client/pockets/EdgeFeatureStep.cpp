/*
 * Turns the sharp convex edges of a body into edge features. Run picks the source of the edges:
 * every edge of the body, or those seen in a projection along the set-up direction. Both ways then
 * pass the edge tags through FilterConvexEdges and hand what is left to BuildEdgeFeatures, which
 * fills the caller's list. No state is kept between calls.
 */
#include "pockets/EdgeFeatureStep.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "genmill/EdgeFeatures.h"
#include "genmill/QVFaceProjector.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"

int EdgeFeatureStep::Run(const QVBody& body, const QVVector& direction, CMfgPtrList& features) {
    if (body.IsNull()) return 0;
    // A direction that is not taken as null has a component of at least QV_RESABS, so its length
    // passes the check in FindVisibleEdges and the division there is sound.
    const int none = std::fabs(direction.x()) < QV_RESABS && std::fabs(direction.y()) < QV_RESABS &&
                     std::fabs(direction.z()) < QV_RESABS;
    return none ? FindEdgesOfBody(body, features) : FindVisibleEdges(body, direction, features);
}

int EdgeFeatureStep::FindEdgesOfBody(const QVBody& body, CMfgPtrList& features) {
    QVTagList all;
    body.GetAllEdges(all);
    AQVList<int> edges, accepted;
    for (int i = 0; i < all.GetCount(); ++i) edges.Append(all[i]);
    // The filter returns 0 only for an empty input; an empty accepted list still goes on to
    // BuildEdgeFeatures.
    if (!FilterConvexEdges(edges, accepted)) return 0;
    return BuildEdgeFeatures(nullptr, accepted, features) ? 1 : 0;
}

int EdgeFeatureStep::FindVisibleEdges(const QVBody& body, const QVVector& direction, CMfgPtrList& features) {
    if (body.IsNull() || direction.len() < QV_RESABS) return 0;
    // The eye looks along the direction from beyond the part on the side opposite to it: the body
    // is projected onto a plane there, and only what no nearer face covers is seen.
    const QVVector back = -direction;
    const double length = back.len();
    const QVUnitVector toEye(back.x() / length, back.y() / length, back.z() / length);
    const QVBox box = body.GetBox();
    if (box.empty()) return 0;
    // The eye stands 1.1 times the box's depth beyond its farthest point: 110 away for a depth of
    // 100.
    const double extent = (box % toEye).length() * 1.1;
    const QVPosition farthest = GetFarthestPointOnBoxAlongDirection(box, toEye);
    const QVPosition eye = farthest + QVVector(toEye) * extent;
    QVTagList allFaces;
    body.GetAllFaces(allFaces);
    AQVList<int> faces;
    for (int i = 0; i < allFaces.GetCount(); ++i) faces.Append(allFaces[i]);
    AQVList<int> seen;
    genmill::QVVisibilityInfo* info = nullptr;
    genmill::QVFaceProjector projector;
    projector.Analyse(body, faces, eye, toEye, info);
    if (!info) return 0;
    // The analysis result is owned here and must outlive the loop, which reads its edge list by
    // reference.
    std::unique_ptr<genmill::QVVisibilityInfo> owned(info);
    const AQVList<genmill::QVVisibleEdge*>& visible = info->GetVisibleEdges();
    for (int i = 0; i < visible.GetCount(); ++i)
        if (visible[i]) seen.AddAllUnique(visible[i]->m_modelEdges);
    AQVList<int> accepted;
    if (!FilterConvexEdges(seen, accepted)) return 0;
    return BuildEdgeFeatures(nullptr, accepted, features) ? 1 : 0;
}

int EdgeFeatureStep::FilterConvexEdges(const AQVList<int>& edges, AQVList<int>& accepted) {
    if (edges.GetCount() == 0) return 0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(edges[i]));
        if (coedge.IsNull()) continue;
        double angle = 0.0;
        if (coedge.GetConvexity(&angle) != 0) continue;
        // Normals 135 degrees apart give 45 <= 90 and pass; 45 apart give 135 and fail. The
        // tolerance keeps exact right angles.
        if (QV_PI - angle <= QV_PI / 2 + QV_RESABS) accepted.AddUnique(edges[i]);
    }
    return 1;
}
