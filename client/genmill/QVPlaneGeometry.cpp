// How segments and arcs in one plane meet and how far points lie from them, and whether a sheet lies
// within a convex polygon.
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "genmill/QVPlaneEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill {

namespace projecting {

CurveMeeting MeetLineCircle(double ax, double ay, double dx, double dy, const PlaneArc& circle, double margin) {
    CurveMeeting m;
    // The foot of the perpendicular from the centre, and the centre's distance from the line.
    const double along = (circle.cx - ax) * dx + (circle.cy - ay) * dy;
    const double fx = ax + along * dx, fy = ay + along * dy;
    const double h = std::hypot(circle.cx - fx, circle.cy - fy), r = circle.radius;
    if (h > r + margin) return m;
    const double half = std::sqrt(std::fmax(0.0, r * r - h * h));
    if (r - h <= margin || half < kLeastCrossingSine * r) {
        m.tangent = true;
        if (h > 0.0) {
            m.tx = circle.cx + (fx - circle.cx) * r / h;
            m.ty = circle.cy + (fy - circle.cy) * r / h;
        } else {
            m.tx = fx;
            m.ty = fy;
        }
        return m;
    }
    m.points = 2;
    m.px[0] = fx - half * dx;
    m.py[0] = fy - half * dy;
    m.px[1] = fx + half * dx;
    m.py[1] = fy + half * dy;
    return m;
}

CurveMeeting MeetCircles(const PlaneArc& a, const PlaneArc& b, double margin) {
    CurveMeeting m;
    const double d = std::hypot(b.cx - a.cx, b.cy - a.cy), ra = a.radius, rb = b.radius;
    if (d > ra + rb + margin || d < std::fabs(ra - rb) - margin) return m;
    // Where the circles come closest: on the line of the centres.
    const double ux = d > 0.0 ? (b.cx - a.cx) / d : 1.0, uy = d > 0.0 ? (b.cy - a.cy) / d : 0.0;
    const double side = (d >= ra + rb - margin || rb <= ra) ? 1.0 : -1.0;
    m.tx = a.cx + side * ra * ux;
    m.ty = a.cy + side * ra * uy;
    if (d >= ra + rb - margin || d <= std::fabs(ra - rb) + margin || !(d > 0.0)) {
        m.tangent = true;
        return m;
    }
    const double cosine = (ra * ra + rb * rb - d * d) / (2.0 * ra * rb);
    if (std::sqrt(std::fmax(0.0, 1.0 - cosine * cosine)) < kLeastCrossingSine) {
        m.tangent = true;
        return m;
    }
    const double toChord = (d * d + ra * ra - rb * rb) / (2.0 * d);
    const double half = std::sqrt(std::fmax(0.0, ra * ra - toChord * toChord));
    const double mx = a.cx + toChord * ux, my = a.cy + toChord * uy;
    m.points = 2;
    m.px[0] = mx - half * uy;
    m.py[0] = my + half * ux;
    m.px[1] = mx + half * uy;
    m.py[1] = my - half * ux;
    return m;
}

// Whether each segment's ends lie on opposite sides of the other's line, farther than `by` from
// it: the two then cross at a point inside both, however small the angle between them, and run
// within `by` of each other only round that point.
bool SurelyCross(const PlaneSegment& s, const PlaneSegment& c, double by) {
    const double c0 = Cross2(s.dx, s.dy, c.ax - s.ax, c.ay - s.ay), c1 = Cross2(s.dx, s.dy, c.bx - s.ax, c.by - s.ay);
    const double s0 = Cross2(c.dx, c.dy, s.ax - c.ax, s.ay - c.ay), s1 = Cross2(c.dx, c.dy, s.bx - c.ax, s.by - c.ay);
    return ((c0 > by && c1 < -by) || (c0 < -by && c1 > by)) && ((s0 > by && s1 < -by) || (s0 < -by && s1 > by));
}

// The parameters (distances from their starts) where the two segments' lines cross; false when
// they are nearly parallel.
bool CrossingParameters(const PlaneSegment& s, const PlaneSegment& c, double& onS, double& onC) {
    const double denominator = Cross2(s.dx, s.dy, c.dx, c.dy);
    // Lines meeting at a very small angle are left alone: an imprint may join them over a stretch
    // instead of crossing them at a point.
    if (std::fabs(denominator) < 1e-2) return false;
    const double qx = c.ax - s.ax, qy = c.ay - s.ay;
    onS = Cross2(qx, qy, c.dx, c.dy) / denominator;
    onC = Cross2(qx, qy, s.dx, s.dy) / denominator;
    return true;
}

// Distance from the point to the segment, in the plane's coordinates.
double SegmentDistance(const PlaneSegment& s, double x, double y) {
    const double along = std::fmin(s.length, std::fmax(0.0, (x - s.ax) * s.dx + (y - s.ay) * s.dy));
    return std::hypot(x - s.ax - along * s.dx, y - s.ay - along * s.dy);
}

// Distance from the point to the arc, in the plane's coordinates.
double ArcDistance(const PlaneArc& a, double x, double y) {
    const double angle = std::atan2(y - a.cy, x - a.cx);
    if (a.full || Turn(angle - a.start) <= a.sweep) return std::fabs(std::hypot(x - a.cx, y - a.cy) - a.radius);
    double least = 1e300;
    for (const double end : {a.start, a.start + a.sweep})
        least = std::fmin(least, std::hypot(x - a.cx - a.radius * std::cos(end), y - a.cy - a.radius * std::sin(end)));
    return least;
}

}  // namespace projecting

using namespace projecting;

int InsideConvexPolygon(const QVBody& inner, const QVBody& outer, const QVUnitVector& normal, double tolerance) {
    const QVTagList outerFaces = FacesOf(outer);
    if (outerFaces.num_entry() != 1 || CountLoops(QVFace(outerFaces[0])) != 1) return 0;
    const QVVector n = Vec(normal);
    QVVector e1, e2;
    PlaneFrame(n, e1, e2);
    const QVPosition origin = outer.GetBox().low();
    // The ends of the body's edges in the plane's frame; 0 when an edge is not straight.
    const auto ends = [&](const QVBody& body, std::vector<std::pair<double, double>>& points,
                          std::vector<std::pair<size_t, size_t>>* segments) {
        const QVTagList edges = EdgesOf(body);
        if (edges.num_entry() == 0) return 0;
        for (int i = 0; i < edges.num_entry(); ++i) {
            const QVEdge edge(edges[i]);
            const QVCurve curve = GetCurveOfEdge(edge);
            if (curve.IsNull() || GetCurveKind(curve) != MIL_CURVE_LINE) return 0;
            const QVVector a = Diff(GetEdgeStartPos(edge), origin), b = Diff(edge.GetEndPos(), origin);
            points.emplace_back(Dot(a, e1), Dot(a, e2));
            points.emplace_back(Dot(b, e1), Dot(b, e2));
            if (segments) segments->emplace_back(points.size() - 2, points.size() - 1);
        }
        return 1;
    };
    std::vector<std::pair<double, double>> outerPoints, innerPoints;
    std::vector<std::pair<size_t, size_t>> outerSegments;
    if (!ends(outer, outerPoints, &outerSegments) || outerSegments.size() < 3 || !ends(inner, innerPoints, nullptr))
        return 0;
    for (const auto& [from, to] : outerSegments) {
        const double ax = outerPoints[from].first, ay = outerPoints[from].second;
        const double dx = outerPoints[to].first - ax, dy = outerPoints[to].second - ay;
        const double length = std::hypot(dx, dy);
        if (!(length > tolerance)) return 0;
        // The signed distance from the edge's line; the polygon's vertices all lie on one side of
        // it when the polygon is convex.
        const auto side = [&](const std::pair<double, double>& p) {
            return (dx * (p.second - ay) - dy * (p.first - ax)) / length;
        };
        double least = 0.0, most = 0.0;
        for (const auto& p : outerPoints) {
            least = std::fmin(least, side(p));
            most = std::fmax(most, side(p));
        }
        if (least < -tolerance && most > tolerance) return 0;
        const double sign = most > -least ? 1.0 : -1.0;
        for (const auto& p : innerPoints)
            if (sign * side(p) < -tolerance) return 0;
    }
    return 1;
}

}  // namespace genmill
