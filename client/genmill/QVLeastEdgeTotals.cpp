// The least edge count of an imprinted sheet: the edges that the chosen segments and arcs, the
// arcs left out of the choice and the elliptical and B-curve edges surely give the sheet.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "genmill/QVLeastEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill::projecting {

int LeastEdgeCount::CountSegmentRuns() {
    std::vector<int> runTotal(segments.size(), 0);
    for (int i = 0; i < count; ++i) {
        if (!chosen[static_cast<size_t>(i)]) continue;
        std::vector<double>& along = cuts[static_cast<size_t>(i)];
        std::sort(along.begin(), along.end());
        int pieces = joined[static_cast<size_t>(i)] ? 0 : 1;
        double last = 0.0;
        for (double t : along)
            if (t > last + 2.0 * spacing[static_cast<size_t>(i)]) {
                ++pieces;
                last = t;
            }
        runTotal[static_cast<size_t>(FindRoot(parent, i))] += pieces;
    }
    for (const int root : runOfChosen)
        if (straightRun[static_cast<size_t>(root)])
            runTotal[static_cast<size_t>(root)] = std::max(runTotal[static_cast<size_t>(root)], CountStraightRun(root));
    int total = 0;
    for (const int root : runOfChosen) total += std::max(1, runTotal[static_cast<size_t>(root)]);
    return total;
}

// A straight run is at least one edge for each stretch its long segments cover (those closer than
// the run's distance taken as one), and one more for every point well inside a stretch where
// something crosses it or ends on it, the points farther apart than twice their distances:
// whichever of its segments the imprint keeps or joins, an edge of the sheet runs along the line
// through each such point. A gap narrower than the distance holds one point at most, so that the
// count stays below the stretches' edges where the gap is real.
int LeastEdgeCount::CountStraightRun(int root) {
    const std::vector<int>& run = runs[static_cast<size_t>(root)];
    const double close = runClose[static_cast<size_t>(root)];
    std::vector<std::pair<double, double>>& points = runPoints[static_cast<size_t>(root)];
    std::vector<std::pair<double, double>> spans;  // (low, high) along the run
    for (int i : run) {
        if (At(i).length <= 4.0 * close) continue;
        const double ta = AlongRun(i, 0.0), tb = AlongRun(i, At(i).length);
        spans.emplace_back(std::fmin(ta, tb), std::fmax(ta, tb));
        if (chosen[static_cast<size_t>(i)])
            for (const double t : cuts[static_cast<size_t>(i)]) points.emplace_back(AlongRun(i, t), spacing[static_cast<size_t>(i)]);
    }
    std::sort(spans.begin(), spans.end());
    std::sort(points.begin(), points.end());
    int edges = 0;
    size_t next = 0;
    for (size_t k = 0; k < spans.size();) {
        const double low = spans[k].first;
        double high = spans[k].second;
        for (++k; k < spans.size() && spans[k].first <= high + close; ++k) high = std::fmax(high, spans[k].second);
        ++edges;
        while (next < points.size() && points[next].first <= low) ++next;
        double last = low;
        for (; next < points.size() && points[next].first < high; ++next) {
            const double gap = 2.0 * std::fmax(close, points[next].second);
            if (points[next].first > last + gap && points[next].first < high - gap) {
                ++edges;
                last = points[next].first;
            }
        }
    }
    return edges;
}

// An arc is split like a segment; a closed circle is as many edges as the distinct points where it
// is crossed, and one when nothing crosses it.
int LeastEdgeCount::CountArcs() {
    int total = 0;
    std::vector<int> arcRunTotal(arcs.size(), -1);
    for (int k = 0; k < arcCount; ++k) {
        if (!arcChosen[static_cast<size_t>(k)]) continue;
        std::vector<double>& along = arcCuts[static_cast<size_t>(k)];
        std::sort(along.begin(), along.end());
        const double gap = 2.0 * arcSpacing[static_cast<size_t>(k)];
        if (!ArcAt(k).full) {
            int pieces = arcJoined[static_cast<size_t>(k)] ? 0 : 1;
            double last = 0.0;
            for (double t : along)
                if (t > last + gap) {
                    ++pieces;
                    last = t;
                }
            int& sum = arcRunTotal[static_cast<size_t>(FindRoot(arcParent, k))];
            sum = std::max(sum, 0) + pieces;
            continue;
        }
        int points = 0;
        double last = -1e300;
        for (double t : along)
            if (t > last + gap) {
                ++points;
                last = t;
            }
        if (points > 1 && along.front() + ArcAt(k).length - last <= gap) --points;
        total += std::max(1, points);
    }
    for (const int sum : arcRunTotal)
        if (sum >= 0) total += std::max(1, sum);
    return total;
}

namespace {

// The stretches of an arc of the given length between the split points (sorted), those farther
// apart than the gap; round a closed circle the first point is also the end of the last stretch.
std::vector<std::pair<double, double>> ArcStretches(const PlaneArc& a, const std::vector<double>& along, double gap) {
    std::vector<double> points;
    for (const double t : along)
        if (t > (points.empty() ? (a.full ? -1e300 : 0.0) : points.back()) + gap && (a.full || t < a.length - gap))
            points.push_back(t);
    if (a.full && points.size() > 1 && points.front() + a.length - points.back() <= gap) points.pop_back();
    std::vector<std::pair<double, double>> stretches;
    if (a.full && !points.empty()) {
        for (size_t q = 0; q < points.size(); ++q)
            stretches.emplace_back(points[q], q + 1 < points.size() ? points[q + 1] : points[0] + a.length);
    } else {
        double from = 0.0;
        for (const double t : points) {
            stretches.emplace_back(from, t);
            from = t;
        }
        stretches.emplace_back(from, a.length);
    }
    return stretches;
}

}  // namespace

// The arcs left out of the choice (one that may share an edge with a piece beside it, or is too
// short or too flat to be sure of) still give the sheet an edge for every stretch between the
// points where they are surely split that holds, well inside it, a point of the arc farther than
// `by` from every other piece, and no place where a piece beside the arc comes as close as the
// tolerances: the sheet edge through that point lies along the arc and along nothing else, and a
// split point lies between two such stretches. The arc's first stretch may be joined with an arc on
// the same circle continuing it where nothing else ends, and is then left out.
int LeastEdgeCount::CountLeftOutArc(int k, double by) {
    const PlaneArc& a = ArcAt(k);
    const int self = count + k;
    std::vector<int> beside;
    for (int p = 0; p < static_cast<int>(boxes.size()); ++p)
        if (p != self && !PiecesApart(p, self, by)) beside.push_back(p);
    std::vector<double> along = arcCuts[static_cast<size_t>(k)];
    std::sort(along.begin(), along.end());
    const double gap = 2.0 * std::fmax(arcSpacing[static_cast<size_t>(k)], by);
    const std::vector<std::pair<double, double>> stretches = ArcStretches(a, along, gap);
    const int joinable = ArcJoinable(k);
    int total = 0;
    for (size_t q = 0; q < stretches.size(); ++q) {
        const auto [from, to] = stretches[q];
        if (q == 0 && joinable) continue;
        if (!(to - from > 2.0 * gap)) continue;
        bool touched = false;
        for (const double t : arcTouches[static_cast<size_t>(k)])
            for (const double shift : {0.0, a.length, -a.length})
                if (t + shift > from - gap && t + shift < to + gap) touched = true;
        if (!touched && ArcClearAt(k, 0.5 * (from + to) - (a.full && 0.5 * (from + to) > a.length ? a.length : 0.0), beside, by))
            ++total;
    }
    return total;
}

// 1 when the arc (not a closed circle) continues another of its run from its start, where nothing
// else ends: the imprint may join the two there.
int LeastEdgeCount::ArcJoinable(int k) {
    const PlaneArc& a = ArcAt(k);
    if (a.full) return 0;
    bool joinable = false;
    const int root = FindRoot(arcParent, k);
    const double slack = arcNear[static_cast<size_t>(k)] / a.radius;
    for (int o = 0; o < arcCount && !joinable; ++o) {
        if (o == k || FindRoot(arcParent, o) != root) continue;
        for (const double shift : {0.0, -kTwoPi}) {
            const double from = ArcAt(o).start + shift, to = from + ArcAt(o).sweep;
            if (from < a.start - 2.0 * slack && to >= a.start - 2.0 * slack) joinable = true;
        }
    }
    joinable = joinable && !EndsNear(a.cx + a.radius * std::cos(a.start), a.cy + a.radius * std::sin(a.start), kSurelyOnePoint,
                                     [&](int piece) { return piece < count || piece >= curveBase || FindRoot(arcParent, piece - count) != root; });
    return joinable ? 1 : 0;
}

// Whether the point `along` the arc lies farther than `by` from every piece beside it (segments and
// arcs) and from the box of every other curve.
bool LeastEdgeCount::ArcClearAt(int k, double along, const std::vector<int>& beside, double by) const {
    const PlaneArc& a = ArcAt(k);
    const double angle = a.start + along / a.radius;
    const double x = a.cx + a.radius * std::cos(angle), y = a.cy + a.radius * std::sin(angle);
    for (const int p : beside) {
        const PieceBox& b = boxes[static_cast<size_t>(p)];
        if (b.x0 > x + by || b.x1 < x - by || b.y0 > y + by || b.y1 < y - by) continue;
        if (p < count ? SegmentDistance(At(p), x, y) <= by : ArcDistance(ArcAt(p - count), x, y) <= by) return false;
    }
    for (const PlaneCurve& c : curves)
        if (!(c.x0 > x + by || c.x1 < x - by || c.y0 > y + by || c.y1 < y - by)) return false;
    return true;
}

namespace {

// The pieces in the cells of a grid over the plane that their boxes (widened by `by`) meet, so that
// a point is tried only against those whose boxes may hold it.
class PieceGrid {
public:
    PieceGrid(const std::vector<PieceBox>& boxes, double by) : m_all(boxes[0]) {
        for (const PieceBox& b : boxes)
            m_all = {std::fmin(m_all.x0, b.x0), std::fmax(m_all.x1, b.x1), std::fmin(m_all.y0, b.y0), std::fmax(m_all.y1, b.y1)};
        m_side = std::max(1, std::min(256, static_cast<int>(std::sqrt(static_cast<double>(boxes.size())))));
        m_cellX = std::fmax((m_all.x1 - m_all.x0) / m_side, 1e-12);
        m_cellY = std::fmax((m_all.y1 - m_all.y0) / m_side, 1e-12);
        m_cells.resize(static_cast<size_t>(m_side) * static_cast<size_t>(m_side));
        for (size_t b = 0; b < boxes.size(); ++b) {
            const PieceBox& box = boxes[b];
            for (int i = CellOf(box.x0 - by, m_all.x0, m_cellX); i <= CellOf(box.x1 + by, m_all.x0, m_cellX); ++i)
                for (int j = CellOf(box.y0 - by, m_all.y0, m_cellY); j <= CellOf(box.y1 + by, m_all.y0, m_cellY); ++j)
                    m_cells[static_cast<size_t>(i) * static_cast<size_t>(m_side) + static_cast<size_t>(j)].push_back(static_cast<int>(b));
        }
    }

    // The pieces whose widened boxes meet the point's cell.
    const std::vector<int>& Near(double x, double y) const {
        return m_cells[static_cast<size_t>(CellOf(x, m_all.x0, m_cellX)) * static_cast<size_t>(m_side) +
                       static_cast<size_t>(CellOf(y, m_all.y0, m_cellY))];
    }

private:
    int CellOf(double v, double from, double size) const {
        return std::max(0, std::min(m_side - 1, static_cast<int>(std::floor((v - from) / size))));
    }

    PieceBox m_all;
    int m_side = 1;
    double m_cellX = 0.0, m_cellY = 0.0;
    std::vector<std::vector<int>> m_cells;
};

// Copies among the curves: the same ends (either way round) and middle, within `by`; each copy
// names the first of its kind, the others -1. The curves are the grid's pieces from `firstCurve`.
std::vector<int> CurveCopies(const std::vector<PlaneCurve>& curves, const PieceGrid& grid, int firstCurve, double by) {
    std::vector<int> copyOf(curves.size(), -1);
    for (size_t c = 0; c < curves.size(); ++c) {
        const PlaneCurve& a = curves[c];
        for (const int piece : grid.Near(a.sx, a.sy)) {
            const int d = piece - firstCurve;
            if (d < 0 || d >= static_cast<int>(c) || copyOf[static_cast<size_t>(d)] >= 0) continue;
            const PlaneCurve& b = curves[static_cast<size_t>(d)];
            const bool same = (a.start.distance(b.start) <= by && a.end.distance(b.end) <= by) ||
                              (a.start.distance(b.end) <= by && a.end.distance(b.start) <= by);
            if (same && a.middle.distance(b.middle) <= by) {
                copyOf[c] = d;
                break;
            }
        }
    }
    return copyOf;
}

// How many of the curves after c (not copies, not closed, of c's kind) continue it from one of its
// ends on the same curve (an ellipse of the same centre and radii, the very same B-curve), so that
// the imprint may join them into one edge.
int CurvesContinuing(const std::vector<PlaneCurve>& curves, const std::vector<int>& copyOf, const PieceGrid& grid,
                     int firstCurve, size_t c, double by) {
    const PlaneCurve& curve = curves[c];
    int joins = 0;
    for (const int side : {0, 1}) {
        const QVPosition& p = side == 0 ? curve.start : curve.end;
        for (const int piece : grid.Near(side == 0 ? curve.sx : curve.ex, side == 0 ? curve.sy : curve.ey)) {
            const int d = piece - firstCurve;
            if (d <= static_cast<int>(c)) continue;
            const PlaneCurve& other = curves[static_cast<size_t>(d)];
            if (copyOf[static_cast<size_t>(d)] >= 0 || other.closed || other.kind != curve.kind) continue;
            const bool oneCurve = curve.kind == MIL_CURVE_BCURVE
                                      ? other.curve == curve.curve
                                      : curve.centre.distance(other.centre) <= by && std::fabs(curve.r1 - other.r1) <= by &&
                                            std::fabs(curve.r2 - other.r2) <= by;
            if (oneCurve && (p.distance(other.start) <= by || p.distance(other.end) <= by)) ++joins;
        }
    }
    return joins;
}

}  // namespace

// The edges the elliptical and B-curve edges surely give the sheet: one for each curve whose middle
// lies farther than `by` from every other piece, so that no edge counted otherwise can be the same
// edge; copies of one curve (two faces sharing their boundary) count once, and curves in a row that
// the imprint may join into one edge (an ellipse continued on the same ellipse, a B-curve continued
// on the same curve) count as one.
int CountCurvePieces(const std::vector<PlaneCurve>& curves, const std::vector<PlaneSegment>& segments,
                     const std::vector<PlaneArc>& arcs, double by) {
    if (curves.empty()) return 0;
    const size_t n = curves.size();
    std::vector<PieceBox> boxes;  // segments, then arcs, then curves
    for (const PlaneSegment& s : segments)
        boxes.push_back({std::fmin(s.ax, s.bx), std::fmax(s.ax, s.bx), std::fmin(s.ay, s.by), std::fmax(s.ay, s.by)});
    for (const PlaneArc& a : arcs) boxes.push_back({a.x0, a.x1, a.y0, a.y1});
    for (const PlaneCurve& c : curves) boxes.push_back({c.x0, c.x1, c.y0, c.y1});
    const PieceGrid grid(boxes, by);
    const int firstArc = static_cast<int>(segments.size()), firstCurve = firstArc + static_cast<int>(arcs.size());
    const std::vector<int> copyOf = CurveCopies(curves, grid, firstCurve, by);
    // Whether the point lies well away from every piece but the curve and its copies.
    const auto apartFromOthers = [&](size_t self, const QVPosition& p, double x, double y) {
        for (const int piece : grid.Near(x, y)) {
            const PieceBox& box = boxes[static_cast<size_t>(piece)];
            if (box.x0 > x + by || box.x1 < x - by || box.y0 > y + by || box.y1 < y - by) continue;
            if (piece < firstArc) {
                if (SegmentDistance(segments[static_cast<size_t>(piece)], x, y) <= by) return false;
            } else if (piece < firstCurve) {
                if (ArcDistance(arcs[static_cast<size_t>(piece - firstArc)], x, y) <= by) return false;
            } else {
                const size_t d = static_cast<size_t>(piece - firstCurve);
                if (d == self || copyOf[d] == static_cast<int>(self)) continue;
                QVPosition q;
                if (!GetClosestPointOnEdge(QVEdge(curves[d].edge), p, q, nullptr) || q.distance(p) <= by) return false;
            }
        }
        return true;
    };
    int total = 0;
    for (size_t c = 0; c < n; ++c) {
        if (copyOf[c] >= 0) continue;
        const PlaneCurve& curve = curves[c];
        if (apartFromOthers(c, curve.middle, curve.mx, curve.my)) ++total;
        // A curve in a row with another on the same curve may be joined with it.
        if (!curve.closed) total -= CurvesContinuing(curves, copyOf, grid, firstCurve, c, by);
    }
    return std::max(0, total);
}

}  // namespace genmill::projecting
