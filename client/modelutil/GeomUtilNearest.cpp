#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVSurface.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Best candidate by the 3-D distance from a's middle to the candidate's edge.
QVCoEdge BestBy3D(const QVCoEdge& a, const QVTagList& candidates, bool farthest, double* distance,
                  QVPosition* point) {
    const QVPosition m = a.GetMidPos();
    QVCoEdge best;
    QVPosition bestPoint(0.0, 0.0, 0.0);
    double bestDist = -1.0;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge k(candidates[i]);
        QVPosition p(0.0, 0.0, 0.0);
        GetClosestPointOnEdge(QVEdge(k.GetEdge().GetTag()), m, p, nullptr);
        const double d = m.distance(p);
        const bool take = i == 0 || (farthest ? std::fabs(d) > std::fabs(bestDist) : std::fabs(d) < std::fabs(bestDist));
        if (!take) continue;
        bestDist = d;
        bestPoint = p;
        best = k;
    }
    if (distance) *distance = bestDist;
    if (point) *point = bestPoint;
    return best;
}

// Best candidate by the offset across a in the parameter space of a's face.
QVCoEdge BestByUV(const GeomUtil& util, const QVCoEdge& a, const QVTagList& candidates, bool farthest,
                  double* distance, QVPosition* point) {
    CoEdgeSurfaceSample sa;
    util.GetCoEdgeMidSample(a, sa);
    const QVPosition r(sa.GetU(), sa.GetV(), 0.0);
    const QVUnitVector t = GetSampleUVDirection(sa);
    QVCoEdge best;
    QVPosition foot(0.0, 0.0, 0.0);
    double bestD = -1.0;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge k(candidates[i]);
        if (k == a) continue;
        CoEdgeSurfaceSample sk;
        util.GetCoEdgeMidSample(k, sk);
        const QVVector w = QVPosition(sk.GetU(), sk.GetV(), 0.0) - r;
        const QVVector across = w - (w % t) * t;
        const double d = across.len();
        if (!(bestD < 0.0 || (farthest ? d > bestD : d < bestD))) continue;
        bestD = d;
        foot = r + across;
        best = k;
    }
    const QVSurface surface(a.GetFace().GetSurface().GetTag());
    QVPosition x;
    QVUnitVector n;
    surface.Evaluate(foot.x(), foot.y(), x, n);
    if (distance) *distance = x.distance(sa.GetPosition());
    if (point) *point = x;
    return best;
}

}  // namespace

QVCoEdge GeomUtil::FindFarthestCoEdge(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                      QVPosition* point) const {
    return BestBy3D(a, candidates, true, distance, point);
}

QVCoEdge GeomUtil::FindNearestCoEdge(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                     QVPosition* point) const {
    return BestBy3D(a, candidates, false, distance, point);
}

QVCoEdge GeomUtil::FindNearestCoEdgeInUV(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                         QVPosition* point) const {
    return BestByUV(*this, a, candidates, false, distance, point);
}

QVCoEdge GeomUtil::FindFarthestCoEdgeInUV(const QVCoEdge& a, const QVTagList& candidates, double* distance,
                                          QVPosition* point) const {
    return BestByUV(*this, a, candidates, true, distance, point);
}

int GeomUtil::RemoveTouchingCoEdges(const QVCoEdge& a, QVTagList& list) const {
    // Each removal shortens the list, so the walk ends after at most the list's length of steps.
    for (int i = 0; i < list.num_entry();) {
        const QVCoEdge k(list[i]);
        if (k != a && CoEdgesShareEndPoint(k, a)) {
            list.remove(k.GetTag());
        } else {
            ++i;
        }
    }
    return list.num_entry();
}

int GeomUtil::CollectFarthestCoEdgesAcross(const AQVList<int>& coedges, QVTagList& out) const {
    const int n = coedges.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVCoEdge k(coedges[i]);
        const QVFace across = k.GetAdjacentFace();
        QVTagList loop;
        GetFaceLoopEdges(across, &loop, nullptr);
        RemoveTouchingCoEdges(k, loop);
        PushTagToList(out, FindFarthestCoEdge(k, loop, nullptr, nullptr).GetTag());
    }
    return n;
}
