// The most edges the union of sheets lying in one plane can have.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "genmill/QVPlaneEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

using namespace projecting;

namespace {

// An edge of a sheet in the union's plane, in the plane's coordinates: a segment or an arc.
struct UnitedEdge {
    int sheet = 0;
    bool arc = false;
    PlaneSegment segment;
    PlaneArc circle;
    double vx = 0, vy = 0;  // a closed circle's vertex
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // its box
    double precision = 0;
};

double SegmentDistanceTo(const PlaneSegment& s, double x, double y) {
    const double t = std::clamp((x - s.ax) * s.dx + (y - s.ay) * s.dy, 0.0, s.length);
    return std::hypot(x - (s.ax + t * s.dx), y - (s.ay + t * s.dy));
}

double ArcDistanceTo(const PlaneArc& a, double x, double y) {
    const double angle = std::atan2(y - a.cy, x - a.cx);
    if (a.full || Turn(angle - a.start) <= a.sweep) return std::fabs(std::hypot(x - a.cx, y - a.cy) - a.radius);
    const double sx = a.cx + a.radius * std::cos(a.start), sy = a.cy + a.radius * std::sin(a.start);
    const double ex = a.cx + a.radius * std::cos(a.start + a.sweep), ey = a.cy + a.radius * std::sin(a.start + a.sweep);
    return std::fmin(std::hypot(x - sx, y - sy), std::hypot(x - ex, y - ey));
}

double DistanceTo(const UnitedEdge& e, double x, double y) {
    return e.arc ? ArcDistanceTo(e.circle, x, y) : SegmentDistanceTo(e.segment, x, y);
}

// The ends of the edge (one for a closed circle).
std::vector<std::pair<double, double>> EndsOf(const UnitedEdge& e) {
    if (!e.arc) return {{e.segment.ax, e.segment.ay}, {e.segment.bx, e.segment.by}};
    const PlaneArc& a = e.circle;
    if (a.full) return {{e.vx, e.vy}};
    return {{a.cx + a.radius * std::cos(a.start), a.cy + a.radius * std::sin(a.start)},
            {a.cx + a.radius * std::cos(a.start + a.sweep), a.cy + a.radius * std::sin(a.start + a.sweep)}};
}

// The most points at which the union can split edge e where edge f of another sheet meets it,
// besides those in `found` (which it adds to): f's ends lying on e, the crossings of their curves on
// both edges, and two more where the curves run within the margin of each other at a shallow angle
// or touch (the union may join them over a stretch there, splitting e at both ends of it). Points at
// e's own ends split nothing, and one point splits e once, however many edges meet it there (the
// outlines of a through hole's two ends, say).
int MostSplitsBy(const UnitedEdge& e, const UnitedEdge& f, double margin, std::vector<std::pair<double, double>>& found) {
    constexpr double kAtEnd = 1e-9;
    const std::vector<std::pair<double, double>> ends = EndsOf(e);
    const auto splits = [&](double x, double y) {
        if (DistanceTo(e, x, y) > margin || DistanceTo(f, x, y) > margin) return 0;
        for (const auto& [ex, ey] : ends)
            if (std::hypot(x - ex, y - ey) <= kAtEnd) return 0;
        for (const auto& [px, py] : found)
            if (std::hypot(x - px, y - py) <= kAtEnd) return 0;
        found.emplace_back(x, y);
        return 1;
    };
    int count = 0;
    for (const auto& [x, y] : EndsOf(f)) count += splits(x, y);
    // The crossings of a line (through (ax, ay) along the unit (dx, dy)) with a circle.
    const auto lineCircle = [&](const PlaneSegment& s, const PlaneArc& c) {
        const double along = (c.cx - s.ax) * s.dx + (c.cy - s.ay) * s.dy;
        const double fx = s.ax + along * s.dx, fy = s.ay + along * s.dy;
        const double d = std::hypot(c.cx - fx, c.cy - fy);
        if (d > c.radius + margin) return;
        if (d < c.radius) {
            const double half = std::sqrt(c.radius * c.radius - d * d);
            count += splits(fx + half * s.dx, fy + half * s.dy) + splits(fx - half * s.dx, fy - half * s.dy);
        }
        if (std::fabs(d - c.radius) <= margin) count += 2;
    };
    if (!e.arc && !f.arc) {
        const PlaneSegment &s = e.segment, &t = f.segment;
        const double sine = s.dx * t.dy - s.dy * t.dx;
        if (std::fabs(sine) > 1e-12) {
            // (s.a + u s.d) = (t.a + v t.d)
            const double u = ((t.ax - s.ax) * t.dy - (t.ay - s.ay) * t.dx) / sine;
            const int crossing = splits(s.ax + u * s.dx, s.ay + u * s.dy);
            count += crossing;
            // Segments that do not cross come nearest at an end of one of them.
            const int near = crossing ||
                             (DistanceTo(e, s.ax + u * s.dx, s.ay + u * s.dy) <= margin &&
                              DistanceTo(f, s.ax + u * s.dx, s.ay + u * s.dy) <= margin) ||
                             SegmentDistanceTo(s, t.ax, t.ay) <= margin || SegmentDistanceTo(s, t.bx, t.by) <= margin ||
                             SegmentDistanceTo(t, s.ax, s.ay) <= margin || SegmentDistanceTo(t, s.bx, s.by) <= margin;
            if (std::fabs(sine) < 1e-2 && near) count += 2;
        } else {
            // Parallel: on one line the union splits e only at f's ends; apart by more than a
            // rounding but within the margin, it may join them over part of their length.
            const double apart = std::fabs((t.ax - s.ax) * s.dy - (t.ay - s.ay) * s.dx);
            if (apart > 1e-9 && apart <= margin) count += 2;
        }
    } else if (e.arc != f.arc) {
        lineCircle(e.arc ? f.segment : e.segment, e.arc ? e.circle : f.circle);
    } else {
        const PlaneArc &a = e.circle, &b = f.circle;
        const double d = std::hypot(b.cx - a.cx, b.cy - a.cy);
        const double gap = std::fabs(a.radius - b.radius);
        if (d <= 1e-9) {
            // Concentric: on one circle e is split only at f's ends.
            if (gap > 1e-9 && gap <= margin) count += 2;
        } else if (d <= a.radius + b.radius + margin && d >= gap - margin) {
            const double along = (d * d + a.radius * a.radius - b.radius * b.radius) / (2.0 * d);
            const double h2 = a.radius * a.radius - along * along;
            if (h2 > 0.0) {
                const double h = std::sqrt(h2);
                const double ux = (b.cx - a.cx) / d, uy = (b.cy - a.cy) / d;
                const double mx = a.cx + along * ux, my = a.cy + along * uy;
                count += splits(mx - h * uy, my + h * ux) + splits(mx + h * uy, my - h * ux);
            }
            if (std::fabs(d - (a.radius + b.radius)) <= margin || std::fabs(d - gap) <= margin) count += 2;
        }
    }
    return count;
}

}  // namespace

int CountMostUnitedEdges(const AQVList<int>& sheets, const QVPosition& planePoint, const QVUnitVector& normal) {
    const QVVector n = Vec(normal);
    const double nl = Length(n);
    if (!(nl > 0.0)) return -1;
    const QVVector seed = std::fabs(n[0]) < 0.9 * nl ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
    const double along = Dot(seed, n) / (nl * nl);
    QVVector e1(seed[0] - along * n[0], seed[1] - along * n[1], seed[2] - along * n[2]);
    e1 *= 1.0 / Length(e1);
    QVVector e2(n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]);
    e2 *= 1.0 / Length(e2);
    std::vector<UnitedEdge> edges;
    for (int i = 0; i < sheets.GetCount(); ++i) {
        const QVBody sheet(sheets[i]);
        const QVTagList tags = EdgesOf(sheet);
        // Every edge of the sheet on a line or on a circle round the normal, lying in the plane;
        // any other edge, and the bound is not known. The circles' starts, in their order.
        std::vector<std::pair<double, double>> circleStarts;
        for (int k = 0; k < tags.num_entry(); ++k) {
            const QVEdge edge(tags[k]);
            const QVCurve curve = GetCurveOfEdge(edge);
            if (!curve.IsNull() && GetCurveKind(curve) == MIL_CURVE_CIRCLE) {
                const QVVector v = Diff(GetEdgeStartPos(edge), planePoint);
                circleStarts.emplace_back(Dot(v, e1), Dot(v, e2));
            }
            double precision = 0.0;
            GetEdgePrecision(edge, precision);
            const double inPlane = 10.0 * std::fmax(1e-7, precision);
            for (const QVPosition& p : {GetEdgeStartPos(edge), edge.GetMidPos(), edge.GetEndPos()})
                if (std::fabs(Dot(Diff(p, planePoint), n)) / nl > inPlane) return -1;
        }
        std::vector<PlaneSegment> segments;
        std::vector<PlaneArc> arcs;
        CollectPlaneSegments(sheet, planePoint, e1, e2, n, false, segments);
        CollectPlaneArcs(sheet, planePoint, e1, e2, n, false, arcs);
        if (static_cast<int>(segments.size() + arcs.size()) != tags.num_entry() || arcs.size() != circleStarts.size())
            return -1;
        for (const PlaneSegment& s : segments) {
            UnitedEdge u;
            u.sheet = i;
            u.segment = s;
            u.precision = s.precision;
            u.x0 = std::fmin(s.ax, s.bx);
            u.x1 = std::fmax(s.ax, s.bx);
            u.y0 = std::fmin(s.ay, s.by);
            u.y1 = std::fmax(s.ay, s.by);
            edges.push_back(u);
        }
        for (size_t k = 0; k < arcs.size(); ++k) {
            const PlaneArc& a = arcs[k];
            UnitedEdge u;
            u.sheet = i;
            u.arc = true;
            u.circle = a;
            u.vx = circleStarts[k].first;
            u.vy = circleStarts[k].second;
            u.precision = a.precision;
            u.x0 = a.x0;
            u.x1 = a.x1;
            u.y0 = a.y0;
            u.y1 = a.y1;
            edges.push_back(u);
        }
    }
    long most = 0;
    for (const UnitedEdge& e : edges) {
        long pieces = 1;
        std::vector<std::pair<double, double>> found;
        for (const UnitedEdge& f : edges) {
            if (f.sheet == e.sheet) continue;
            // Far beyond the distances within which the union lets edges meet.
            const double margin = std::fmax(1e-5, 100.0 * std::fmax(e.precision, f.precision));
            if (e.x0 > f.x1 + margin || f.x0 > e.x1 + margin || e.y0 > f.y1 + margin || f.y0 > e.y1 + margin) continue;
            pieces += MostSplitsBy(e, f, margin, found);
        }
        most += pieces;
        if (most > (1L << 30)) return -1;
    }
    return static_cast<int>(most);
}

}  // namespace genmill
