/*
 * Gathers the small geometric and list tests that pocket recognition decides by. The tests on
 * edges and coedges compare positions, curves and tangents within tolerances. Those on pockets
 * look only at face lists and kinds, and build on each other up to the decision whether a pocket
 * is kept. The interval and box tests treat a null outer range as unlimited, so a missing limit
 * excludes nothing.
 */
#include "pockets/model/McPocketEdgeTests.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/QVFaceUtil.h"

namespace {

const double kEdgeTestPi = 3.14159265358979;

} // namespace

int McPocketRecognitionContext::IsPositionOnCoEdgeEdges(const QVPosition& position,
                                                        const AQVList<int>& coedges) const {
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (QVCoEdge(coedges[i]).GetEdge().IsOnEdge(position))
            return 1;
    return 0;
}

// Finds the two points farthest apart along the direction. The extent is read as well as written:
// it is the span to beat, so a caller passing 5 gets 0 and default positions when the largest span
// is 4. A caller wanting the plain maximum must start it at 0.
int McPocketRecognitionContext::GetExtremePointsAlongDirection(const AQVList<int>& coedges,
                                                               const QVUnitVector& direction, double& extent,
                                                               QVPosition& low, QVPosition& high) const {
    low = QVPosition();
    high = QVPosition();
    if (coedges.GetCount() == 0)
        return 0;
    std::vector<QVPosition> points;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition top;
        QVPosition bottom;
        GetCoEdgeExtremesAlongDir(QVCoEdge(coedges[i]), direction, top, bottom);
        points.push_back(top);
        points.push_back(bottom);
    }
    bool found = false;
    QVPosition a;
    QVPosition b;
    for (size_t i = 0; i < points.size(); ++i) {
        for (size_t j = i + 1; j < points.size(); ++j) {
            const double d = std::fabs((points[j] - points[i]) % direction);
            // A pair must win by more than the tolerance, so among equal spans the first one found
            // stays.
            if (d > extent + QV_RESABS) {
                extent = d;
                a = points[i];
                b = points[j];
                found = true;
            }
        }
    }
    if (!found)
        return 0;
    const QVUnitVector u(b.x() - a.x(), b.y() - a.y(), b.z() - a.z());
    // Orders the pair so that going from low to high follows the direction. For direction (0,0,1),
    // a point at z 8 paired with one directly below it at z 2 is swapped.
    if (u % direction < -QV_RESABS) {
        low = b;
        high = a;
    } else {
        low = a;
        high = b;
    }
    return 1;
}

int McPocketRecognitionContext::AreEdgesOnSameCurve(const QVCoEdge& a, const QVCoEdge& b) const {
    const QVEdge ea = a.GetEdge();
    const QVEdge eb = b.GetEdge();
    // Only kinds 0 and 1, read as lines and circles, are compared. Edges on any other kind of
    // curve give 0 even when they share it.
    const int kind = GetEdgeCurveKind(ea);
    if (kind != GetEdgeCurveKind(eb))
        return 0;
    if (kind == 0) {
        QVPosition p1;
        QVPosition p2;
        QVVector d1;
        QVVector d2;
        if (!ea.GetLineParams(p1, d1) || !eb.GetLineParams(p2, d2))
            return 0;
        if (parallel(d1, d2) == 0)
            return 0;
        // Parallel lines coincide when a point of one, projected onto the other, does not move.
        const QVPosition onLine = p2.project(p1, d1);
        return std::fabs(onLine.x() - p2.x()) < QV_RESABS && std::fabs(onLine.y() - p2.y()) < QV_RESABS &&
                       std::fabs(onLine.z() - p2.z()) < QV_RESABS
                   ? 1
                   : 0;
    }
    if (kind == 1) {
        QVPosition c1;
        QVPosition c2;
        QVVector n1;
        QVVector n2;
        double r1 = 0.0;
        double r2 = 0.0;
        if (!ea.GetCircleParams(c1, n1, r1) || !eb.GetCircleParams(c2, n2, r2))
            return 0;
        return std::fabs(r1 - r2) < QV_RESABS && parallel(n1, n2) != 0 && c1 == c2 ? 1 : 0;
    }
    return 0;
}

int McPocketRecognitionContext::HasSeveralAdjacentFacesInList(const QVFace& face,
                                                              const AQVList<int>& faces) const {
    if (face.GetTag() == 0 || faces.GetCount() == 0)
        return 0;
    QVTagList all;
    GetAdjacentFacesByLoop(face, all, nullptr, nullptr);
    int count = 0;
    for (int i = 0; i < all.num_entry(); ++i)
        if (faces.Find(all[i]))
            ++count;
    return count > 1 ? 1 : 0;
}

void McPocketRecognitionContext::CollectFaceLoopCoEdges(const QVFace& face, QVTagList& outer,
                                                        QVTagList& inner) const {
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
}

int HasExtraPocketFaces(QVMcPocketFeature* pocket) {
    if (!pocket)
        return 0;
    // The sixth list is normal at exactly one face, so an empty one counts as extra just like one
    // with two faces.
    return pocket->GetFaceList5().GetCount() > 0 || pocket->GetFaceList1().GetCount() > 0 ||
                   pocket->GetFaceList2().GetCount() > 0 || pocket->GetFaceList7().GetCount() > 0 ||
                   pocket->GetFaceList6().GetCount() != 1
               ? 1
               : 0;
}

// Can only lower the result to 0; otherwise the caller's value comes back unchanged, also when a
// pocket is null. It is lowered when the pocket's third list holds every face of the other's first
// list and the two fourth lists share a face.
int CheckCoveringPocket(QVMcPocketFeature* pocket, QVMcPocketFeature* other, int& result) {
    if (!pocket || !other)
        return result;
    AQVList<int> rest(other->GetFaceList1());
    rest.RemoveList(pocket->GetFaceList3());
    AQVList<int> shared;
    QVFaceUtil().KeepFacesInList(other->GetFaceList4(), pocket->GetFaceList4(), shared);
    if (rest.GetCount() == 0 && shared.GetCount() > 0)
        result = 0;
    return result;
}

int IsPocketKept(QVMcPocketFeature* pocket) {
    if (!pocket)
        return 0;
    // Only a pocket of kind 1 without extra faces can be dropped; everything else is kept without
    // looking at its neighbours.
    if (pocket->GetKind() != 1 || HasExtraPocketFaces(pocket))
        return 1;
    if (pocket->GetFaceList3().GetCount() == 0)
        return 1;
    QVMcPocketFeature* owner = GetPocketFeature(pocket->GetFaceList3()[0]);
    // An owner of another kind is treated like none: the null passed on leaves the result at 1,
    // and the pocket is kept.
    QVMcPocketFeature* boss = owner && owner->GetKind() == 4 ? owner : nullptr;
    int result = 1;
    return CheckCoveringPocket(pocket, boss, result);
}

int IsIntervalInsideInterval(const QVInterval* outer, const QVInterval* inner) {
    if (!outer)
        return 1;
    if (!inner)
        return 0;
    // Asked before the outer interval's emptiness, so an empty interval lies inside another empty
    // one.
    if (inner->empty())
        return 1;
    if (outer->empty())
        return 0;
    // Each bounded end of the outer interval gives way by QV_RESABS. An open end sets no limit,
    // while an inner interval open on a side where the outer is bounded fails.
    if (outer->bounded_below() && (inner->unbounded_below() || inner->low() < outer->low() - QV_RESABS))
        return 0;
    if (!outer->bounded_above())
        return 1;
    return inner->unbounded_above() || inner->high() > outer->high() + QV_RESABS ? 0 : 1;
}

int IsBoxInsideBox(const QVBox* outer, const QVBox* inner) {
    if (!outer)
        return 1;
    if (!inner)
        return 0;
    QVInterval o = outer->x_range();
    QVInterval i = inner->x_range();
    if (!IsIntervalInsideInterval(&o, &i))
        return 0;
    o = outer->y_range();
    i = inner->y_range();
    if (!IsIntervalInsideInterval(&o, &i))
        return 0;
    o = outer->z_range();
    i = inner->z_range();
    return IsIntervalInsideInterval(&o, &i);
}

// Accepts directions within one degree of parallel, whether they point the same way or opposite
// ways: 179.5 degrees passes, 178 does not.
int AreDirectionsAligned(const QVVector& a, const QVVector& b) {
    if (parallel(a, b) != 0)
        return 1;
    double angle = 0.0;
    if (!a.angle(b, angle))
        return 0;
    const double degree = kEdgeTestPi / 180.0;
    return std::fabs(angle) < degree || std::fabs(angle - kEdgeTestPi) < degree ||
                   std::fabs(angle - 2.0 * kEdgeTestPi) < degree
               ? 1
               : 0;
}

QVEdge GetTangentNeighbourEdge(const QVEdge& edge) {
    if (edge.IsNull())
        return QVEdge();
    const QVCoEdge s = GetEdgeFirstCoEdge(edge);
    const QVCoEdge p = CoEdgePrevious(s);
    const QVCoEdge n = s.GetNext();
    if (s.IsNull() || p.IsNull() || n.IsNull())
        return QVEdge();
    // The edge before is tried first, so it is returned when the edge runs on smoothly at both
    // ends. Only the loop of the edge's first coedge is looked at.
    if (AreDirectionsAligned(p.GetEndTangent(), s.GetStartTangent()))
        return p.GetEdge();
    if (AreDirectionsAligned(s.GetEndTangent(), n.GetStartTangent()))
        return n.GetEdge();
    return QVEdge();
}

int HasTangentPartnerJunction(const AQVList<int>& coedges) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.IsNull())
            continue;
        const QVCoEdge r = GetPartnerCoEdge(c);
        if (r.IsNull())
            continue;
        // The neighbours are taken in the partner's loop, that is on the face across the edge, not
        // in the loop of the given coedge.
        const QVCoEdge q = r.GetNext();
        const QVCoEdge p = CoEdgePrevious(r);
        if (p.IsNull() || q.IsNull())
            continue;
        // Tangents are compared with ==, not with the one-degree test of AreDirectionsAligned. One
        // smooth end on one coedge settles the answer for the whole list.
        if (p.GetEndTangent() == r.GetStartTangent() || r.GetEndTangent() == q.GetStartTangent())
            return 1;
    }
    return 0;
}
