// Side-face rings of open pockets: the smooth concave straight coedges along the axis that link
// side faces, the chain of linked faces grown from an end face, the corner edges of a ring, and
// the small point and face tests of the merge.
#include <cmath>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Angles this close to zero, or to a full turn, count as tangent in IsSmoothOrNearlyTangent.
constexpr double kNearlyTangent = 0.17453292519943295; // 10 degrees
constexpr double kFullTurn = 2.0 * 3.14159265358979;

// Codes 1 and 3 count as concave for the link and junction tests. HasConcaveClassInnerEdge uses a
// wider set that also takes code 6, so the two must not be swapped.
int IsConcaveCode(int code) { return code == 1 || code == 3 ? 1 : 0; }

// Accepts an edge either by its code or by its measured angle. Codes 2 to 4 pass whatever the
// angle is; other codes need an angle within 10 degrees of 0 or of a full turn. An angle of 0.1 or
// 6.2 radians passes, while 3.0 does not.
int IsSmoothOrNearlyTangent(const QVCoEdge& coedge) {
    double angle = 0.0;
    const int code = McPocketRunCache::GetCoEdgeConvexity(coedge, &angle);
    if (code >= 2 && code <= 4)
        return 1;
    return angle < kNearlyTangent || angle > kFullTurn - kNearlyTangent ? 1 : 0;
}

// Compares loop tags, so the answer is about the loop this coedge runs in, not about its edge. The
// partner coedge lies in another loop and has to be asked separately, as IsLinkingCoEdge does.
int IsRingOuterLoopCoEdge(const QVCoEdge& coedge) {
    const QVFace face = coedge.GetFace();
    if (face.IsNull())
        return 0;
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    return outer.find(coedge.GetLoop().GetTag()) ? 1 : 0;
}

int HasConcaveClassInnerEdge(const QVFace& face) {
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(inner[i]));
        if (code == 1 || code == 3 || code == 6)
            return 1;
    }
    return 0;
}

// The neighbour must itself be concave, and the junction of the two coedges must get a class other
// than 1. A null neighbour gives 0. The pair is passed in loop order, earlier coedge first, which
// is why both callers hand over the neighbour separately.
int JunctionIsConcave(const QVCoEdge& neighbour, const QVCoEdge& first, const QVCoEdge& second) {
    if (neighbour.IsNull() || !IsConcaveCode(McPocketRunCache::GetCoEdgeConvexity(neighbour)))
        return 0;
    return ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(first, second) != 1 ? 1 : 0;
}

} // namespace

int IsConcaveTangentJunctionBefore(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0;
    const QVCoEdge previous = CoEdgePrevious(coedge);
    return JunctionIsConcave(previous, previous, coedge);
}

int IsConcaveTangentJunctionAfter(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0;
    const QVCoEdge next = coedge.GetNext();
    return JunctionIsConcave(next, coedge, next);
}

// Decides whether two side faces may be chained across this coedge. It must be concave and smooth,
// have no concave tangent neighbour in its loop, lie in outer loops on both sides, and be a
// straight edge parallel to the direction. A null reference skips the position test at the end.
int IsLinkingCoEdge(const QVCoEdge& coedge, const QVCoEdge& reference, const QVVector& direction) {
    if (coedge.IsNull() || !IsConcaveCode(McPocketRunCache::GetCoEdgeConvexity(coedge)) ||
        !IsSmoothOrNearlyTangent(coedge))
        return 0;
    // A concave edge that runs on into another concave edge at either end is no link between two
    // side faces.
    if (IsConcaveTangentJunctionBefore(coedge) || IsConcaveTangentJunctionAfter(coedge))
        return 0;
    const QVCoEdge partner = GetPartnerCoEdge(coedge);
    if (partner.IsNull() || !IsRingOuterLoopCoEdge(coedge) || !IsRingOuterLoopCoEdge(partner))
        return 0;
    const QVEdge edge = coedge.GetEdge();
    QVPosition point;
    QVVector along;
    if (GetEdgeCurveKind(edge) != 0 || !edge.GetLineParams(point, along) || parallel(along, direction) == 0)
        return 0;
    // A face with a concave-class edge in an inner loop does not take part in a chain.
    if (HasConcaveClassInnerEdge(coedge.GetFace()))
        return 0;
    if (!reference.IsNull()) {
        const QVPosition middle = reference.GetMidPos();
        // Normal cross tangent gives the direction in the face, square to the reference edge. The
        // new edge must lie on the positive side of it, so the chain moves on from its last link
        // instead of turning back.
        const QVVector inward = normalise(reference.GetFace().GetNormalAtPos(middle) * reference.GetMidTangent());
        if (!(normalise(coedge.GetMidPos() - middle) % inward > 0.0))
            return 0;
    }
    return 1;
}

// Exactly one shared edge must qualify: none means no link, and two or more are ambiguous and also
// refused. The reference is replaced on success alone, so a failed candidate leaves the last
// accepted link in force for the next one.
int FindSingleLinkingCoEdge(const QVFace& candidate, const QVFace& current, const QVVector& direction,
                            QVCoEdge& reference) {
    if (candidate.IsNull() || current.IsNull())
        return 0;
    const QVTagList shared = McPocketRunCache::GetSharedEdges(candidate, current);
    QVCoEdge found;
    int count = 0;
    for (int i = 0; i < shared.num_entry(); ++i) {
        const QVCoEdge c(shared[i]);
        if (IsLinkingCoEdge(c, reference, direction)) {
            found = c;
            ++count;
        }
    }
    if (count != 1)
        return 0;
    reference = found;
    return 1;
}

// Walks from face to face, starting at the start face, and returns the faces in the order they
// were reached, without the start itself. If 10 links to 11 and 11 to 12, the work list grows from
// 10 to 10, 11, 12 and the result is 11, 12. Excluded must not be the same list as chain, which is
// emptied first.
void GrowLinkedFaceChain(AQVList<int>& chain, const QVFace& start, const QVVector& direction,
                         const AQVList<int>& excluded) {
    chain.RemoveAll();
    if (start.IsNull())
        return;
    AQVList<int> work;
    work.Add(start.GetTag());
    AQVList<int> done;
    // Shared by the whole walk: it holds the last accepted link, and it is null until the first
    // one is found.
    QVCoEdge reference;
    int grew = 1;
    while (grew) {
        grew = 0;
        // The count is fixed before the pass, so a face added now is expanded in the next pass.
        const int count = work.GetCount();
        for (int i = 0; i < count; ++i) {
            const int s = work[i];
            if (done.Find(s))
                continue;
            QVTagList all;
            QVTagList outer;
            GetAdjacentFacesByLoop(QVFace(s), all, &outer, nullptr);
            for (int k = 0; k < outer.num_entry(); ++k) {
                const int g = outer[k];
                if (excluded.Find(g) || done.Find(g) || work.Find(g))
                    continue;
                if (FindSingleLinkingCoEdge(QVFace(g), QVFace(s), direction, reference)) {
                    work.AddUnique(g);
                    grew = 1;
                    // A face passes the chain on to one neighbour at most, which keeps the result
                    // a line of faces and not a branching tree.
                    break;
                }
            }
            done.AddUnique(s);
        }
    }
    work.Remove(start.GetTag());
    chain = work;
}

// Walks the ring as a closed cycle, so the last face is paired with the first through the modulo.
// For three faces the pairs are 0-1, 1-2 and 2-0. Equal tags collapse, so the list may be shorter
// than the ring.
void CollectLongestSharedEdges(AQVList<int>& edges, const AQVList<int>& ring) {
    const int n = ring.GetCount();
    for (int i = 0; i < n; ++i) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(ring[i]), QVFace(ring[(i + 1) % n]));
        int kept = 0;
        double length = 0.0;
        for (int k = 0; k < shared.num_entry(); ++k) {
            const QVEdge e = QVCoEdge(shared[k]).GetEdge();
            const double l = e.GetLength();
            // The margin makes the first of equally long edges win: lengths 5, 5 and 8 select the
            // 8, while 5 and 5 keep the first.
            if (l > length + 1e-8) {
                kept = e.GetTag();
                length = l;
            }
        }
        edges.AddUnique(kept);
    }
}

// A negative dot product means that a and b are seen from x in opposing directions. With a at 0
// and b at 10, x at 4 gives 4 * -6 = -24 and passes; x at 12 gives 24 and fails. The ends
// themselves are excluded. Nothing here checks that x is on the line, so IsPathClear projects its
// points first.
int IsPointBetween(const QVPosition& x, const QVPosition& a, const QVPosition& b) {
    if (x.distance(a) < QV_RESABS || x.distance(b) < QV_RESABS)
        return 0;
    return (x - a) % (x - b) < 0.0 ? 1 : 0;
}

// Takes the faces whose closest point to the position has the same height along the direction,
// then splits them by their normal there: parallel to the direction goes to level, the rest to
// other. Level is emptied first, whereas other is added to.
void ClassifyFacesAtLevel(const QVPosition& position, const QVVector& direction, const AQVList<int>& faces,
                          AQVList<int>& level, AQVList<int>& other) {
    level.RemoveAll();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace f(faces[i]);
        if (f.IsNull())
            continue;
        const MILResult<QVPosition> found = f.GetClosestPointOn(position);
        if (!found.IsOk())
            continue;
        const QVPosition closest = found.GetValue();
        if (std::fabs((closest - position) % direction) >= QV_RESABS)
            continue;
        if (parallel(f.GetNormalAtPos(closest), direction) != 0)
            level.AddUnique(faces[i]);
        else
            other.AddUnique(faces[i]);
    }
}

// One face in common with the ring is enough for a kind-7 pocket to be collected.
void CollectSharedOpenPockets(QVMcPocketFeature* merged, const AQVList<QVMcPocketFeature*>& pockets,
                              AQVList<QVMcPocketFeature*>& shared) {
    shared.RemoveAll();
    if (!merged)
        return;
    const AQVList<int>& ring = merged->GetFaceList9();
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* p = pockets[i];
        if (!p || p->GetKind() != 7)
            continue;
        const AQVList<int>& sides = p->GetFaceList9();
        for (int k = 0; k < sides.GetCount(); ++k) {
            if (ring.Find(sides[k])) {
                shared.AddUnique(p);
                break;
            }
        }
    }
}

// Measures the width of a chain face from the first two chain members that share a coedge with it.
// The second midpoint is projected onto the line through the first, so both ends have the same
// height: midpoints (0,0,3) and (10,0,5) with across along x give (0,0,3) and (10,0,3). An end
// whose neighbour is not found keeps the caller's value.
void GetChainFaceBaseLine(const QVFace& face, const AQVList<int>& chain, QVPosition& first, QVPosition& second) {
    if (face.IsNull())
        return;
    int found = 0;
    QVVector across;
    for (int i = 0; i < chain.GetCount() && found < 2; ++i) {
        if (chain[i] == face.GetTag())
            continue;
        const QVCoEdge q = McPocketRunCache::GetCoEdgeBetweenFaces(face, QVFace(chain[i]));
        if (q.IsNull())
            continue;
        const QVPosition middle = q.GetMidPos();
        if (found == 0) {
            first = middle;
            across = normalise(face.GetNormalAtPos(middle) * q.GetMidTangent());
        } else {
            second = middle.project(first, across);
        }
        ++found;
    }
}

// Needs parallel axes. One corner of a floor's box, low or high, between the base line ends of one
// ring face is enough.
int IsPocketFloorBetweenChainFaces(QVMcPocketFeature* pocket, QVMcPocketFeature* merged) {
    if (!pocket || !merged || parallel(pocket->GetAxis(), merged->GetAxis()) == 0)
        return 0;
    const AQVList<int>& ring = merged->GetFaceList9();
    const AQVList<int>& floors = pocket->GetFaceList4();
    for (int i = 0; i < ring.GetCount(); ++i) {
        QVPosition p2;
        QVPosition p3;
        GetChainFaceBaseLine(QVFace(ring[i]), ring, p2, p3);
        for (int k = 0; k < floors.GetCount(); ++k) {
            const QVBox box = QVFace(floors[k]).GetBox();
            if (IsPointBetween(box.low(), p2, p3) || IsPointBetween(box.high(), p2, p3))
                return 1;
        }
    }
    return 0;
}

// Lets a kind-1 pocket veto the merge. It does so when it shares a wall with the ring, has a
// parallel axis, has no face of its list 3 in the ring, and has a floor between the ring's faces.
// Pockets of other kinds are passed over.
int IsMergeAllowed(QVMcPocketFeature* merged, const AQVList<QVMcPocketFeature*>& pockets) {
    if (!merged)
        return 0;
    const AQVList<int>& ring = merged->GetFaceList9();
    auto sharesRing = [&ring](const AQVList<int>& faces) {
        for (int i = 0; i < faces.GetCount(); ++i)
            if (ring.Find(faces[i]))
                return 1;
        return 0;
    };
    for (int i = 0; i < pockets.GetCount(); ++i) {
        QVMcPocketFeature* p = pockets[i];
        if (!p || p->GetKind() != 1)
            continue;
        // A copy, so that joining the three lists leaves the pocket's own list unchanged.
        AQVList<int> walls(p->GetFaceList1());
        walls.AddAll(p->GetFaceList2());
        walls.AddAll(p->GetFaceList7());
        if (!sharesRing(walls) || parallel(p->GetAxis(), merged->GetAxis()) == 0 || sharesRing(p->GetFaceList3()))
            continue;
        if (IsPocketFloorBetweenChainFaces(p, merged))
            return 0;
    }
    return 1;
}
