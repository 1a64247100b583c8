/*
 * Repeats the search for opposite co-edges with the other loops moved by whole periods, and
 * corrects the list of the first pass. FindOppositeCoEdgesOnOtherWrappingLoops takes direction and
 * period from the first loop that wraps, then hands each loop other than the query's own to
 * FindOppositeCoEdgesOnShiftedLoop if that loop or the query's wraps once. There each co-edge
 * starts as open and is closed when a shifted copy is confirmed; those still open at the end are
 * taken out of the found list. The list must therefore already hold the first pass's result.
 */
#include "modelutil/paramplane/OppositeAcrossPeriods.h"

#include "MIL/para/MDL/QVHandleUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/OppositeSearch.h"
#include "modelutil/paramplane/PeriodicIntervals.h"
#include "modelutil/paramplane/UVFacing.h"
#include "modelutil/paramplane/UVPolylineMeasures.h"

namespace {

// A loop that wraps in both directions is excluded, because the shifts here run along one axis.
bool WrapsOnce(int c) { return c == LOOP_UV_WRAPS_V || c == LOOP_UV_WRAPS_U; }

}  // namespace

LoopUVMap SelectWrappingLoops(const LoopUVMap& map, const LoopClassMap& classes) {
    LoopUVMap out;
    for (const auto& entry : map) {
        const auto c = classes.find(entry.first);
        if (c != classes.end() && (WrapsOnce(c->second) || c->second == LOOP_UV_WRAPS_UV)) {
            // The source is walked in key order, so each entry belongs at the end; the hint saves
            // a search and keeps copies of one loop in their order.
            out.emplace_hint(out.end(), entry.first, entry.second);
        }
    }
    return out;
}

QVTagList GetLoopUVMapLoopTags(const LoopUVMap& map) {
    QVTagList tags;
    for (const auto& entry : map) AddUniqueTag(tags, entry.first.GetTag());
    return tags;
}

QVTagList GetCoEdgeUVMapCoEdgeTags(const CoEdgeUVMap& map) {
    QVTagList tags;
    for (const auto& entry : map) {
        if (!entry.first.IsNull()) AddUniqueTag(tags, entry.first.GetTag());
    }
    return tags;
}

// The test on the reference points needs no surface evaluation and comes first. A null length
// counts as 0, so that any positive span then passes the width test.
int ConfirmShiftedCandidate(const UVPolyline& candidate, const UVPolyline& query, const double* candidateLength,
                            const double* queryLength, const QVSurface& surface) {
    if (SpansReferencePoint(candidate, query)) return 1;
    return IsWideInSpace(candidate, query, candidateLength ? *candidateLength : 0.0, queryLength ? *queryLength : 0.0,
                         surface);
}

// The class and period passed in are those of the reference loop, not of the map's own loop: they
// tell along which axis to move and by how much.
void FindOppositeCoEdgesOnShiftedLoop(const QVCoEdge& query, const UVPolyline& polyline, const CoEdgeUVMap& map,
                                      const int* loopClass, const double* period, const QVVector& n,
                                      const LoopUVMap& unsimplified, QVTagList& found) {
    const int c = loopClass ? *loopClass : LOOP_UV_UNDETERMINED;
    if (!WrapsOnce(c)) return;
    const double x = period ? *period : 0.0;
    const QVSurface surface = GetSurfaceOfFace(query.GetFace());
    const QVParBox boxP = GetUVPolylineBox(polyline), boxM = GetCoEdgeUVMapBox(map);
    QVTagList open = GetCoEdgeUVMapCoEdgeTags(map);
    // Gap segments share the null key, which a tag list does not hold: they are open together.
    bool gapOpen = map.count(QVCoEdge()) > 0;
    const QVInterval queryRange = c == LOOP_UV_WRAPS_U ? boxP.u_range() : boxP.v_range();
    const QVInterval loopRange = c == LOOP_UV_WRAPS_U ? boxM.u_range() : boxM.v_range();
    // Two whole step counts that bring the loop's range next to the query's. If the interval is
    // not finite, no shift is tried and all co-edges of this loop leave the found list below.
    const QVInterval steps = FindShiftSteps(loopRange, queryRange, x);
    if (steps.type() == INTERVAL_FINITE) {
        const double lq = GetCoEdgeSpaceLength(query, unsimplified);
        QVTagList scratch1, scratch2;
        for (const double k : {steps.low(), steps.high()}) {
            // With a period of 6 and k = -1 along u, a point at (7, 2) moves to (1, 2).
            const QVParPosition shift = c == LOOP_UV_WRAPS_U ? QVParPosition(k * x, 0.0) : QVParPosition(0.0, k * x);
            const CoEdgeUVMap moved = OffsetCoEdgeUVMap(map, shift);
            for (const auto& entry : moved) {
                const int tag = entry.first.GetTag();
                // What the first shift confirmed is not tested again at the second.
                if (tag == 0 ? !gapOpen : !open.find(tag)) continue;
                int overlap = 0;
                const int faces = UVPolylinesFace(entry.second, polyline, n, &overlap);
                if (!faces && overlap != 1) continue;
                const double lc = GetCoEdgeSpaceLength(entry.first, unsimplified);
                if (ConfirmShiftedCandidate(entry.second, polyline, &lc, &lq, surface)) {
                    // The two scratch lists are dropped: the query's neighbours lie on its own
                    // loop, which the caller skips, so there is no adjacency to report from here.
                    AcceptOppositeCoEdge(entry.first, entry.second, query, found, scratch1, scratch2);
                    if (tag == 0) {
                        gapOpen = false;
                    } else {
                        open.remove(tag);
                    }
                }
            }
        }
    }
    // This also withdraws co-edges the first pass had accepted, if neither shift confirmed them.
    RemoveTagsOf(found, open);
}

void FindOppositeCoEdgesOnOtherWrappingLoops(const LoopUVMap& simplified, const LoopClassMap& classes,
                                             const LoopUVMap& unsimplified, const QVCoEdge& query, QVTagList& found) {
    if (!AnyLoopWraps(classes)) return;
    const LoopUVMap w = SelectWrappingLoops(simplified, classes);
    const QVTagList loops = GetLoopUVMapLoopTags(w);
    if (loops.num_entry() == 0) return;
    // The lowest tag among the wrapping loops decides axis and period for the whole pass; if that
    // loop wraps in both directions, the first pass stands.
    const QVLoop l0(loops[0]);
    const int c0 = GetLoopClass(l0, classes);
    if (c0 == LOOP_UV_WRAPS_UV) return;
    const QVParBox box0 = GetCoEdgeUVMapBox(GetLoopCoEdgeUVMap(l0, w));
    // The period is read from the drawing as the extent of the loop's box: a u range from 0 to 6
    // gives 6.
    const double x = c0 == LOOP_UV_WRAPS_U ? box0.u_range().length() : box0.v_range().length();
    // Without a positive period no loop can be moved by whole periods: the first pass stands.
    if (!(x > 0.0)) return;
    UVPolylineList polylines;
    GetCoEdgeUVPolylines(query, simplified, polylines);
    const QVLoop lq = query.GetLoop();
    const bool queryWraps = WrapsOnce(GetLoopClass(lq, classes));
    const QVVector n = GetFaceParSpaceAxis(query.GetFace());
    for (const UVPolyline& p : polylines) {
        for (const auto& entry : simplified) {
            // The query's own loop has been handled in the first pass, where its co-edges are
            // moved by a period separately.
            if (entry.first.GetTag() == lq.GetTag()) continue;
            if (queryWraps || WrapsOnce(GetLoopClass(entry.first, classes))) {
                FindOppositeCoEdgesOnShiftedLoop(query, p, entry.second, &c0, &x, n, unsimplified, found);
            }
        }
    }
}
