// Sheet bodies bounded by chains of edges and by profiles of coedges, with the chain operations and
// the corner positions of a coedge profile.
#include <algorithm>
#include <deque>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

namespace {

// Null and a pointer to 0.0 both mean that no tolerance was given, so callers can pass a computed
// 0.0 to ask for the default.
double ToleranceOr(const double* tolerance, double fallback) {
    return tolerance && *tolerance != 0.0 ? *tolerance : fallback;
}

// The corners of a chain in chain order: where each edge starts in chain direction and, for an open
// chain, its free end; a closed chain asked for as open repeats its first corner at the end. 0 when
// consecutive edges share no end.
int ChainCorners(const std::vector<int>& chain, bool closed, double tolerance, std::vector<QVPosition>& corners) {
    const size_t c = chain.size();
    // One slot more than edges, because an open chain, and a single edge even when closed, has c +
    // 1 positions written.
    corners.assign(c + 1, QVPosition());
    QVTagList list;
    for (int e : chain) list.push(e);
    int chainClosed = 0;
    // Also tells whether the chain really closes, which may differ from the closure the caller
    // asked for.
    if (!IsEdgeChainOrdered(list, chainClosed, &tolerance)) return 0;
    if (!GetEdgeChainPositions(list, corners.data(), tolerance)) return 0;
    // For a closed chain of two or more edges the last slot is left unwritten by the position
    // call, so it is filled with the first corner. A single edge has already had both ends
    // written.
    if (c > 1 && chainClosed && !closed) corners[c] = corners[0];
    // Three edges give three corners when asked for as closed and four when asked for as open.
    corners.resize(closed ? c : c + 1);
    return 1;
}

std::vector<int> Tags(const QVTagList& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

}  // namespace

// The position handed back is an end of a, not the matching end of b, so swapping the arguments
// may give a slightly different point. When both ends of a meet b, the start of a wins.
int FindCommonEndPosition(const QVEdge& a, const QVEdge& b, QVPosition* common, const double* tolerance) {
    const double t = ToleranceOr(tolerance, kPosEps);
    const QVPosition as = EdgeStart(a.GetTag()), ae = EdgeEnd(a.GetTag());
    const QVPosition bs = EdgeStart(b.GetTag()), be = EdgeEnd(b.GetTag());
    QVPosition found;
    if (as.is_pos_within_tol(bs, t) || as.is_pos_within_tol(be, t)) found = as;
    else if (ae.is_pos_within_tol(bs, t) || ae.is_pos_within_tol(be, t)) found = ae;
    else return 0;
    // Callers that only want to know whether the edges touch pass null.
    if (common) *common = found;
    return 1;
}

// Checks that each edge shares an end with the next and works out closure separately. On a 0 the
// closed flag is not written, so it must not be relied on then.
int IsEdgeChainOrdered(const QVTagList& edges, int& closed, const double* tolerance) {
    const int n = edges.GetCount();
    if (n == 0) return 0;
    for (int i = 0; i + 1 < n; ++i)
        if (!FindCommonEndPosition(QVEdge(edges[i]), QVEdge(edges[i + 1]), nullptr, tolerance)) return 0;
    const double t = tolerance ? *tolerance : 0.0;
    if (n == 1) {
        // A single edge is closed when its own two ends coincide.
        closed = EdgeStart(edges[0]).is_pos_within_tol(EdgeEnd(edges[0]), t != 0.0 ? t : kPosEps) ? 1 : 0;
    } else if (n == 2) {
        // Two edges of an ordered chain share one end even when the chain is open, so closure
        // needs both ends paired. Edges running p to q and q to p close through the second pairing
        // below, two edges both running p to q through the first.
        const QVPosition as = EdgeStart(edges[0]), ae = EdgeEnd(edges[0]);
        const QVPosition bs = EdgeStart(edges[1]), be = EdgeEnd(edges[1]);
        auto meet = [&](const QVPosition& p, const QVPosition& q) {
            // Without a tolerance the position type's own equality decides here, and not kPosEps
            // as in the one-edge case.
            return t != 0.0 ? p.is_pos_within_tol(q, t) != 0 : p == q;
        };
        closed = (meet(as, bs) && meet(ae, be)) || (meet(as, be) && meet(ae, bs)) ? 1 : 0;
    } else {
        // With three or more edges a shared end between first and last can only come from closure
        // or from a branching chain, so one test is enough for ordered input.
        closed = FindCommonEndPosition(QVEdge(edges[0]), QVEdge(edges[n - 1]), nullptr, tolerance);
    }
    return 1;
}

// Writes n + 1 positions for an open chain or a single edge, and n for a closed chain of two or
// more. The caller's array must have that room, and for a closed chain the slot after the last
// corner is left as it was.
int GetEdgeChainPositions(const QVTagList& edges, QVPosition* positions, const double& tolerance) {
    const int n = edges.GetCount();
    if (n < 1 || !positions) return 0;
    int closed = 0;
    if (!IsEdgeChainOrdered(edges, closed, &tolerance)) return 0;
    if (n == 1) {
        positions[0] = EdgeStart(edges[0]);
        positions[1] = EdgeEnd(edges[0]);
        return 1;
    }
    // The same fallback as in the shared-end search, so the comparisons below agree with the
    // position it found.
    const double t = tolerance != 0.0 ? tolerance : kPosEps;
    for (int i = 0; i + 1 < n; ++i) {
        const int a = edges[i], b = edges[i + 1];
        QVPosition common;
        if (!FindCommonEndPosition(QVEdge(a), QVEdge(b), &common, &tolerance)) return 0;
        // Slot i holds the vertex at which edge i begins in chain direction: its end away from
        // the next edge (the end when both ends meet it, as on an edge shorter than t).
        const QVPosition as = EdgeStart(a), ae = EdgeEnd(a);
        if (as.is_pos_within_tol(common, t)) positions[i] = ae;
        else if (ae.is_pos_within_tol(common, t)) positions[i] = as;
        // The last pair also places the start of the last edge and, on an open chain, its free
        // end. Edges AB, BC, CD fill A, then B, and on this final step C and D. A closed chain
        // would only repeat slot 0.
        if (i + 2 == n) {
            positions[i + 1] = common;
            if (!closed) {
                const QVPosition bs = EdgeStart(b), be = EdgeEnd(b);
                if (bs.is_pos_within_tol(common, t)) positions[i + 2] = be;
                else if (be.is_pos_within_tol(common, t)) positions[i + 2] = bs;
            }
        }
    }
    return 1;
}

// Grows a chain from the first edge given, as far as it goes from the start and then from the end.
// Results are appended to ordered, which should arrive empty. If some edges cannot be reached the
// answer is 0, yet the part that was linked is still appended.
int OrderEdgeChain(const QVTagList& edges, QVTagList& ordered, const double* tolerance) {
    if (edges.GetCount() == 0) return 0;
    std::vector<int> rest = Tags(edges);
    std::deque<int> chain;
    const int seed = rest.front();
    rest.erase(rest.begin());
    chain.push_back(seed);
    auto finish = [&](int answer) {
        for (int e : chain) ordered.push(e);
        return answer;
    };
    // Pass 0 walks away from the seed's start and adds at the front; pass 1 walks away from its
    // end and adds at the back. The chain thus stays in running order with the seed somewhere
    // inside.
    for (int pass = 0; pass < 2; ++pass) {
        int current = seed;
        QVPosition free = pass == 0 ? EdgeStart(seed) : EdgeEnd(seed);
        // Each step removes an edge from the rest, so the walk ends.
        while (!rest.empty()) {
            // Sharing an end is not enough: the shared end must be the free one, or the walk could
            // turn back to an edge that meets the current one at its other end.
            auto it = std::find_if(rest.begin(), rest.end(), [&](int e) {
                QVPosition common;
                return FindCommonEndPosition(QVEdge(current), QVEdge(e), &common, tolerance) && common == free;
            });
            if (it == rest.end()) break;
            const int next = *it;
            rest.erase(it);
            // A tag listed twice is taken off the rest but enters the chain once.
            if (std::find(chain.begin(), chain.end(), next) == chain.end()) {
                if (pass == 0) chain.push_front(next);
                else chain.push_back(next);
            }
            QVPosition common;
            // The position found inside the search is local to the predicate, so it is worked out
            // again for the chosen edge.
            FindCommonEndPosition(QVEdge(current), QVEdge(next), &common, tolerance);
            const QVPosition s = EdgeStart(next), e = EdgeEnd(next);
            // The walk goes on from the end of the new edge that lies away from the joint.
            free = common == s ? e : s;
            current = next;
        }
        // A closed loop is used up in pass 0. With edges AB, BC, CA the walk from A puts CA in
        // front and then BC, giving BC, CA, AB.
        if (rest.empty()) break;
        if (pass == 1) return finish(0);
    }
    return finish(1);
}

// Puts the edges in order, finds the corners, copies each edge's curve so that it runs from its
// corner to the next, closes gaps with lines and has a sheet made from the loop. The model's own
// edges and curves are not changed, since only copies are reversed or deleted.
QVBody QVModelOps::MakeSheetFromEdges(const QVTagList& edges, const QVPosition* givenCorners, int nCurves,
                                      const QVUnitVector& normal, int precisionFlag) {
    const int c = edges.GetCount();
    if (c == 0 || normal.len() < QV_RESABS) return QVBody();
    double t = 0.0;
    // Imprecise edges may miss each other by more than the default, so the tolerance becomes twice
    // the largest edge precision: 0.001 gives 0.002, provided it exceeds kPosEps. Otherwise t
    // stays 0, which the chain functions read as their default.
    if (precisionFlag) {
        double p = kPosEps;
        for (int i = 0; i < c; ++i) p = std::max(p, EdgePrecision(edges[i]));
        if (p > kPosEps) t = 2.0 * p;
    }
    int closed = 0;
    const int ordered = IsEdgeChainOrdered(edges, closed, &t);
    QVTagList chainList;
    // An input that already runs in order is kept as given; reordering could start it at another
    // edge and break the match with corners supplied by the caller.
    if (ordered) chainList = edges;
    else if (!OrderEdgeChain(edges, chainList, &t)) return QVBody();
    // A chain given out of order tells its closure only once it is ordered.
    if (!ordered && !IsEdgeChainOrdered(chainList, closed, &t)) return QVBody();
    // The number of curves in the loop: one for each edge and, for an open chain, one closing
    // line. Three open edges give 4, three closed ones 3. A non-zero nCurves overrides this, but
    // must not be below the edge count.
    const int n = nCurves != 0 ? nCurves : (closed ? c : c + 1);
    if (n < c) return QVBody();
    const std::vector<int> chain = Tags(chainList);
    std::vector<QVPosition> corners;
    if (givenCorners) {
        // The array must hold at least n positions, in chain order; its length cannot be checked
        // here.
        corners.assign(givenCorners, givenCorners + n);
    } else {
        if (!ChainCorners(chain, closed != 0 && n == c, t, corners)) return QVBody();
        corners.resize(static_cast<size_t>(n + 1));
    }
    std::vector<int> curves;
    // Deletes each copy and line made so far. From here on every failure has to leave through
    // this, or curves would stay behind in the session.
    auto fail = [&]() {
        for (int& curve : curves) DeleteEntity(curve);
        return QVBody();
    };
    for (int i = 0; i < c; ++i) {
        const int edge = chain[static_cast<size_t>(i)];
        QVCurve copy = QVCurve(EdgeCurve(edge)).Copy();
        if (copy.IsNull()) return fail();
        const QVPosition& corner = corners[static_cast<size_t>(i)];
        const double d0 = corner.distance(EdgeStart(edge)), d1 = corner.distance(EdgeEnd(edge));
        // An edge shorter than the resolution has both ends within it of the corner: the nearer end
        // decides, down to the position tolerance. Its length is measured only for a corner nearer
        // the end: that is rare, and measuring a free-form edge is dear.
        bool reverse = d0 > d1 + QV_RESABS || (d0 > d1 + kPosEps && EdgeLength(edge) < QV_RESABS);
        // The comparison above is about the edge's ends, but the copy is of its curve, which may
        // run against the edge. Walking such an edge backwards means two reversals, which cancel,
        // so the copy is kept as it is.
        if (!EdgeRunsAlongCurve(edge)) reverse = !reverse;
        if (reverse) {
            QVCurve reversed = copy.GetReversed();
            // The reversed curve is a separate entity, so the first copy is deleted before the
            // variable is reassigned, and even when the reversal failed.
            DeleteCurveEntity(copy);
            if (reversed.IsNull()) return fail();
            copy = reversed;
        }
        curves.push_back(copy.GetTag());
    }
    // The curves beyond the edges are straight lines. With three open edges and n = 4, the one
    // line runs from corner 3, the chain's free end, back to corner 0 through the modulo.
    for (int i = c; i < n; ++i) {
        const QVPosition& from = corners[static_cast<size_t>(i)];
        const QVPosition& to = corners[static_cast<size_t>((i + 1) % n)];
        const QVVector d = to - from;
        int line = 0, ifail = 1;
        CRLICU(from.get_coords(), d.get_coords(), &line, &ifail);
        if (ifail != 0) return fail();
        curves.push_back(line);
    }
    std::vector<double> coordinates;
    // Flattened as x, y, z for each corner; entry i is the point where curve i begins, so both
    // arrays must keep the same order.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) coordinates.push_back(corners[static_cast<size_t>(i)][k]);
    const QVBody sheet = MakeSheetFromCurves(n, curves.data(), coordinates.data(), normal, nullptr, t);
    if (sheet.IsNull()) return fail();
    // The sheet's edges hold copies of the curves: the copies and lines made here go.
    for (int& curve : curves) DeleteEntity(curve);
    return sheet;
}

// ---- Coedge profiles -------------------------------------------------------------------------------

int GetCoEdgePairCorner(const QVCoEdge& first, const QVCoEdge& second, double tolerance, QVPosition& firstFar,
                        QVPosition& corner, QVPosition& secondFar) {
    const QVPosition f0 = CoEdgeStart(first.GetTag()), f1 = CoEdgeEnd(first.GetTag());
    const QVPosition s0 = CoEdgeStart(second.GetTag()), s1 = CoEdgeEnd(second.GetTag());
    auto eq = [&](const QVPosition& a, const QVPosition& b) { return POSEQ(a, b, tolerance) != 0; };
    // The start of the first coedge is tried before its end. For A to B followed by B to C the
    // second test matches: the corner is B and the far ends are A and C. Without a match the
    // outputs are not written.
    if (eq(f0, s0) || eq(f0, s1)) {
        corner = f0;
        firstFar = f1;
        secondFar = eq(f0, s0) ? s1 : s0;
        return 1;
    }
    if (eq(f1, s0) || eq(f1, s1)) {
        corner = f1;
        firstFar = f0;
        secondFar = eq(f1, s0) ? s1 : s0;
        return 1;
    }
    return 0;
}

namespace {

// Indexes outside the list give 0, so callers can ask for a neighbour past the end and test the
// result.
int CoEdgeAt(const QVTagList& coedges, int i) { return i >= 0 && i < coedges.GetCount() ? coedges[i] : 0; }

// Tells whether P is already a corner of the chain. Where it is, the functions below treat P as
// bringing nothing new and leave the profile unmodified.
bool PointOnChain(const QVTagList& coedges, const QVPosition& P) {
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (CoEdgeStart(coedges[i]) == P || CoEdgeEnd(coedges[i]) == P) return true;
    return false;
}

}  // namespace

// Must be called with the same arguments as the functions that fill the arrays, as it decides
// their size. The base is one curve for each coedge plus a closing line. Three coedges with b set,
// c = 1 and P off the chain give 4 - 1 = 3; two coedges with e set as well give 3 - 1 + 1 = 3.
int QVModelOps::CountCoEdgeProfileSegments(const QVTagList& coedges, int b, int c, const QVPosition& P, int e) {
    const int k = coedges.GetCount();
    const bool on = PointOnChain(coedges, P);
    int n = k + 1;
    // For a single coedge k - 2 is -1, and the extra test keeps a c of -1 from matching it.
    if (b && !on && (c == 1 || (c == k - 2 && k != 1))) n -= 1;
    if (k == 2 && !on && e) n += 1;
    return n;
}

int QVModelOps::GetCoEdgeProfilePositions(QVPosition* positions, const QVTagList& coedges, int b, int c,
                                          const QVPosition& P, int d, int e, const QVPosition& Q) {
    const int k = coedges.GetCount();
    if (!positions || k == 0) return 0;
    // The origin stands for no position given, so a real corner at (0,0,0) cannot be passed as Q.
    const bool qGiven = Q != QVPosition(0, 0, 0);
    const bool qAtEnd = qGiven && (c == 0 || c == 1);
    // A single coedge gives its two ends, and P, Q and the flags play no part.
    if (k == 1) {
        positions[0] = CoEdgeStart(coedges[0]);
        positions[1] = CoEdgeEnd(coedges[0]);
        return 1;
    }
    const bool on = PointOnChain(coedges, P);
    // The number of steps over neighbouring pairs. Each step writes three slots from j on,
    // overlapping the step before: four coedges take 3 steps and fill slots 0 to 4. One step fewer
    // is made when P takes the place of a coedge's outer end.
    const int m = b && (c == 1 || c == k - 2) && !on ? k - 2 : k - 1;
    // Two coedges with P replacing an end leave no steps for the loop, so the three positions are
    // written here directly.
    if (m == 0 && k == 2 && !on && e && !qGiven) {
        const int X = CoEdgeAt(coedges, 0), Y = CoEdgeAt(coedges, 1);
        if (X == 0 || Y == 0) return 0;
        if (c == 0) {
            // P would replace the start of the first coedge; on that coedge's end it would leave a
            // segment without length.
            if (P == CoEdgeEnd(X)) return 0;
            positions[0] = P;
            positions[1] = CoEdgeStart(Y);
            positions[2] = CoEdgeEnd(Y);
        } else if (c == 1) {
            positions[0] = CoEdgeStart(X);
            positions[1] = CoEdgeEnd(X);
            positions[2] = P;
        }
    }
    const int loop = CoEdgeLoop(coedges[0]);
    for (int j = 0; j < m; ++j) {
        // With c = 1 and P off the chain the first coedge is passed over, so the steps begin one
        // coedge later while the slots still begin at 0.
        const int i = b && c == 1 && !on ? j + 1 : j;
        const int D = CoEdgeAt(coedges, i);
        // With b set the coedges are taken to run head to tail and their own starts and ends are
        // used. Otherwise the joint of each pair is found by comparing positions, whichever way
        // the coedges run.
        if (b) {
            const int N = CoEdgeAt(coedges, i + 1);
            if (N == 0) continue;
            if (c == i && !on) {
                if (P == CoEdgeEnd(D)) return 0;
                positions[j] = P;
                positions[j + 1] = CoEdgeStart(N);
                positions[j + 2] = CoEdgeEnd(N);
            } else if (c == i + 1 && !on) {
                positions[j] = CoEdgeStart(D);
                positions[j + 1] = CoEdgeEnd(D);
                positions[j + 2] = P;
            } else {
                positions[j] = CoEdgeStart(D);
                positions[j + 1] = CoEdgeEnd(D);
                positions[j + 2] = CoEdgeEnd(N);
            }
        } else {
            // Joints found by position alone could link coedges of different loops, so all of them
            // must belong to the loop of the first.
            for (int q = 0; q < k; ++q)
                if (CoEdgeLoop(coedges[q]) != loop) return 0;
            const int N = CoEdgeAt(coedges, j + 1);
            const double tolerance = d == 1 ? kPosEps : QV_RESABS;
            if (!GetCoEdgePairCorner(QVCoEdge(D), QVCoEdge(N), tolerance, positions[j], positions[j + 1],
                                     positions[j + 2]))
                return 0;
        }
    }
    // Applied after the steps, which would otherwise overwrite it. For c of 0 or 1 it replaces the
    // last corner, slot m + 1, and for other values the first.
    if (qGiven) {
        if (qAtEnd) positions[m + 1] = Q;
        else positions[0] = Q;
    }
    return 1;
}

// Makes one curve for each pair of neighbouring corners, the last one closing the profile. The
// caller provides n curve slots and 3 * n coordinates, with n from CountCoEdgeProfileSegments for
// the same arguments. On success the curves belong to the caller; a failure during construction
// deletes those already made.
int QVModelOps::CreateCoEdgeProfileCurves(const QVTagList& coedges, int* curves, double* coordinates, int b, int c,
                                          const QVPosition& P, int d, int e, const QVPosition& Q) {
    const int k = coedges.GetCount();
    if (k == 0 || !curves || !coordinates) return 0;
    const bool on = PointOnChain(coedges, P);
    const int n = CountCoEdgeProfileSegments(coedges, b, c, P, e);
    // The first coedge is passed over when c is 1 and P is off the chain, so the loop is then read
    // from the second.
    const int reference = b && c == 1 && !on ? CoEdgeAt(coedges, 1) : CoEdgeAt(coedges, 0);
    // The profile must be a proper part of its loop: a loop of 4 coedges accepts at most 3, since
    // the remaining gap is what the closing line spans.
    if (reference == 0 || k >= LoopFinCount(CoEdgeLoop(reference))) return 0;
    // The position array has room for every position a step may write.
    std::vector<QVPosition> positions(static_cast<size_t>(std::max(n, k) + 2));
    if (!GetCoEdgeProfilePositions(positions.data(), coedges, b, c, P, d, e, Q)) return 0;
    // Cleared before anything can fail, so the cleanup never reads leftovers of the caller in
    // slots that are not yet filled.
    for (int j = 0; j < n; ++j) curves[j] = 0;
    auto fail = [&]() {
        for (int j = 0; j < n; ++j) DeleteEntity(curves[j]);
        return 0;
    };
    for (int j = 0; j < n; ++j) {
        const QVPosition& from = positions[static_cast<size_t>(j)];
        const QVPosition& to = positions[static_cast<size_t>((j + 1) % n)];
        int coedge = 0;
        // The last segment closes the profile and follows no coedge, so it keeps 0 and becomes a
        // line.
        if (j != n - 1) {
            if (k == 2 && !on && e) coedge = j < k ? CoEdgeAt(coedges, j) : CoEdgeAt(coedges, 0);
            else if (b && c == 1 && !on) coedge = CoEdgeAt(coedges, j + 1);
            else coedge = CoEdgeAt(coedges, j);
        }
        QVPosition centre;
        QVVector radiusVector;
        const int kind = coedge != 0 ? QVCoEdge(coedge).GetSimpleCurveKind(&centre, &radiusVector) : 0;
        auto line = [&]() {
            const QVVector dir = to - from;
            int made = 0, ifail = 1;
            CRLICU(from.get_coords(), dir.get_coords(), &made, &ifail);
            return ifail == 0 ? made : 0;
        };
        int curve = 0;
        if (j != n - 1 && coedge == 0) return fail();
        // The segment whose end was moved to P keeps the coedge's own curve. Its ends no longer
        // match the coedge, so the direction is taken from the parameters of the two corners.
        if (b && !on && j == c && coedge != 0) {
            QVCurve copy = QVCurve(QVCoEdge(coedge).GetCurve().GetTag()).Copy();
            if (copy.IsNull()) return fail();
            double t0 = 0.0, t1 = 0.0;
            GetCurveParamAt(copy, from, &t0);
            GetCurveParamAt(copy, to, &t1);
            bool reverse = t0 > t1;
            // On a curve that closes on itself the parameter order alone does not tell the
            // direction. On a circle with corners at 6.0 and 0.5 the midpoint 3.25 lies opposite
            // an arc that crosses the seam; it is not on the edge, so the curve is not reversed
            // although 6.0 is larger.
            if (kind != 0) {
                const QVPosition mid = EvalCurveAt(copy, 0.5 * (t0 + t1));
                QVPosition closest;
                double t = 0.0;
                const MILEdge edge = QVCoEdge(coedge).MILCoEdge::GetEdge();
                const bool same = edge.GetClosestPointOn(mid, closest, t).GetValue() == 1 && closest == mid;
                reverse = (t0 > t1 && same) || (t0 <= t1 && !same);
            }
            if (reverse) {
                QVCurve reversed = copy.GetReversed();
                DeleteCurveEntity(copy);
                copy = reversed;
            }
            curve = copy.GetTag();
        } else if (b && !on && c == 1 && j == 0) {
            curve = line();
        } else if (kind == 0) {
            curve = line();
        } else if (kind == 1) {
            // Takes the coedge end at which this segment begins, because the axis below depends on
            // the direction of travel.
            const QVPosition h = CoEdgeStart(coedge) == from ? CoEdgeStart(coedge) : CoEdgeEnd(coedge);
            const QVPosition m = QVCoEdge(coedge).GetMidPos();
            // The cross product makes the circle run from h towards the middle of the coedge: with
            // the centre at the origin, h (1,0,0) and m (0,1,0) give (0,0,1). This holds as long
            // as h and m are less than half a turn apart.
            const QVUnitVector axis = normalise((h - centre) * (m - centre));
            double radius = radiusVector.len();
            int ifail = 1;
            CRCICU(centre.get_coords(), axis.get_coords(), &radius, &curve, &ifail);
            if (ifail != 0) curve = 0;
        } else {
            const int edge = QVCoEdge(coedge).MILCoEdge::GetEdge().GetTag();
            QVCurve copy = QVCurve(EdgeCurve(edge)).Copy();
            const MILFace face = QVCoEdge(coedge).MILCoEdge::GetFace();
            // For the remaining kinds the direction comes from the sense of the edge in this
            // coedge's face, not from the corners.
            if (copy.IsValid() && MDLEdge(edge).EdgeInFaceSense(face).GetValue() != 1) {
                QVCurve reversed = copy.GetReversed();
                DeleteCurveEntity(copy);
                copy = reversed;
            }
            curve = copy.GetTag();
        }
        if (curve == 0) return fail();
        curves[j] = curve;
    }
    // Corner j is the start of curve j, stored as three doubles from 3 * j on.
    for (int j = 0; j < n; ++j)
        for (int q = 0; q < 3; ++q) coordinates[3 * j + q] = positions[static_cast<size_t>(j)][q];
    return 1;
}

// Sizes the arrays, has the curves and corners made, picks a normal and builds the sheet from
// them. The unnamed int parameter has no effect.
QVBody QVModelOps::MakeSheetFromCoEdgeProfile(const QVTagList& coedges, int b, int c, const QVPosition& P, int,
                                              int d, int e, const QVPosition& Q) {
    const int k = coedges.GetCount();
    if (k == 0) return QVBody();
    const int n = CountCoEdgeProfileSegments(coedges, b, c, P, e);
    std::vector<int> curves(static_cast<size_t>(n), 0);
    std::vector<double> coordinates(static_cast<size_t>(3 * n), 0.0);
    if (!CreateCoEdgeProfileCurves(coedges, curves.data(), coordinates.data(), b, c, P, d, e, Q)) return QVBody();
    const QVCoEdge first(coedges[0]);
    QVUnitVector normal = GetPlanarFaceNormal(first.MILCoEdge::GetFace()).GetValue();
    // Without a planar face the normal comes from the first coedge's tangents at its middle and
    // start, which differ only if it bends. A straight one gives parallel tangents and a null
    // product, so the next step crosses its tangent with that of the second coedge.
    if (normal == QVNullVector) normal = normalise(first.GetMidTangent() * first.GetStartTangent());
    if (normal == QVNullVector && k >= 2) normal = normalise(first.GetMidTangent() * QVCoEdge(coedges[1]).GetMidTangent());
    const QVBody sheet = MakeSheetFromCurveList(n, curves.data(), coordinates.data(), normal);
    // Without a sheet the curves are still loose entities held only by this function, so they are
    // deleted before the null body is returned.
    if (sheet.IsNull())
        for (int& curve : curves) DeleteEntity(curve);
    return sheet;
}
