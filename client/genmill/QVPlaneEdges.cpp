// The edges of a sheet lying in one plane read in the plane's coordinates: segments, arcs (B-curves
// among them whose data make them lines or arcs) and the other curves with boxes that hold them.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "genmill/QVPlaneEdgeSteps.h"
#include "modelutil/TopologyAccessors.h"

namespace genmill::projecting {

bool ReadSplineData(const QVCurve& curve, SplineData& out) {
    int* header = nullptr;
    double* knots = nullptr;
    double* vertices = nullptr;
    const bool read = curve.GetBCurveData(header, knots, vertices).GetValue() == 1 && header;
    if (read) {
        const int dim = header[0], order = header[1], count = header[2];
        out.header.assign(header, header + 4);
        if (dim > 0 && order > 0 && count > 0) {
            out.knots.assign(knots, knots + count + order);
            out.vertices.assign(vertices, vertices + static_cast<size_t>(count) * static_cast<size_t>(dim));
        }
    }
    delete[] header;
    delete[] knots;
    delete[] vertices;
    return read && !out.vertices.empty();
}

// Whether the B-curve runs along a line or round a circle (in the plane across n, with the frame
// e1, e2 and the circle's centre and radius in the frame's coordinates), read from its data; a
// curve whose data cannot be read, or whose weights are not all positive, is kOther. A curve whose
// control points lie on one line in their order runs along that line without turning back (a
// B-curve with positive weights crosses no line more often than its control polygon does), so an
// edge on it is the straight segment between its ends. A quadratic curve all of whose spans are
// rational Bezier arcs (knots of multiplicity two at least round each span) of one circle, all
// turning the same way round it and less than a whole turn together, runs round that circle: each
// span is the circle's arc when its ends lie on the circle, its middle point is the intersection of
// the circle's tangents there and the points a quarter, a half and three quarters along it lie on
// the circle too (of the conics with those ends and tangents the weight picks one, and the circle
// is the one through the span's middle).
BCurveShape ReadBCurveShape(const QVCurve& curve, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                            const QVVector& n, double& cx, double& cy, double& radius) {
    SplineData data;
    if (!ReadSplineData(curve, data)) return BCurveShape::kOther;
    const int dim = data.header[0], order = data.header[1], count = data.header[2];
    if ((dim != 3 && dim != 4) || order < 2 || count < 2 || data.knots.size() != static_cast<size_t>(count + order))
        return BCurveShape::kOther;
    std::vector<double> x(static_cast<size_t>(count)), y(x), h(x), w(x);
    for (int k = 0; k < count; ++k) {
        const double* q = data.vertices.data() + static_cast<size_t>(k) * static_cast<size_t>(dim);
        const double weight = dim == 4 ? q[3] : 1.0;
        if (!(weight > 0.0)) return BCurveShape::kOther;
        const QVVector v = Diff(QVPosition(q[0] / weight, q[1] / weight, q[2] / weight), origin);
        x[static_cast<size_t>(k)] = Dot(v, e1);
        y[static_cast<size_t>(k)] = Dot(v, e2);
        h[static_cast<size_t>(k)] = Dot(v, n);
        w[static_cast<size_t>(k)] = weight;
    }
    const size_t last = static_cast<size_t>(count - 1);
    for (size_t k = 1; k <= last; ++k)
        if (std::fabs(h[k] - h[0]) > kOnShape) return BCurveShape::kOther;
    // Along a line: every control point on the line through the first and the last, in order.
    const double lx = x[last] - x[0], ly = y[last] - y[0], length = std::hypot(lx, ly);
    if (length > 1e3 * kOnShape) {
        const double dx = lx / length, dy = ly / length;
        bool straight = true;
        double reached = 0.0;
        for (size_t k = 1; k <= last && straight; ++k) {
            const double along = (x[k] - x[0]) * dx + (y[k] - y[0]) * dy;
            straight = std::fabs(Cross2(dx, dy, x[k] - x[0], y[k] - y[0])) <= kOnShape && along >= reached - kOnShape;
            reached = std::fmax(reached, along);
        }
        if (straight) return BCurveShape::kLine;
    }
    if (order != 3) return BCurveShape::kOther;
    const std::vector<double>& knots = data.knots;
    double turned = 0.0;
    int turning = 0, spans = 0;
    for (int i = order - 1; i < count; ++i) {
        const size_t s = static_cast<size_t>(i);
        if (!(knots[s + 1] > knots[s])) continue;
        if (knots[s - 1] != knots[s] || knots[s + 2] != knots[s + 1]) return BCurveShape::kOther;
        const size_t a = s - 2, m = s - 1, b = s;
        // The centre: where the normals at the span's ends meet.
        const double t0x = x[m] - x[a], t0y = y[m] - y[a], t2x = x[m] - x[b], t2y = y[m] - y[b];
        const double det = Cross2(t0x, t0y, t2x, t2y);
        if (!(std::fabs(det) > 1e-12 * std::hypot(t0x, t0y) * std::hypot(t2x, t2y)) || !(std::fabs(det) > 0.0))
            return BCurveShape::kOther;
        const double ra = x[a] * t0x + y[a] * t0y, rb = x[b] * t2x + y[b] * t2y;
        const double sx = (ra * t2y - t0y * rb) / det, sy = (t0x * rb - ra * t2x) / det;
        const double r = std::hypot(x[a] - sx, y[a] - sy);
        if (!(r > 1e3 * kOnShape)) return BCurveShape::kOther;
        const double near = kOnShape + 1e-13 * r;
        if (spans == 0) {
            cx = sx;
            cy = sy;
            radius = r;
        } else if (std::hypot(sx - cx, sy - cy) > near || std::fabs(r - radius) > near) {
            return BCurveShape::kOther;
        }
        if (std::fabs(std::hypot(x[b] - cx, y[b] - cy) - radius) > near) return BCurveShape::kOther;
        for (const double t : {0.25, 0.5, 0.75}) {
            const double ba = (1.0 - t) * (1.0 - t) * w[a], bm = 2.0 * t * (1.0 - t) * w[m], bb = t * t * w[b];
            const double sum = ba + bm + bb;
            const double px = (ba * x[a] + bm * x[m] + bb * x[b]) / sum, py = (ba * y[a] + bm * y[m] + bb * y[b]) / sum;
            if (std::fabs(std::hypot(px - cx, py - cy) - radius) > near) return BCurveShape::kOther;
        }
        const int way = det > 0.0 ? 1 : -1;
        if (turning != 0 && way != turning) return BCurveShape::kOther;
        turning = way;
        // The span turns twice the angle between its chord and the tangent at its start.
        const double chord = std::hypot(x[b] - x[a], y[b] - y[a]), tangent = std::hypot(t0x, t0y);
        turned += 2.0 * std::acos(std::fmin(1.0, 0.5 * chord / tangent));
        ++spans;
    }
    if (spans == 0 || turned > kTwoPi + 1e-9) return BCurveShape::kOther;
    return BCurveShape::kCircle;
}

// The straight edges of the body, in the frame (origin, e1, e2) of the plane across n: lines, and
// with `bcurves` B-curves that run along a line (ReadBCurveShape).
void CollectPlaneSegments(const QVBody& body, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                          const QVVector& n, bool bcurves, std::vector<PlaneSegment>& out) {
    const QVTagList edges = EdgesOf(body);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) continue;
        const int kind = GetCurveKind(curve);
        double cx = 0, cy = 0, radius = 0;
        if (kind != MIL_CURVE_LINE && !(bcurves && kind == MIL_CURVE_BCURVE &&
                                        ReadBCurveShape(curve, origin, e1, e2, n, cx, cy, radius) == BCurveShape::kLine))
            continue;
        const QVVector a = Diff(GetEdgeStartPos(edge), origin), b = Diff(edge.GetEndPos(), origin);
        PlaneSegment s;
        s.ax = Dot(a, e1);
        s.ay = Dot(a, e2);
        s.bx = Dot(b, e1);
        s.by = Dot(b, e2);
        s.length = std::hypot(s.bx - s.ax, s.by - s.ay);
        if (!(s.length > 0.0)) continue;
        GetEdgePrecision(edge, s.precision);
        s.dx = (s.bx - s.ax) / s.length;
        s.dy = (s.by - s.ay) / s.length;
        out.push_back(s);
    }
}

// The circular edges of the body whose circles lie across the plane's normal, in the frame
// (origin, e1, e2) of the plane.
void CollectPlaneArcs(const QVBody& body, const QVPosition& origin, const QVVector& e1, const QVVector& e2, const QVVector& n,
                      bool bcurves, std::vector<PlaneArc>& out) {
    const QVTagList edges = EdgesOf(body);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) continue;
        const int kind = GetCurveKind(curve);
        PlaneArc arc;
        double radius = 0.0;
        if (kind == MIL_CURVE_CIRCLE) {
            QVPosition centre;
            QVVector axis;
            if (!edge.GetCircleParams(centre, axis, radius) || !(radius > 0.0)) continue;
            const double axisLength = Length(axis);
            if (!(axisLength > 0.0) || std::fabs(Dot(axis, n)) < (1.0 - 1e-9) * axisLength) continue;
            const QVVector c = Diff(centre, origin);
            arc.cx = Dot(c, e1);
            arc.cy = Dot(c, e2);
        } else if (!(bcurves && kind == MIL_CURVE_BCURVE &&
                     ReadBCurveShape(curve, origin, e1, e2, n, arc.cx, arc.cy, radius) == BCurveShape::kCircle)) {
            continue;
        }
        arc.radius = radius;
        GetEdgePrecision(edge, arc.precision);
        const auto angleOf = [&](const QVPosition& p) {
            const QVVector v = Diff(p, origin);
            return std::atan2(Dot(v, e2) - arc.cy, Dot(v, e1) - arc.cx);
        };
        const QVPosition startPos = GetEdgeStartPos(edge), endPos = edge.GetEndPos();
        const double from = angleOf(startPos);
        if (startPos.distance(endPos) <= std::fmax(1e-12, arc.precision)) {
            arc.full = true;
            arc.start = 0.0;
            arc.sweep = kTwoPi;
        } else {
            // The edge runs either way round: its middle tells which.
            const double to = Turn(angleOf(endPos) - from), middle = Turn(angleOf(edge.GetMidPos()) - from);
            arc.start = middle < to ? Turn(from) : Turn(from + to);
            arc.sweep = middle < to ? to : kTwoPi - to;
        }
        if (!(arc.sweep > 0.0)) continue;
        arc.length = radius * arc.sweep;
        // The edge's own length must agree, or a position asked for was not the edge's. A B-curve
        // round the circle turns one way less than a whole turn, so its edge is the arc through
        // its middle, and its length (found by integration) need not be asked for.
        if (kind == MIL_CURVE_CIRCLE && !(std::fabs(edge.GetLength() - arc.length) <= 1e-6 * radius + 10.0 * arc.precision))
            continue;
        arc.sagitta = radius * (1.0 - std::cos(0.5 * std::fmin(arc.sweep, kTwoPi / 2.0)));
        const double sx = arc.cx + radius * std::cos(arc.start), sy = arc.cy + radius * std::sin(arc.start);
        const double ex = arc.cx + radius * std::cos(arc.start + arc.sweep), ey = arc.cy + radius * std::sin(arc.start + arc.sweep);
        arc.x0 = std::fmin(sx, ex);
        arc.x1 = std::fmax(sx, ex);
        arc.y0 = std::fmin(sy, ey);
        arc.y1 = std::fmax(sy, ey);
        // The circle's extreme points that the arc passes.
        for (int k = 0; k < 4; ++k) {
            const double angle = k * kTwoPi / 4.0;
            if (!arc.full && Turn(angle - arc.start) > arc.sweep) continue;
            if (k == 0) arc.x1 = arc.cx + radius;
            if (k == 1) arc.y1 = arc.cy + radius;
            if (k == 2) arc.x0 = arc.cx - radius;
            if (k == 3) arc.y0 = arc.cy - radius;
        }
        out.push_back(arc);
    }
}

// The elliptical and B-curve edges of the body. A B-curve lies inside the hull of its poles (their
// weights are positive), so the box of its poles holds every edge on it; an ellipse lies within
// its larger radius of its centre. Curves whose bounds cannot be read are left out.
void CollectPlaneCurves(const QVBody& body, const QVPosition& origin, const QVVector& e1, const QVVector& e2,
                        const QVVector& n, std::vector<PlaneCurve>& out) {
    const QVTagList edges = EdgesOf(body);
    const auto inPlane = [&](const QVPosition& p, double& x, double& y) {
        const QVVector v = Diff(p, origin);
        x = Dot(v, e1);
        y = Dot(v, e2);
    };
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) continue;
        const int kind = GetCurveKind(curve);
        if (kind != MIL_CURVE_ELLIPSE && kind != MIL_CURVE_BCURVE) continue;
        // B-curves along a line or round a circle count with the segments and the arcs.
        double cx = 0, cy = 0, radius = 0;
        if (kind == MIL_CURVE_BCURVE && ReadBCurveShape(curve, origin, e1, e2, n, cx, cy, radius) != BCurveShape::kOther)
            continue;
        PlaneCurve c;
        c.edge = edges[i];
        c.kind = kind;
        c.curve = curve.GetTag();
        if (edge.GetStartEndParamsPos(nullptr, nullptr, &c.start, &c.end).GetStatus() != MIL_OK) continue;
        c.middle = edge.GetMidPos();
        GetEdgePrecision(edge, c.precision);
        c.closed = c.start.distance(c.end) <= std::fmax(1e-12, c.precision);
        bool bounded = false;
        if (kind == MIL_CURVE_ELLIPSE) {
            QVPosition centre;
            QVVector d1, d2;
            double r1 = 0, r2 = 0;
            if (edge.GetEllipseParams(centre, r1, d1, r2, d2).GetValue() == 1) {
                double cx = 0, cy = 0;
                inPlane(centre, cx, cy);
                const double r = std::fmax(std::fabs(r1), std::fabs(r2));
                c.centre = centre;
                c.r1 = std::fabs(r1);
                c.r2 = std::fabs(r2);
                const double l1 = Length(d1), l2 = Length(d2);
                if (l1 > 0.0 && l2 > 0.0) {
                    c.axis1 = QVVector(d1[0] / l1, d1[1] / l1, d1[2] / l1);
                    c.axis2 = QVVector(d2[0] / l2, d2[1] / l2, d2[2] / l2);
                } else {
                    c.r1 = c.r2 = 0.0;
                }
                c.x0 = cx - r;
                c.x1 = cx + r;
                c.y0 = cy - r;
                c.y1 = cy + r;
                bounded = true;
            }
        } else {
            int* header = nullptr;
            double* knots = nullptr;
            double* vertices = nullptr;
            if (curve.GetBCurveData(header, knots, vertices).GetValue() == 1 && header) {
                const int dim = header[0], n = header[2];
                bounded = n > 0 && (dim == 3 || dim == 4);
                for (int v = 0; v < n && bounded; ++v) {
                    const double* q = vertices + static_cast<size_t>(v) * static_cast<size_t>(dim);
                    const double w = dim == 4 ? q[3] : 1.0;
                    if (!(w > 0.0)) {
                        bounded = false;
                        break;
                    }
                    double x = 0, y = 0;
                    inPlane(QVPosition(q[0] / w, q[1] / w, q[2] / w), x, y);
                    c.x0 = v == 0 ? x : std::fmin(c.x0, x);
                    c.x1 = v == 0 ? x : std::fmax(c.x1, x);
                    c.y0 = v == 0 ? y : std::fmin(c.y0, y);
                    c.y1 = v == 0 ? y : std::fmax(c.y1, y);
                }
            }
            delete[] header;
            delete[] knots;
            delete[] vertices;
        }
        if (!bounded) continue;
        inPlane(c.start, c.sx, c.sy);
        inPlane(c.end, c.ex, c.ey);
        inPlane(c.middle, c.mx, c.my);
        out.push_back(c);
    }
}

// A frame of the plane with unit normal n: e1 square to n from the x axis (the y axis when n is near x),
// e2 = n x e1.
void PlaneFrame(const QVVector& n, QVVector& e1, QVVector& e2) {
    const QVVector seed = std::fabs(n[0]) < 0.9 ? QVVector(1, 0, 0) : QVVector(0, 1, 0);
    const double along = Dot(seed, n);
    e1 = QVVector(seed[0] - along * n[0], seed[1] - along * n[1], seed[2] - along * n[2]);
    e1 *= 1.0 / Length(e1);
    e2 = QVVector(n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]);
}


}  // namespace genmill::projecting
