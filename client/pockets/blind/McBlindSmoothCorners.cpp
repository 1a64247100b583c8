// The corner test of a pocket boundary that turns through a smooth concave edge: the second coedge's
// edge belongs to the corner when the coedge's other neighbour is a short convex edge standing on
// the face, or when a coaxial curved face lies beyond the blend.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

int IsConvexCode(int code) {
    return code == 0 || code == 2 ? 1 : 0;
}

} // namespace

void GetCollinearCoEdgeRun(const QVCoEdge& coedge, QVTagList& list) {
    if (coedge.IsNull())
        return;
    for (int forwards = 1; forwards >= 0; --forwards) {
        QVCoEdge s = coedge;
        // A loop is walked at most once round in each direction.
        for (int steps = 0; steps < 100000; ++steps) {
            const QVCoEdge x = forwards ? s.GetNext() : CoEdgePrevious(s);
            if (x.IsNull() || x.GetTag() == coedge.GetTag())
                break;
            if (parallel(s.GetMidTangent(), x.GetMidTangent()) == 0)
                break;
            list.PushUnique(x.GetTag());
            s = x;
        }
    }
}

int GetBlendSideContinuations(const QVFace& blendFace, QVTagList& list) {
    if (blendFace.IsNull())
        return 0;
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    if (!context.GetFaceCflFeature(blendFace.GetTag(), blend) || blend == nullptr || blend->GetData() == nullptr)
        return 0;
    QVTagList runs[2];
    const AQVList<int>* sides[2] = {&blend->GetData()->GetSide1Edges(), &blend->GetData()->GetSide2Edges()};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < sides[side]->GetCount(); ++i)
            GetCollinearCoEdgeRun(GetPartnerCoEdge(QVCoEdge((*sides[side])[i])), runs[side]);
        if (runs[side].num_entry() == 0)
            return 0;
    }
    list.PushAllUnique(runs[0]);
    list.PushAllUnique(runs[1]);
    return 1;
}

int IsTangentCornerByNeighbour(const McBlindCorner& corner, const QVFace& face) {
    const QVCoEdge& a = corner.First;
    const QVCoEdge& b = corner.Second;
    if (a.IsNull() || b.IsNull() || face.IsNull())
        return 0;
    QVCoEdge r = b.GetNext();
    if (r.GetTag() == a.GetTag())
        r = CoEdgePrevious(b);
    if (r.IsNull() || r.GetTag() == a.GetTag())
        return 0;
    if (r.GetNext().GetTag() == a.GetTag() || CoEdgePrevious(r).GetTag() == a.GetTag())
        return 0;
    if (!IsConvexCode(McPocketRunCache::GetCoEdgeConvexity(r)))
        return 0;
    if (r.GetEdge().GetLength() > 5.0 * a.GetEdge().GetLength() + QV_RESABS)
        return 0;
    const QVUnitVector n = face.GetPlaneNormal();
    const QVUnitVector v = normalise(r.GetMidPos() - b.GetMidPos());
    if (n % v < -QV_RESABS)
        return 0;
    if (ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(a, b) == 2)
        return 1;
    QVTagList opposite;
    GeomUtil().FindOppositeCoEdges(r, &opposite, 0, 0, 0);
    return opposite.find(a.GetTag()) ? 1 : 0;
}

int IsCoaxialBlendCorner(const McBlindCorner& corner) {
    const QVCoEdge& b = corner.Second;
    if (b.IsNull())
        return 0;
    const QVFace g = b.GetFace();
    if (GetFaceSurfaceKind(g) != 1)
        return 0;
    QVTagList list;
    if (!GetBlendSideContinuations(g, list))
        return 0;
    QVPosition position;
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector t;
    if (!g.GetConeParams(position, radius, halfAngle, t).GetValue())
        return 0;
    for (int i = 0; i < list.num_entry(); ++i) {
        const QVCoEdge q(list[i]);
        if (q.IsNull())
            continue;
        const QVCoEdge p = GetPartnerCoEdge(q);
        const QVFace h = p.GetFace();
        if (h.IsNull() || h.GetTag() == g.GetTag() || GetFaceSurfaceKind(h) != GetFaceSurfaceKind(g))
            continue;
        if (!IsConvexCode(McPocketRunCache::GetCoEdgeConvexity(p.GetNext())) &&
            !IsConvexCode(McPocketRunCache::GetCoEdgeConvexity(CoEdgePrevious(p))))
            continue;
        QVPosition hp;
        double hr = 0.0, hh = 0.0;
        QVUnitVector u;
        if (!h.GetConeParams(hp, hr, hh, u).GetValue())
            continue;
        if (parallel(t, u, QV_RESABS) != 0)
            return 1;
    }
    return 0;
}

int IsSmoothConcaveCornerBlend(const McBlindCorner& corner, const QVFace& face) {
    if (corner.Second.IsNull() || McPocketRunCache::GetCoEdgeConvexity(corner.Second) != 3)
        return 0;
    return IsTangentCornerByNeighbour(corner, face) || IsCoaxialBlendCorner(corner) ? 1 : 0;
}
