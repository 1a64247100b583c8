// The least edge count of an imprinted sheet: the runs of pieces that may overlap (segments nearly
// along one line, arcs on one circle) and the pieces chosen of each run, which share no edge of the
// sheet.
#include <algorithm>
#include <cmath>
#include <vector>

#include "genmill/QVLeastEdgeSteps.h"

namespace genmill::projecting {

void LeastEdgeCount::JoinSegmentRuns() {
    // Runs: segments nearly along one line and within `near` of each other may overlap.
    parent.resize(segments.size());
    for (int i = 0; i < count; ++i) parent[static_cast<size_t>(i)] = i;
    ForPairs(nearest, [&](int i, int j) {
        const PlaneSegment& a = At(i);
        const PlaneSegment& b = At(j);
        const double close = std::fmax(near[static_cast<size_t>(i)], near[static_cast<size_t>(j)]);
        if (SegmentBoxesApart(a, b, close) || std::fabs(Cross2(a.dx, a.dy, b.dx, b.dy)) >= 1e-2) return;
        // Segments that surely cross, each leaving the other's line by more than twice `close` at
        // both its ends, share no more than a stretch round the crossing, where both are split.
        if (SurelyCross(a, b, 2.0 * close)) return;
        // Nearly parallel segments share an edge of the sheet only where they run side by side
        // closer than `close`: over the stretch of a's line that both span, b's distance from that
        // line changes linearly, so it is least at an end of the stretch, or nothing where b
        // crosses the line.
        const double ta = (b.ax - a.ax) * a.dx + (b.ay - a.ay) * a.dy, tb = (b.bx - a.ax) * a.dx + (b.by - a.ay) * a.dy;
        const double from = std::fmax(0.0, std::fmin(ta, tb)), to = std::fmin(a.length, std::fmax(ta, tb));
        const double sa = Cross2(a.dx, a.dy, b.ax - a.ax, b.ay - a.ay), sb = Cross2(a.dx, a.dy, b.bx - a.ax, b.by - a.ay);
        // Segments end to end on one line are one run too: the imprint may join them.
        if (!(to - from > close) && to - from > -2.0 * close && std::fabs(sa) <= close && std::fabs(sb) <= close) {
            parent[static_cast<size_t>(FindRoot(parent, j))] = FindRoot(parent, i);
            return;
        }
        if (!(to - from > close) || !(std::fabs(tb - ta) > 0.0)) return;
        const double s1 = sa + (sb - sa) * (from - ta) / (tb - ta), s2 = sa + (sb - sa) * (to - ta) / (tb - ta);
        const double least = (s1 > 0.0) != (s2 > 0.0) ? 0.0 : std::fmin(std::fabs(s1), std::fabs(s2));
        if (least <= close) parent[static_cast<size_t>(FindRoot(parent, j))] = FindRoot(parent, i);
    });
}

void LeastEdgeCount::ChooseSegments() {
    // In each run, the most segments that overlap one another by less than the run's distance along
    // the run's first segment: those share no edge of the sheet.
    runs.assign(segments.size(), {});
    for (int i = 0; i < count; ++i) runs[static_cast<size_t>(FindRoot(parent, i))].push_back(i);
    chosen.assign(segments.size(), 0);
    // A chosen segment that continues the run's stretch before it, where nothing else ends, may
    // become one edge with it: the imprint joins edges in a row on one line where their vertex
    // bounds nothing else. Each run is at least one edge.
    joined.assign(segments.size(), 0);
    // A run whose segments all lie on the line of its first one, closer to it than any imprint
    // tells points apart, covers stretches of that line: per root, 1 for such a run, and the run's
    // distance.
    straightRun.assign(segments.size(), 0);
    runClose.assign(segments.size(), 0.0);
    for (const std::vector<int>& run : runs)
        if (!run.empty()) ChooseInRun(run);
}

void LeastEdgeCount::ChooseInRun(const std::vector<int>& run) {
    const PlaneSegment& r = At(run[0]);
    const int root = FindRoot(parent, run[0]);
    double close = 0.0;
    std::vector<std::pair<double, double>> spans;  // (high, low) along the run
    std::vector<std::pair<double, double>> lowEnds;
    for (int i : run) {
        const PlaneSegment& s = At(i);
        close = std::fmax(close, near[static_cast<size_t>(i)]);
        const double ta = (s.ax - r.ax) * r.dx + (s.ay - r.ay) * r.dy, tb = (s.bx - r.ax) * r.dx + (s.by - r.ay) * r.dy;
        spans.emplace_back(std::fmax(ta, tb), std::fmin(ta, tb));
        lowEnds.emplace_back(ta <= tb ? s.ax : s.bx, ta <= tb ? s.ay : s.by);
    }
    std::vector<size_t> order(run.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return spans[x].first < spans[y].first; });
    double reached = -1e300;
    bool any = false;
    for (size_t k : order) {
        // Segments too short to hold a point well away from both ends are left out.
        if (At(run[k]).length <= 4.0 * close) continue;
        if (spans[k].second < reached - close) continue;
        chosen[static_cast<size_t>(run[k])] = 1;
        reached = spans[k].first;
        any = true;
        bool continues = false;
        for (size_t m = 0; m < run.size() && !continues; ++m)
            continues = m != k && spans[m].second < spans[k].second - 2.0 * close && spans[m].first >= spans[k].second - 2.0 * close;
        if (continues && !EndsNear(lowEnds[k].first, lowEnds[k].second, kSurelyOnePoint,
                                   [&](int piece) { return piece >= count || FindRoot(parent, piece) != root; }))
            joined[static_cast<size_t>(run[k])] = 1;
    }
    if (any) runOfChosen.push_back(root);
    runClose[static_cast<size_t>(root)] = close;
    straightRun[static_cast<size_t>(root)] = std::all_of(run.begin(), run.end(), [&](int i) {
        return std::fabs(Cross2(r.dx, r.dy, At(i).ax - r.ax, At(i).ay - r.ay)) <= kSurelyOnePoint &&
               std::fabs(Cross2(r.dx, r.dy, At(i).bx - r.ax, At(i).by - r.ay)) <= kSurelyOnePoint;
    });
}

void LeastEdgeCount::JoinArcRuns() {
    // Arc runs: arcs on one circle, their centres and radii within `near` of each other.
    arcParent.resize(arcs.size());
    for (int k = 0; k < arcCount; ++k) arcParent[static_cast<size_t>(k)] = k;
    ForArcPairs(nearest, [&](int i, int j) {
        if (i < count) return;
        const PlaneArc& a = ArcAt(i - count);
        const PlaneArc& b = ArcAt(j - count);
        const double close = std::fmax(NearOf(i), NearOf(j));
        if (std::hypot(a.cx - b.cx, a.cy - b.cy) + std::fabs(a.radius - b.radius) > close) return;
        arcParent[static_cast<size_t>(FindRoot(arcParent, j - count))] = FindRoot(arcParent, i - count);
    });
}

void LeastEdgeCount::FindArcsSharing() {
    // An arc that comes as close as the tolerances to a segment or to an arc of another circle
    // without crossing it at a clear angle may share an edge of the sheet with it and is not
    // counted; unless the two only meet end to end where they touch, running on to either side.
    arcShares.assign(arcs.size(), 0);
    // Where along each such arc the other piece comes that close, at a point.
    arcTouches.assign(arcs.size(), {});
    ForArcPairs(2.0 * nearest, [&](int i, int j) {
        if (SameArcRun(i, j)) return;
        const double margin = 2.0 * std::fmax(NearOf(i), NearOf(j));
        if (PiecesApart(i, j, margin)) return;
        const CurveMeeting m = Meet(i, j, margin);
        if (!m.tangent) return;
        // A segment that keeps farther than the margin from the whole circle shares nothing with it.
        if (i < count) {
            const PlaneSegment& g = At(i);
            const PlaneArc& c = ArcAt(j - count);
            const double least = SegmentDistance(g, c.cx, c.cy);
            const double most = std::fmax(std::hypot(g.ax - c.cx, g.ay - c.cy), std::hypot(g.bx - c.cx, g.by - c.cy));
            if (least > c.radius + margin || most < c.radius - margin) return;
        }
        if (NearAnEnd(i, m.tx, m.ty, margin) && NearAnEnd(j, m.tx, m.ty, margin)) {
            const PlaneArc& a = ArcAt(j - count);
            const double tx = -(m.ty - a.cy), ty = m.tx - a.cx;
            double ix = 0, iy = 0, jx = 0, jy = 0;
            MiddleOf(i, ix, iy);
            MiddleOf(j, jx, jy);
            if (((ix - m.tx) * tx + (iy - m.ty) * ty) * ((jx - m.tx) * tx + (jy - m.ty) * ty) < 0.0) return;
        }
        // Where the two come closest: a segment crossing the circle twice at a small angle is well
        // apart from it there, and runs that close to it only round the crossings.
        const bool touching = i >= count || SegmentDistance(At(i), m.tx, m.ty) <= 2.0 * margin;
        for (const int p : {i, j}) {
            if (p < count) continue;
            const PlaneArc& a = ArcAt(p - count);
            arcShares[static_cast<size_t>(p - count)] = 1;
            if (touching) arcTouches[static_cast<size_t>(p - count)].push_back(AlongArc(a, std::atan2(m.ty - a.cy, m.tx - a.cx)));
        }
    });
}

void LeastEdgeCount::ChooseArcs() {
    // In each arc run, arcs that overlap one another round the circle by less than the run's
    // distance; each must hold points well away from its ends and leave its chord by more than the
    // tolerances (a flatter arc may merge with a straight edge).
    arcRuns.assign(arcs.size(), {});
    for (int k = 0; k < arcCount; ++k) arcRuns[static_cast<size_t>(FindRoot(arcParent, k))].push_back(k);
    arcChosen.assign(arcs.size(), 0);
    arcJoined.assign(arcs.size(), 0);
    for (const std::vector<int>& run : arcRuns)
        if (!run.empty()) ChooseInArcRun(run);
}

void LeastEdgeCount::ChooseInArcRun(const std::vector<int>& run) {
    double close = 0.0;
    for (int k : run) close = std::fmax(close, arcNear[static_cast<size_t>(k)]);
    std::vector<int> order;
    for (int k : run)
        if (!arcShares[static_cast<size_t>(k)] && ArcAt(k).length > 4.0 * close && ArcAt(k).sagitta > 4.0 * close) order.push_back(k);
    std::sort(order.begin(), order.end(), [&](int x, int y) { return ArcAt(x).start + ArcAt(x).sweep < ArcAt(y).start + ArcAt(y).sweep; });
    const double slack = close / ArcAt(run[0]).radius;
    const int root = FindRoot(arcParent, run[0]);
    double reached = -1e300, first = 0.0;
    bool any = false;
    for (int k : order) {
        const double from = ArcAt(k).start, to = from + ArcAt(k).sweep;
        if (from < reached - slack) continue;
        // Round the circle, the arc must also stop short of the first one chosen.
        if (any && to > first + kTwoPi + slack) continue;
        if (!any) first = from;
        any = true;
        arcChosen[static_cast<size_t>(k)] = 1;
        reached = to;
    }
    // As on a line, a chosen arc continuing the stretch of the circle before it (round the
    // circle too) where nothing else ends may become one edge with it.
    for (int k : order) {
        if (!arcChosen[static_cast<size_t>(k)]) continue;
        const PlaneArc& a = ArcAt(k);
        bool continues = false;
        for (size_t m = 0; m < run.size() && !continues; ++m) {
            const int o = run[m];
            if (o == k) continue;
            for (const double shift : {0.0, -kTwoPi}) {
                const double from = ArcAt(o).start + shift, to = from + ArcAt(o).sweep;
                if (from < a.start - 2.0 * slack && to >= a.start - 2.0 * slack) continues = true;
            }
        }
        if (continues && !EndsNear(a.cx + a.radius * std::cos(a.start), a.cy + a.radius * std::sin(a.start), kSurelyOnePoint,
                                   [&](int piece) { return piece < count || piece >= curveBase || FindRoot(arcParent, piece - count) != root; }))
            arcJoined[static_cast<size_t>(k)] = 1;
    }
}

}  // namespace genmill::projecting
