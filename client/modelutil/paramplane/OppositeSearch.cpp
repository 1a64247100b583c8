/*
 * Finds the co-edges that lie opposite a query co-edge by comparing polylines in the parameter
 * plane. FindOppositeCoEdgesInUV unwraps the loops, treats a face with one loop around a pole and
 * the query's own wrapping loop separately, tests the remaining loops pair by pair, and has
 * ConfirmOppositeCoEdges drop weak candidates. Three lists travel through these steps: found holds
 * the candidates, certain those that need no confirmation, and adjacent the query's neighbours
 * among them, so that a caller can remove them. Steps skip co-edges already found, so an earlier
 * step decides for the later ones.
 */
#include "modelutil/paramplane/OppositeSearch.h"

#include <cfloat>
#include <cmath>

#include "MIL/para/MDL/QVHandleUtil.h"
#include "geometry/QVTolerance.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/PeriodicIntervals.h"
#include "modelutil/paramplane/PeriodicUnwrap.h"
#include "modelutil/paramplane/UVFacing.h"
#include "modelutil/paramplane/UVPolylineMeasures.h"

namespace {

bool IsNeighbour(const QVCoEdge& query, const QVCoEdge& k) {
    return k.GetTag() == query.GetNext().GetTag() || k.GetTag() == CoEdgePrevious(query).GetTag();
}

void MergeUnique(QVTagList& into, const QVTagList& from) {
    for (int i = 0; i < from.num_entry(); ++i) AddUniqueTag(into, from[i]);
}

// The point lies a tenth of the length from the start, for instance 0.5 along a polyline of length
// 5. The outputs are preset so that they hold defaults if the lookup leaves them alone.
void ReferencePoint(const UVPolyline& polyline, QVPosition& point, QVUnitVector& direction) {
    point = QVPosition();
    direction = QVUnitVector();
    GetUVPolylinePointAtLength(polyline, GetUVPolylineLength(polyline) / 10.0, point, direction);
}

}  // namespace

// Projects the candidate's two ends and its reference point onto the line through the query's
// reference point along the query's direction. A negative product of two offsets means that they
// lie on different sides of that point. Offsets -1, 3 and 2 give -3 and the answer 1; offsets 1, 3
// and 2 give no negative product and the answer 0. An offset of exactly 0 does not count as a
// side.
int SpansReferencePoint(const UVPolyline& candidate, const UVPolyline& query) {
    if (candidate.empty()) return 0;
    QVPosition x, y;
    QVUnitVector dx, dy;
    ReferencePoint(query, x, dx);
    ReferencePoint(candidate, y, dy);
    const QVVector d(dx);
    const QVVector a = LiftUV(candidate.front()).project(x, d) - x;
    const QVVector b = LiftUV(candidate.back()).project(x, d) - x;
    // The third offset catches a bent candidate whose ends lie on the same side, such as offsets
    // 1, 2 and -1.
    const QVVector c = y.project(x, d) - x;
    return a % b < 0.0 || a % c < 0.0 || b % c < 0.0 ? 1 : 0;
}

// Measures how far the shared part of both parameter boxes reaches in space, since equal parameter
// steps can cover very different distances. Exceeding a tenth of either length is enough, so the
// shorter co-edge sets the effective limit.
int IsWideInSpace(const UVPolyline& candidate, const UVPolyline& query, double candidateLength, double queryLength,
                  const QVSurface& surface) {
    const QVParBox common = GetUVPolylineBox(query) & GetUVPolylineBox(candidate);
    if (!ParBoxHasExtent(common)) return 0;
    QVPosition y;
    QVUnitVector dy;
    ReferencePoint(candidate, y, dy);
    const QVParPosition at = DropUV(y);
    const double tq = queryLength / 10.0, tc = candidateLength / 10.0;
    const int hasU = IntervalHasExtent(common.u_range()), hasV = IntervalHasExtent(common.v_range());
    double su = 0.0, sv = 0.0;
    if (hasU) {
        su = GetSpaceSpanAlongU(surface, at, common.u_range());
        if (su > tq || su > tc) return 1;
    }
    if (hasV) {
        sv = GetSpaceSpanAlongV(surface, at, common.v_range());
        if (sv > tq || sv > tc) return 1;
    }
    if (hasU && hasV) {
        // Neither direction alone was long enough, so the diagonal is tried. For lengths 20 and 50
        // the limits are 2 and 5; spans of 1.5 and 1.6 both fail, but their diagonal of about 2.19
        // passes the limit of 2.
        const double s = std::sqrt(su * su + sv * sv);
        if (s > tq || s > tc) return 1;
    }
    return 0;
}

// Shared by both search passes as the way a facing candidate enters the lists.
void AcceptOppositeCoEdge(const QVCoEdge& candidate, const UVPolyline& polyline, const QVCoEdge& query,
                          QVTagList& found, QVTagList& certain, QVTagList& adjacent) {
    // A gap segment has no co-edge of its own, so the co-edges that meet at its start point stand
    // in for it. They also become certain, because the confirmation could otherwise drop them for
    // their own polylines, which did not face the query.
    if (candidate.IsNull()) {
        if (polyline.empty()) return;
        const QVTagList at = GetCoEdgesAtParPosition(query.GetFace(), polyline.front());
        MergeUnique(found, at);
        MergeUnique(certain, at);
        return;
    }
    AddUniqueTag(found, candidate.GetTag());
    if (IsNeighbour(query, candidate)) AddUniqueTag(adjacent, candidate.GetTag());
}

// The extent along the direction in which the loop wraps. Other classes, including a loop that
// wraps in both directions, have no single such direction and give an empty interval.
QVInterval GetUVPolylineRange(const UVPolyline& polyline, const int* loopClass) {
    const int c = loopClass ? *loopClass : LOOP_UV_UNDETERMINED;
    if (c == LOOP_UV_WRAPS_V) return GetUVPolylineBox(polyline).v_range();
    if (c == LOOP_UV_WRAPS_U) return GetUVPolylineBox(polyline).u_range();
    return QVInterval();
}

QVInterval GetCoEdgeUVRange(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass) {
    const auto it = map.find(query);
    if (it == map.end()) return QVInterval();
    return GetUVPolylineRange(it->second, loopClass);
}

// Moves the query's range by half the length of the face's parameter box, once up and once down,
// because the opposite co-edge may be drawn on either side. With a box length of 6 the range [1,
// 2] gives [4, 5] and [-2, -1]. Both results stay empty if the query is not in the map or the
// class has no single direction.
void GetHalfPeriodRanges(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass, QVInterval& up,
                         QVInterval& down) {
    up = QVInterval();
    down = QVInterval();
    const QVInterval i = GetCoEdgeUVRange(query, map, loopClass);
    if (i.empty()) return;
    const QVParBox box = GetFaceParBox(query.GetFace());
    const int c = loopClass ? *loopClass : LOOP_UV_UNDETERMINED;
    double w = 0.0;
    if (c == LOOP_UV_WRAPS_V) {
        w = box.v_range().length() / 2.0;
    } else if (c == LOOP_UV_WRAPS_U) {
        w = box.u_range().length() / 2.0;
    } else {
        return;
    }
    up = QVInterval(i.low() + w, i.high() + w);
    down = QVInterval(i.low() - w, i.high() - w);
}

// On a face with a pole, the co-edge across the pole is the one half a turn away, so ranges along
// the wrapping direction are compared instead of facing polylines. A loop with a single entry goes
// all the way round and is opposite itself.
void FindHalfPeriodOpposites(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass,
                             QVTagList& opposites, QVTagList& neighbours) {
    if (map.size() == 1) {
        AddUniqueTag(opposites, query.GetTag());
        return;
    }
    QVInterval up, down;
    GetHalfPeriodRanges(query, map, loopClass, up, down);
    if (up.empty()) return;
    for (const auto& entry : map) {
        const QVCoEdge& k = entry.first;
        if (k.GetTag() == query.GetTag()) continue;
        const QVInterval r = GetUVPolylineRange(entry.second, loopClass);
        if (IntervalEndTouches(r, up) || IntervalEndTouches(r, down)) {
            AddUniqueTag(opposites, k.GetTag());
            if (IsNeighbour(query, k)) AddUniqueTag(neighbours, k.GetTag());
        }
    }
}

// These loops are filtered out before drawing, so no polyline search can meet them; callers that
// need them add them here. Both the first co-edge and its partner are listed.
void AddSingleClosedEdgeCoEdges(const QVFace& face, QVTagList& list) {
    QVTagList loops;
    GetFaceLoops(face, loops);
    for (int i = 0; i < loops.num_entry(); ++i) {
        const QVLoop loop(loops[i]);
        if (!IsSingleEdgeClosedLoop(loop)) continue;
        const QVCoEdge first(loop.GetFirstCoEdge());
        AddUniqueTag(list, first.GetTag());
        const QVCoEdge partner = GetPartnerCoEdge(first);
        if (!partner.IsNull()) AddUniqueTag(list, partner.GetTag());
    }
}

void FindOppositeCoEdgesOnSingleLoop(const LoopUVMap& unwrapped, const LoopClassMap& classes, const QVCoEdge& query,
                                     QVTagList& found, QVTagList& certain, QVTagList& adjacent) {
    // The size counts entries, so a loop that unwrapping has stored twice is not handled here
    // either.
    if (unwrapped.size() != 1) return;
    const QVLoop& loop = unwrapped.begin()->first;
    const CoEdgeUVMap& m = unwrapped.begin()->second;
    int periodicU = 0, periodicV = 0, pole = 6;
    const QVFace face = query.GetFace();
    ClassifySurfaceDegenerateSides(face, periodicU, periodicV, pole);
    const int c = GetLoopClass(loop, classes);
    if (pole != 6 && (c == LOOP_UV_WRAPS_V || c == LOOP_UV_WRAPS_U)) {
        QVTagList h, a;
        FindHalfPeriodOpposites(query, m, &c, h, a);
        AddSingleClosedEdgeCoEdges(face, h);
        MergeUnique(found, h);
        MergeUnique(adjacent, a);
        // The half-turn rule settles these co-edges, and marking them certain spares them the
        // overlap tests, which co-edges half a turn apart could fail.
        MergeUnique(certain, h);
    }
    if (pole == 6 && m.size() == 1) AddUniqueTag(found, query.GetTag());
}

// The extent of the loop's box along each wrapping direction. A box with u from 0 to 6 and v from
// 1 to 3 gives (6, 0, 0) for a loop wrapping in u and (6, 2, 0) for one wrapping in both. The null
// vector stands for a loop that does not wrap.
QVVector GetLoopPeriodVector(const CoEdgeUVMap& map, const int* loopClass) {
    const QVParBox box = GetCoEdgeUVMapBox(map);
    const int c = loopClass ? *loopClass : LOOP_UV_UNDETERMINED;
    if (c == LOOP_UV_WRAPS_U) return QVVector(box.u_range().length(), 0.0, 0.0);
    if (c == LOOP_UV_WRAPS_V) return QVVector(0.0, box.v_range().length(), 0.0);
    if (c == LOOP_UV_WRAPS_UV) return QVVector(box.u_range().length(), box.v_range().length(), 0.0);
    return QVVector();
}

// Compares the query with the rest of its own wrapping loop, first as drawn and then across the
// ends of the drawing. The drawing cuts a closed course open, so a co-edge at one end may really
// lie just beyond the other. The co-edges farthest ahead of and behind the query along the period
// are therefore moved by one period and tested again.
void FindOppositeCoEdgesOnOwnLoop(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass,
                                  QVTagList& found, QVTagList& adjacent) {
    if (map.size() < 2) return;
    const QVVector p = GetLoopPeriodVector(map, loopClass);
    if (p == QVNullVector) return;
    const QVVector n = GetFaceParSpaceAxis(query.GetFace());
    const UVPolyline qp = GetCoEdgeUVPolyline(query, map);
    const QVParBox boxQ = GetUVPolylineBox(qp);
    const QVPosition o = LiftUV(boxQ.low());
    const QVVector e(normalise(p));
    struct Extreme {
        bool set = false;
        QVCoEdge coedge;
        UVPolyline polyline;
        QVVector offset;
    } nearest, farthest;
    double lowest = DBL_MAX, highest = -DBL_MAX;
    QVTagList ahead, behind, scratch;
    for (const auto& entry : map) {
        const QVCoEdge& k = entry.first;
        // Gap segments share one null co-edge and have no tag to look up, so they are tested each
        // time.
        if (k.GetTag() == query.GetTag() || (!k.IsNull() && found.find(k.GetTag()))) continue;
        int overlap = 0;
        if (UVPolylinesFace(entry.second, qp, n, &overlap)) AcceptOppositeCoEdge(k, entry.second, query, found, scratch, adjacent);
        // Neighbours touch the query and would distort the search for the extremes; they are
        // accepted above but do not compete here.
        if (overlap == 0 || IsNeighbour(query, k)) continue;
        const QVParBox boxK = GetUVPolylineBox(entry.second);
        std::vector<QVParPosition> corners{boxK.low()};
        if (boxK && boxQ) corners.push_back(boxK.high());
        for (const QVParPosition& corner : corners) {
            const QVPosition f = LiftUV(corner).project(o, e);
            // Signed distance along the period, measured from the low corner of the query's box.
            const double t = (f - o) % e;
            if (t < lowest) {
                lowest = t;
                nearest = Extreme{true, k, entry.second, f - o};
            }
            if (t > highest) {
                highest = t;
                farthest = Extreme{true, k, entry.second, f - o};
            }
            if (t > 0.0) {
                AddUniqueTag(ahead, k.GetTag());
            } else {
                AddUniqueTag(behind, k.GetTag());
            }
        }
    }
    if (!nearest.set && !farthest.set) return;
    // At least two co-edges are needed on one side before its outermost one is worth moving to the
    // other.
    if (ahead.num_entry() <= 1 && behind.num_entry() <= 1) return;
    std::vector<const Extreme*> candidates;
    if (ahead.num_entry() > 1 && farthest.set) candidates.push_back(&farthest);
    if (behind.num_entry() > 1 && nearest.set) candidates.push_back(&nearest);
    for (const Extreme* c : candidates) {
        const double d = c->offset % p;
        // The move goes against the offset. With a period of 6, a co-edge 5 ahead has a positive
        // product and goes to 1 behind, while one 5 behind goes to 1 ahead.
        const QVParPosition s = d < 0.0 ? QVParPosition(p[0], p[1]) : QVParPosition(-p[0], -p[1]);
        const UVPolyline moved = OffsetUVPolyline(c->polyline, s);
        if (UVPolylinesFace(moved, qp, n, nullptr)) {
            AcceptOppositeCoEdge(c->coedge, moved, query, found, scratch, adjacent);
        } else {
            // The moved position decides: if it does not face the query, an acceptance made at the
            // drawn position is withdrawn.
            found.remove(c->coedge.GetTag());
            adjacent.remove(c->coedge.GetTag());
        }
    }
}

// Keeps a candidate that is certain, that spans the reference point, or whose shared box is wide
// enough in space. One passing pair of polylines is sufficient, whichever copies of the loops it
// comes from.
void ConfirmOppositeCoEdges(const QVCoEdge& query, const LoopUVMap& unwrapped, const LoopUVMap& unsimplified,
                            const QVTagList& certain, QVTagList& found, QVTagList& adjacent) {
    // The tests run over the lists as they were on entry, since adjacent is changed along the way
    // and both may have to be restored.
    const QVTagList foundOnEntry(found), adjacentOnEntry(adjacent);
    const QVSurface surface = GetSurfaceOfFace(query.GetFace());
    const double lq = GetCoEdgeSpaceLength(query, unsimplified);
    QVTagList kept;
    UVPolylineList queryPolylines;
    GetCoEdgeUVPolylines(query, unwrapped, queryPolylines);
    for (const UVPolyline& pi : queryPolylines) {
        for (int i = 0; i < foundOnEntry.num_entry(); ++i) {
            const int tag = foundOnEntry[i];
            if (certain.find(tag)) {
                AddUniqueTag(kept, tag);
                continue;
            }
            const QVCoEdge k(tag);
            const double lk = GetCoEdgeSpaceLength(k, unsimplified);
            UVPolylineList polylines;
            GetCoEdgeUVPolylines(k, unwrapped, polylines);
            for (const UVPolyline& qk : polylines) {
                if (kept.find(tag)) break;
                // A neighbour does not get this shortcut and must show a wide enough overlap in
                // space.
                if (!adjacentOnEntry.find(tag) && SpansReferencePoint(qk, pi)) {
                    AddUniqueTag(kept, tag);
                    continue;
                }
                if (!ParBoxHasExtent(GetUVPolylineBox(pi) & GetUVPolylineBox(qk))) {
                    adjacent.remove(tag);
                    continue;
                }
                if (IsWideInSpace(qk, pi, lk, lq, surface)) {
                    AddUniqueTag(kept, tag);
                } else {
                    adjacent.remove(tag);
                }
            }
        }
    }
    found = kept;
    // If nothing passes, the unconfirmed candidates are better than no answer: {4, 9} with no
    // confirmation comes back as {4, 9}, along with the adjacent list from entry.
    if (kept.num_entry() == 0) {
        found = foundOnEntry;
        adjacent = adjacentOnEntry;
    }
}

// Expects the simplified drawing for the facing tests and the unsimplified one for the lengths in
// space.
void FindOppositeCoEdgesInUV(const LoopUVMap& simplified, const LoopClassMap& classes, const LoopUVMap& unsimplified,
                             const QVCoEdge& query, QVTagList& found, QVTagList& adjacent) {
    const LoopUVMap u = UnwrapPeriodicLoops(simplified, classes);
    QVTagList certain;
    FindOppositeCoEdgesOnSingleLoop(u, classes, query, found, certain, adjacent);
    const QVLoop lq = query.GetLoop();
    const int cq = GetLoopClass(lq, classes);
    QVTagList finished;
    int ownWraps = 0;
    if (cq == LOOP_UV_WRAPS_V || cq == LOOP_UV_WRAPS_U || cq == LOOP_UV_WRAPS_UV) {
        ownWraps = 1;
        FindOppositeCoEdgesOnOwnLoop(query, GetLoopCoEdgeUVMap(lq, u), &cq, found, adjacent);
        // Marks the query's loop as done. Without this the general loop below could bring back a
        // co-edge that the own-loop search has just withdrawn.
        AddUniqueTag(finished, lq.GetTag());
    }
    const QVVector n = GetFaceParSpaceAxis(query.GetFace());
    UVPolylineList polylines;
    GetCoEdgeUVPolylines(query, u, polylines);
    for (const UVPolyline& pi : polylines) {
        for (const auto& entry : u) {
            const int c = GetLoopClass(entry.first, classes);
            // A loop of undetermined class takes no part in the pairwise tests.
            if (c == LOOP_UV_UNDETERMINED || finished.find(entry.first.GetTag())) continue;
            const int wraps = c == LOOP_UV_WRAPS_V || c == LOOP_UV_WRAPS_U || c == LOOP_UV_WRAPS_UV;
            for (const auto& k : entry.second) {
                if (k.first.GetTag() == query.GetTag() || (!k.first.IsNull() && found.find(k.first.GetTag()))) continue;
                int overlap = 0;
                const int faces = UVPolylinesFace(k.second, pi, n, &overlap);
                // Where one of the two loops wraps, an overlap of 1 is accepted even if the
                // polylines do not face each other; the confirmation below then sorts out the weak
                // ones.
                if (faces || ((ownWraps || wraps) && overlap == 1)) {
                    AcceptOppositeCoEdge(k.first, k.second, query, found, certain, adjacent);
                }
            }
        }
    }
    QVTagList confirmed(found);
    ConfirmOppositeCoEdges(query, u, unsimplified, certain, confirmed, adjacent);
    found = confirmed;
}
