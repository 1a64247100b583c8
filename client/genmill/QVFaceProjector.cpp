#include "genmill/QVFaceProjector.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "genmill/FaceOrientation.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace genmill {

namespace {

double Dot(const QVVector& a, const QVVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
QVVector Vec(const QVUnitVector& u) { return QVVector(u[0], u[1], u[2]); }
QVVector Diff(const QVPosition& a, const QVPosition& b) { return QVVector(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
QVPosition Moved(const QVPosition& p, const QVVector& v, double s) {
    return QVPosition(p[0] + s * v[0], p[1] + s * v[1], p[2] + s * v[2]);
}
double Length(const QVVector& v) { return std::sqrt(Dot(v, v)); }

// The point projected onto the plane through planePoint with the normal.
QVPosition OnPlane(const QVPosition& p, const QVPosition& planePoint, const QVUnitVector& normal) {
    const QVVector n = Vec(normal);
    return Moved(p, n, -Dot(Diff(p, planePoint), n));
}

// The depth of the face's point nearest the plane point: a made projection's place in the order.
double NearestDepth(int face, const QVPosition& planePoint, const QVUnitVector& direction) {
    const MILResult<QVPosition> closest = QVFace(face).GetClosestPointOn(planePoint);
    return std::fabs(Dot(Diff(closest.GetValue(), planePoint), Vec(direction)));
}

// 1 when no face normal at the middle of the face's co-edges points against the direction.
int EdgeNormalsOnOneSide(int face, const QVUnitVector& direction) {
    AqvLinkList<int> coedges;
    QVFace(face).GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // A point loop (a cone's apex) has no curve and so no middle.
        if (coedge.GetLoop().IsDegenerate().GetValue() == 1) continue;
        const QVUnitVector n = CoEdgeFaceNormalAtMid(coedge);
        if (n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2] < -QV_RESABS) return 0;
    }
    return 1;
}

// Deletes the body when it is still a kernel entity (a boolean may have used it up).
void DeleteIfSet(QVBody& body) {
    if (!body.IsNull() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

// Unites the sheet into the silhouette, straight: a union that fails leaves the silhouette and the
// sheet as they were. A sheet that will not unite is deleted.
int UniteOneIntoSilhouette(QVBody& silhouette, QVBody& sheet) {
    if (silhouette.UniteAllowingPieces(sheet)) return 1;
    DeleteIfSet(sheet);
    return 0;
}

QVTagList EdgesOf(const QVBody& body) {
    QVTagList edges;
    if (!body.IsNull()) body.GetAllEdges(edges);
    return edges;
}

QVTagList FacesOf(const QVBody& body) {
    QVTagList faces;
    if (!body.IsNull()) body.GetAllFaces(faces);
    return faces;
}

// 1 when the boxes are farther apart than `by` along some axis.
int BoxesApart(const QVBox& a, const QVBox& b, double by) {
    const QVPosition al = a.low(), ah = a.high(), bl = b.low(), bh = b.high();
    for (int c = 0; c < 3; ++c)
        if (al[c] > bh[c] + by || bl[c] > ah[c] + by) return 1;
    return 0;
}

// 1 when each of the edges is a line or an arc that the sheet holds as one of its own edges: one
// of the same kind with the same ends and the same middle, within a distance far below any the
// imprint tells apart. 0 when some edge is of another kind or has no such twin.
int SheetHoldsEdges(const QVBody& sheet, const QVTagList& edges) {
    constexpr double kSame = 1e-7;
    struct Ends {
        int tag = 0;
        int kind = 0;
        QVPosition a, b, middle;
        bool hasMiddle = false;
    };
    // The kind and the ends; the middle, which costs more, only once the ends have matched.
    const auto ends = [](int tag, Ends& out) {
        const QVEdge edge(tag);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) return false;
        out.tag = tag;
        out.kind = GetCurveKind(curve);
        if (out.kind != MIL_CURVE_LINE && out.kind != MIL_CURVE_CIRCLE) return false;
        out.a = GetEdgeStartPos(edge);
        out.b = edge.GetEndPos();
        return true;
    };
    const auto middleOf = [](Ends& e) -> const QVPosition& {
        if (!e.hasMiddle) e.middle = QVEdge(e.tag).GetMidPos();
        e.hasMiddle = true;
        return e.middle;
    };
    const QVTagList own = EdgesOf(sheet);
    std::vector<Ends> held;
    for (int i = 0; i < own.num_entry(); ++i) {
        Ends e;
        if (ends(own[i], e)) held.push_back(e);
    }
    for (int i = 0; i < edges.num_entry(); ++i) {
        Ends t;
        if (!ends(edges[i], t)) return 0;
        const auto twin = [&](Ends& h) {
            if (h.kind != t.kind) return false;
            if (!((h.a.distance(t.a) < kSame && h.b.distance(t.b) < kSame) ||
                  (h.a.distance(t.b) < kSame && h.b.distance(t.a) < kSame)))
                return false;
            return middleOf(h).distance(middleOf(t)) < kSame;
        };
        if (std::none_of(held.begin(), held.end(), twin)) return 0;
    }
    return 1;
}

// A B-curve's data as the kernel gives it: header, knots and vertices.
struct SplineData {
    std::vector<int> header;
    std::vector<double> knots, vertices;
    bool operator==(const SplineData&) const = default;
};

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

// 1 when every one of the edges is already an edge of the sheet, so that imprinting them leaves the
// sheet as it is. A line, or an arc short of a whole turn, counts in the strict sense in which the
// face imprint leaves such an edge out as present: a twin of the same kind with the same ends (apart
// from each other), the same middle and, for an arc, the same centre, radius and axis. A B-curve
// edge counts when its twin lies on a B-curve of the very same data, between the same ends through
// the same middle, with no smaller tolerance: the imprint's splitter then finds the sheet's own edge
// along the whole of it and keeps that edge as it is. Either way the outline does not lie inside one
// face away from its edges, and nothing is left to split the faces along. The distances allowed are
// a tenth of those the imprint allows, so that rounding in the two ways of reading the edges cannot
// tell them apart.
int SheetHasEveryEdgeOf(const QVBody& sheet, const QVTagList& edges) {
    constexpr double kSame = 1e-8;
    constexpr double kApart = 1e-6;
    struct Own {
        int kind = 0;
        QVPosition a, b, middle, centre;
        QVVector axis;
        double radius = 0.0, tolerance = 0.0;
        int tag = 0;
    };
    const auto read = [](int tag, Own& out) {
        const QVEdge edge(tag);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) return false;
        out.kind = GetCurveKind(curve);
        if (out.kind != MIL_CURVE_LINE && out.kind != MIL_CURVE_CIRCLE && out.kind != MIL_CURVE_BCURVE) return false;
        out.tag = tag;
        out.a = GetEdgeStartPos(edge);
        out.b = edge.GetEndPos();
        out.middle = edge.GetMidPos();
        if (out.a.distance(out.b) < kApart) return false;
        if (!GetEdgePrecision(edge, out.tolerance)) return false;
        if (out.kind == MIL_CURVE_CIRCLE) {
            if (!edge.GetCircleParams(out.centre, out.axis, out.radius)) return false;
            const double length = Length(out.axis);
            if (!(length > 0.5)) return false;
            out.axis = QVVector(out.axis[0] / length, out.axis[1] / length, out.axis[2] / length);
        }
        return true;
    };
    if (edges.num_entry() == 0) return 0;
    // The tool's edges first (they are few), then only those edges of the sheet whose middles are
    // the middle of one of them are read in full.
    std::vector<Own> wanted(static_cast<size_t>(edges.num_entry()));
    std::vector<SplineData> splines(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        if (!read(edges[static_cast<int>(i)], wanted[i])) return 0;
        if (wanted[i].kind == MIL_CURVE_BCURVE && !ReadSplineData(GetCurveOfEdge(QVEdge(wanted[i].tag)), splines[i]))
            return 0;
    }
    const auto twin = [&](const Own& h, size_t i) {
        const Own& t = wanted[i];
        if (h.kind != t.kind || h.middle.distance(t.middle) >= kSame) return false;
        if (!((h.a.distance(t.a) < kSame && h.b.distance(t.b) < kSame) ||
              (h.a.distance(t.b) < kSame && h.b.distance(t.a) < kSame)))
            return false;
        if (t.kind == MIL_CURVE_LINE) return true;
        if (t.kind == MIL_CURVE_BCURVE) {
            SplineData other;
            return t.tolerance <= h.tolerance && ReadSplineData(GetCurveOfEdge(QVEdge(h.tag)), other) &&
                   other == splines[i];
        }
        return h.centre.distance(t.centre) < kSame && std::fabs(h.radius - t.radius) < kSame &&
               Length(h.axis * t.axis) < 1e-13;
    };
    std::vector<char> found(wanted.size(), 0);
    size_t left = wanted.size();
    const QVTagList own = EdgesOf(sheet);
    for (int e = 0; e < own.num_entry() && left > 0; ++e) {
        // A twin has the ends of a tool edge, which cost less to read than the middle.
        const QVEdge edge(own[e]);
        const QVPosition a = GetEdgeStartPos(edge), b = edge.GetEndPos();
        size_t i = 0;
        for (; i < wanted.size(); ++i) {
            const Own& t = wanted[i];
            if (!found[i] && ((a.distance(t.a) < kSame && b.distance(t.b) < kSame) ||
                              (a.distance(t.b) < kSame && b.distance(t.a) < kSame)))
                break;
        }
        if (i == wanted.size()) continue;
        const QVPosition middle = edge.GetMidPos();
        Own h;
        int isRead = 0;
        for (size_t i = 0; i < wanted.size(); ++i) {
            if (found[i] || middle.distance(wanted[i].middle) >= kSame) continue;
            if (!isRead) isRead = read(own[e], h) ? 1 : -1;
            if (isRead == 1 && twin(h, i)) {
                found[i] = 1;
                --left;
            }
        }
    }
    return left == 0 ? 1 : 0;
}

int CountLoops(const QVFace& face) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    return outer.num_entry() + inner.num_entry();
}

// Sheet edge to model edge, matched by the projected middle of the model edge; with `wholeEdges` by
// its projected ends as well, for a projection across a cylinder's or cone's axis (an end arc that
// turns through the outline there has its middle's projection at the end of its segment, where a side
// of the projection begins that no model edge need lie behind).
void RebuildEdgeMap(QVFaceProjection& projection, const QVPosition& planePoint, const QVUnitVector& direction,
                    bool wholeEdges = false) {
    projection.m_edgeMap.RemoveAll();
    if (projection.m_projectedBody == 0) return;
    const QVTagList sheetEdges = EdgesOf(QVBody(projection.m_projectedBody));
    AqvLinkList<int> modelEdges;
    GetFaceEdges(QVFace(projection.m_face), modelEdges);
    // Edges of a free-form face lie on their projections only within the spline tolerance.
    int type = 7, fromCache = 0;
    QVFace(projection.m_face).GetSurfaceType(type, fromCache);
    const double tolerance = fromCache ? std::fmax(1e-8, QV_SPLINE_POS_TOL) : 1e-8;
    // The edge of a point loop (a cone's apex) has no curve and so no middle to match.
    QVTagList matchable;
    for (int j = 0; j < modelEdges.num_entry(); ++j)
        if (!GetCurveOfEdge(QVEdge(modelEdges[j])).IsNull()) matchable.PushUnique(modelEdges[j]);
    // The projected middles of the model edges, taken once for all the sheet's edges.
    std::vector<QVPosition> middles;
    middles.reserve(static_cast<size_t>(matchable.num_entry()));
    for (int j = 0; j < matchable.num_entry(); ++j)
        middles.push_back(OnPlane(QVEdge(matchable[j]).GetMidPos(), planePoint, direction));
    std::vector<std::pair<QVPosition, QVPosition>> ends;
    if (wholeEdges)
        for (int j = 0; j < matchable.num_entry(); ++j) {
            const QVEdge edge(matchable[j]);
            ends.emplace_back(OnPlane(GetEdgeStartPos(edge), planePoint, direction),
                              OnPlane(edge.GetEndPos(), planePoint, direction));
        }
    const auto onSheetEdge = [&](int sheetEdge, const QVPosition& m) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(sheetEdge), m, q, nullptr)) return false;
        return m.distance(OnPlane(q, planePoint, direction)) < tolerance;
    };
    for (int i = 0; i < sheetEdges.num_entry(); ++i) {
        // A model edge's middle that the sheet edge's box keeps well beyond the tolerance across the
        // view (twice it, clear of any rounding) is no nearer to the sheet edge: its nearest point is
        // not sought. A face with many edges otherwise seeks every middle on every sheet edge.
        const MILResult<QVBox> found = QVEdge(sheetEdges[i]).GetBox();
        const int boxed = found.GetStatus() == MIL_OK;
        for (int j = 0; j < matchable.num_entry(); ++j) {
            const size_t k = static_cast<size_t>(j);
            if (boxed && SurelyFartherInPlane(found.Value(), middles[k], direction, 2.0 * tolerance)) continue;
            if (!onSheetEdge(sheetEdges[i], middles[k])) continue;
            if (wholeEdges && !(onSheetEdge(sheetEdges[i], ends[k].first) && onSheetEdge(sheetEdges[i], ends[k].second)))
                continue;
            projection.m_edgeMap.SetAt(sheetEdges[i], matchable[j]);
            break;
        }
    }
}

// ---- The least edge count of an imprinted sheet ------------------------------------------------

// A straight edge in the sheet's plane, in the plane's coordinates.
struct PlaneSegment {
    double ax = 0, ay = 0, bx = 0, by = 0;
    double dx = 0, dy = 0;  // unit direction from a to b
    double length = 0;
    double precision = 0;  // the edge's tolerance
};

constexpr double kTwoPi = 6.283185307179586476925286766559;

double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// How a B-curve lying in the sheet's plane runs, as far as its data prove it: along a line, round
// a circle, or otherwise.
enum class BCurveShape { kOther, kLine, kCircle };

// Points of a B-curve's data closer than this to a line or a circle lie on it for the counts here:
// far below the least distance they tell apart (kSurelyOnePoint, 1e-8), and far above the rounding
// of the data.
constexpr double kOnShape = 1e-10;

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

// A circular edge in the sheet's plane, in the plane's coordinates: the arc runs anticlockwise from
// the angle `start` through `sweep` (2 pi for a closed circle).
struct PlaneArc {
    double cx = 0, cy = 0, radius = 0;
    double start = 0, sweep = 0;
    bool full = false;
    double length = 0;
    double sagitta = 0;  // how far the arc leaves its chord (the radius past a half circle)
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // its box
    double precision = 0;
};

// The angle brought into [0, 2 pi).
double Turn(double angle) {
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    return a >= kTwoPi ? 0.0 : a;
}

// How far along the arc (arc length from its start) the point of its circle at that angle lies.
double AlongArc(const PlaneArc& arc, double angle) { return arc.radius * Turn(angle - arc.start); }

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

// How a circle meets a line or another circle, given the margin beyond which the two are surely
// apart or surely cross: `points` transversal crossings (0 or 2), or `tangent` when they come
// within the margin of each other without crossing at a clear angle (then `tx`, `ty` is where they
// come closest).
struct CurveMeeting {
    int points = 0;
    double px[2] = {0, 0}, py[2] = {0, 0};
    bool tangent = false;
    double tx = 0, ty = 0;
};

// Curves crossing at an angle whose sine is below this are left alone, as for straight edges: an
// imprint may join them over a stretch instead of crossing them at a point.
constexpr double kLeastCrossingSine = 1e-2;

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

// An elliptical or B-curve edge in the sheet's plane: its ends, its middle and a box that surely
// holds it, in the plane's coordinates.
struct PlaneCurve {
    int edge = 0;
    int kind = 0;
    int curve = 0;
    QVPosition start, end, middle;
    double sx = 0, sy = 0, ex = 0, ey = 0, mx = 0, my = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double precision = 0;
    bool closed = false;
    QVPosition centre;  // of an ellipse, with its radii along its axes
    double r1 = 0, r2 = 0;
    QVVector axis1, axis2;
};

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

// Points closer than this to one another are one vertex of any imprint: a tenth of the modeller's
// confusion distance.
constexpr double kSurelyOnePoint = 1e-8;

// An end of a piece (a segment, an arc or a curve) in the plane's coordinates.
struct PieceEnd {
    double x, y;
    int piece;
};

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

// The edges the elliptical and B-curve edges surely give the sheet: one for each curve whose middle
// lies farther than `by` from every other piece, so that no edge counted otherwise can be the same
// edge; copies of one curve (two faces sharing their boundary) count once, and curves in a row that
// the imprint may join into one edge (an ellipse continued on the same ellipse, a B-curve continued
// on the same curve) count as one.
int CountCurvePieces(const std::vector<PlaneCurve>& curves, const std::vector<PlaneSegment>& segments,
                     const std::vector<PlaneArc>& arcs, double by) {
    if (curves.empty()) return 0;
    const size_t n = curves.size();
    // The pieces in the cells of a grid over the plane that their boxes meet, so that a point is
    // tried only against those whose boxes may hold it.
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<Box> boxes;  // segments, then arcs, then curves
    for (const PlaneSegment& s : segments)
        boxes.push_back({std::fmin(s.ax, s.bx), std::fmax(s.ax, s.bx), std::fmin(s.ay, s.by), std::fmax(s.ay, s.by)});
    for (const PlaneArc& a : arcs) boxes.push_back({a.x0, a.x1, a.y0, a.y1});
    for (const PlaneCurve& c : curves) boxes.push_back({c.x0, c.x1, c.y0, c.y1});
    Box all = boxes[0];
    for (const Box& b : boxes) all = {std::fmin(all.x0, b.x0), std::fmax(all.x1, b.x1), std::fmin(all.y0, b.y0), std::fmax(all.y1, b.y1)};
    const int side = std::max(1, std::min(256, static_cast<int>(std::sqrt(static_cast<double>(boxes.size())))));
    const double cellX = std::fmax((all.x1 - all.x0) / side, 1e-12), cellY = std::fmax((all.y1 - all.y0) / side, 1e-12);
    const auto cellOf = [&](double v, double from, double size) {
        return std::max(0, std::min(side - 1, static_cast<int>(std::floor((v - from) / size))));
    };
    std::vector<std::vector<int>> cells(static_cast<size_t>(side) * static_cast<size_t>(side));
    for (size_t b = 0; b < boxes.size(); ++b) {
        const Box& box = boxes[b];
        for (int i = cellOf(box.x0 - by, all.x0, cellX); i <= cellOf(box.x1 + by, all.x0, cellX); ++i)
            for (int j = cellOf(box.y0 - by, all.y0, cellY); j <= cellOf(box.y1 + by, all.y0, cellY); ++j)
                cells[static_cast<size_t>(i) * static_cast<size_t>(side) + static_cast<size_t>(j)].push_back(static_cast<int>(b));
    }
    const auto near = [&](double x, double y) -> const std::vector<int>& {
        return cells[static_cast<size_t>(cellOf(x, all.x0, cellX)) * static_cast<size_t>(side) + static_cast<size_t>(cellOf(y, all.y0, cellY))];
    };
    const int firstArc = static_cast<int>(segments.size()), firstCurve = firstArc + static_cast<int>(arcs.size());
    // Copies: the same ends (either way round) and middle; each copy names the first of its kind.
    std::vector<int> copyOf(n, -1);
    for (size_t c = 0; c < n; ++c) {
        const PlaneCurve& a = curves[c];
        for (const int piece : near(a.sx, a.sy)) {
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
    // Whether the point lies well away from every piece but the curve and its copies.
    const auto apartFromOthers = [&](size_t self, const QVPosition& p, double x, double y) {
        for (const int piece : near(x, y)) {
            const Box& box = boxes[static_cast<size_t>(piece)];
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
        if (curve.closed) continue;
        for (const int side : {0, 1}) {
            const QVPosition& p = side == 0 ? curve.start : curve.end;
            for (const int piece : near(side == 0 ? curve.sx : curve.ex, side == 0 ? curve.sy : curve.ey)) {
                const int d = piece - firstCurve;
                if (d <= static_cast<int>(c)) continue;
                const PlaneCurve& other = curves[static_cast<size_t>(d)];
                if (copyOf[static_cast<size_t>(d)] >= 0 || other.closed || other.kind != curve.kind) continue;
                const bool oneCurve = curve.kind == MIL_CURVE_BCURVE
                                          ? other.curve == curve.curve
                                          : curve.centre.distance(other.centre) <= by && std::fabs(curve.r1 - other.r1) <= by &&
                                                std::fabs(curve.r2 - other.r2) <= by;
                if (oneCurve && (p.distance(other.start) <= by || p.distance(other.end) <= by)) --total;
            }
        }
    }
    return std::max(0, total);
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

int FindRoot(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

}  // namespace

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

int CountLeastImprintedEdges(const QVBody& sheet, const AQVList<int>& projected) {
    if (sheet.IsNull()) return 0;
    const QVFace sheetFace = sheet.GetFirstFace();
    QVPosition origin;
    QVUnitVector normal;
    if (sheetFace.IsNull() || !GetPlanarFaceParams(sheetFace, origin, normal) || normal == QVNullUnitVector) return 0;
    // A frame of the plane.
    const QVVector n = Vec(normal);
    QVVector e1, e2;
    PlaneFrame(n, e1, e2);
    std::vector<PlaneSegment> segments;
    CollectPlaneSegments(sheet, origin, e1, e2, n, true, segments);
    for (int i = 0; i < projected.GetCount(); ++i) CollectPlaneSegments(QVBody(projected[i]), origin, e1, e2, n, true, segments);
    const int count = static_cast<int>(segments.size());
    const auto at = [&](int i) -> const PlaneSegment& { return segments[static_cast<size_t>(i)]; };
    auto apart = [&](const PlaneSegment& a, const PlaneSegment& b, double by) {
        return std::fmin(a.ax, a.bx) > std::fmax(b.ax, b.bx) + by || std::fmin(b.ax, b.bx) > std::fmax(a.ax, a.bx) + by ||
               std::fmin(a.ay, a.by) > std::fmax(b.ay, b.by) + by || std::fmin(b.ay, b.by) > std::fmax(a.ay, a.by) + by;
    };
    // Every pair of segments whose extents along the frame's first axis come within `by` of each
    // other, once each (the lower index first): swept in the order of their lowest first
    // coordinate, so that outlines of thousands of edges cost little more than the pairs that
    // meet.
    std::vector<int> byLow(segments.size());
    for (int i = 0; i < count; ++i) byLow[static_cast<size_t>(i)] = i;
    const auto low = [&](int i) { return std::fmin(at(i).ax, at(i).bx); };
    std::sort(byLow.begin(), byLow.end(), [&](int x, int y) { return low(x) < low(y); });
    const auto forPairs = [&](double by, const auto& f) {
        for (size_t p = 0; p < byLow.size(); ++p) {
            const int i = byLow[p];
            const double reach = std::fmax(at(i).ax, at(i).bx) + by;
            for (size_t q = p + 1; q < byLow.size() && low(byLow[q]) <= reach; ++q) f(std::min(i, byLow[q]), std::max(i, byLow[q]));
        }
    };
    // Round each segment, a distance well beyond the kernel's tolerances there (the edge's own and
    // those of the edges next to it, and no less than the modeller's confusion distance): points
    // closer than this may become one vertex, edges closer than this one edge. The application's
    // tolerance is no measure here: outlines traced from a mesh have edges shorter than it, and the
    // imprint keeps every one of them.
    std::vector<double> own(segments.size()), near(segments.size());
    double largest = 0.0;
    for (int i = 0; i < count; ++i) {
        own[static_cast<size_t>(i)] = 10.0 * std::fmax(1e-7, at(i).precision);
        largest = std::fmax(largest, own[static_cast<size_t>(i)]);
    }
    near = own;
    forPairs(2.0 * largest, [&](int i, int j) {
        const double oi = own[static_cast<size_t>(i)], oj = own[static_cast<size_t>(j)];
        if (apart(at(i), at(j), oi + oj)) return;
        near[static_cast<size_t>(i)] = std::fmax(near[static_cast<size_t>(i)], oj);
        near[static_cast<size_t>(j)] = std::fmax(near[static_cast<size_t>(j)], oi);
    });
    // Circular edges: their tolerances widen those of the segments near them, as the segments' own
    // do.
    std::vector<PlaneArc> arcs;
    CollectPlaneArcs(sheet, origin, e1, e2, n, true, arcs);
    for (int i = 0; i < projected.GetCount(); ++i) CollectPlaneArcs(QVBody(projected[i]), origin, e1, e2, n, true, arcs);
    const int arcCount = static_cast<int>(arcs.size());
    const auto arcAt = [&](int k) -> const PlaneArc& { return arcs[static_cast<size_t>(k)]; };
    // Segments and arcs in one numbering: segments first, then arcs.
    struct PieceBox {
        double x0, x1, y0, y1;
    };
    std::vector<PieceBox> boxes;
    for (const PlaneSegment& s : segments)
        boxes.push_back({std::fmin(s.ax, s.bx), std::fmax(s.ax, s.bx), std::fmin(s.ay, s.by), std::fmax(s.ay, s.by)});
    for (const PlaneArc& a : arcs) boxes.push_back({a.x0, a.x1, a.y0, a.y1});
    std::vector<double> arcOwn(arcs.size()), arcNear;
    for (int k = 0; k < arcCount; ++k) {
        arcOwn[static_cast<size_t>(k)] = 10.0 * std::fmax(1e-7, arcAt(k).precision);
        largest = std::fmax(largest, arcOwn[static_cast<size_t>(k)]);
    }
    arcNear = arcOwn;
    const auto ownOf = [&](int p) { return p < count ? own[static_cast<size_t>(p)] : arcOwn[static_cast<size_t>(p - count)]; };
    const auto nearOf = [&](int p) -> double& { return p < count ? near[static_cast<size_t>(p)] : arcNear[static_cast<size_t>(p - count)]; };
    const auto boxesApart = [&](int p, int q, double by) {
        const PieceBox& a = boxes[static_cast<size_t>(p)];
        const PieceBox& b = boxes[static_cast<size_t>(q)];
        return a.x0 > b.x1 + by || b.x0 > a.x1 + by || a.y0 > b.y1 + by || b.y0 > a.y1 + by;
    };
    // Every pair of pieces with an arc among them whose boxes come within `by` along the first
    // axis, once each (the lower number first), swept as the segments are.
    std::vector<int> piecesByLow(boxes.size());
    for (size_t p = 0; p < boxes.size(); ++p) piecesByLow[p] = static_cast<int>(p);
    std::sort(piecesByLow.begin(), piecesByLow.end(), [&](int x, int y) { return boxes[static_cast<size_t>(x)].x0 < boxes[static_cast<size_t>(y)].x0; });
    // From a segment only the arcs after it are visited: where they sit in that order.
    std::vector<size_t> arcPlaces;
    for (size_t p = 0; p < piecesByLow.size(); ++p)
        if (piecesByLow[p] >= count) arcPlaces.push_back(p);
    const auto forArcPairs = [&](double by, const auto& f) {
        if (arcCount == 0) return;
        for (size_t p = 0; p < piecesByLow.size(); ++p) {
            const int i = piecesByLow[p];
            const double reach = boxes[static_cast<size_t>(i)].x1 + by;
            if (i >= count) {
                for (size_t q = p + 1; q < piecesByLow.size() && boxes[static_cast<size_t>(piecesByLow[q])].x0 <= reach; ++q)
                    f(std::min(i, piecesByLow[q]), std::max(i, piecesByLow[q]));
                continue;
            }
            for (auto q = std::upper_bound(arcPlaces.begin(), arcPlaces.end(), p);
                 q != arcPlaces.end() && boxes[static_cast<size_t>(piecesByLow[*q])].x0 <= reach; ++q)
                f(i, piecesByLow[*q]);
        }
    };
    forArcPairs(2.0 * largest, [&](int i, int j) {
        const double oi = ownOf(i), oj = ownOf(j);
        if (boxesApart(i, j, oi + oj)) return;
        nearOf(i) = std::fmax(nearOf(i), oj);
        nearOf(j) = std::fmax(nearOf(j), oi);
    });
    double nearest = 0.0;
    for (double d : near) nearest = std::fmax(nearest, d);
    for (double d : arcNear) nearest = std::fmax(nearest, d);
    // Elliptical and B-curve edges, numbered after the arcs.
    std::vector<PlaneCurve> curves;
    CollectPlaneCurves(sheet, origin, e1, e2, n, curves);
    for (int i = 0; i < projected.GetCount(); ++i) CollectPlaneCurves(QVBody(projected[i]), origin, e1, e2, n, curves);
    const int curveBase = count + arcCount;
    // The ends of every piece, ordered along the frame's first axis, with the piece they end.
    std::vector<PieceEnd> ends;
    for (int i = 0; i < count; ++i) {
        ends.push_back({at(i).ax, at(i).ay, i});
        ends.push_back({at(i).bx, at(i).by, i});
    }
    for (int k = 0; k < arcCount; ++k) {
        const PlaneArc& a = arcAt(k);
        if (a.full) continue;
        for (const double angle : {a.start, a.start + a.sweep})
            ends.push_back({a.cx + a.radius * std::cos(angle), a.cy + a.radius * std::sin(angle), count + k});
    }
    for (size_t c = 0; c < curves.size(); ++c) {
        if (curves[c].closed) continue;
        ends.push_back({curves[c].sx, curves[c].sy, curveBase + static_cast<int>(c)});
        ends.push_back({curves[c].ex, curves[c].ey, curveBase + static_cast<int>(c)});
    }
    std::sort(ends.begin(), ends.end(), [](const PieceEnd& a, const PieceEnd& b) { return a.x < b.x; });
    // Whether a piece that `other` does not rule out ends within `by` of the point.
    const auto endsNear = [&](double x, double y, double by, const std::function<bool(int)>& other) {
        auto it = std::lower_bound(ends.begin(), ends.end(), x - by, [](const PieceEnd& e, double v) { return e.x < v; });
        for (; it != ends.end() && it->x <= x + by; ++it)
            if (std::fabs(it->y - y) <= by && std::hypot(it->x - x, it->y - y) <= by && other(it->piece)) return true;
        return false;
    };
    // Runs: segments nearly along one line and within `near` of each other may overlap.
    std::vector<int> parent(segments.size());
    for (int i = 0; i < count; ++i) parent[static_cast<size_t>(i)] = i;
    forPairs(nearest, [&](int i, int j) {
        const PlaneSegment& a = at(i);
        const PlaneSegment& b = at(j);
        const double close = std::fmax(near[static_cast<size_t>(i)], near[static_cast<size_t>(j)]);
        if (apart(a, b, close) || std::fabs(Cross2(a.dx, a.dy, b.dx, b.dy)) >= 1e-2) return;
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
    // In each run, the most segments that overlap one another by less than the run's distance along
    // the run's first segment: those share no edge of the sheet.
    std::vector<std::vector<int>> runs(segments.size());
    for (int i = 0; i < count; ++i) runs[static_cast<size_t>(FindRoot(parent, i))].push_back(i);
    std::vector<char> chosen(segments.size(), 0);
    // A chosen segment that continues the run's stretch before it, where nothing else ends, may
    // become one edge with it: the imprint joins edges in a row on one line where their vertex
    // bounds nothing else. Each run is at least one edge.
    std::vector<char> joined(segments.size(), 0);
    std::vector<int> runOfChosen;
    // A run whose segments all lie on the line of its first one, closer to it than any imprint
    // tells points apart, covers stretches of that line: per root, 1 for such a run, and the run's
    // distance.
    std::vector<char> straightRun(segments.size(), 0);
    std::vector<double> runClose(segments.size(), 0.0);
    for (const std::vector<int>& run : runs) {
        if (run.empty()) continue;
        const PlaneSegment& r = at(run[0]);
        const int root = FindRoot(parent, run[0]);
        double close = 0.0;
        std::vector<std::pair<double, double>> spans;  // (high, low) along the run
        std::vector<std::pair<double, double>> lowEnds;
        for (int i : run) {
            const PlaneSegment& s = at(i);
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
            if (at(run[k]).length <= 4.0 * close) continue;
            if (spans[k].second < reached - close) continue;
            chosen[static_cast<size_t>(run[k])] = 1;
            reached = spans[k].first;
            any = true;
            bool continues = false;
            for (size_t m = 0; m < run.size() && !continues; ++m)
                continues = m != k && spans[m].second < spans[k].second - 2.0 * close && spans[m].first >= spans[k].second - 2.0 * close;
            if (continues && !endsNear(lowEnds[k].first, lowEnds[k].second, kSurelyOnePoint,
                                       [&](int piece) { return piece >= count || FindRoot(parent, piece) != root; }))
                joined[static_cast<size_t>(run[k])] = 1;
        }
        if (any) runOfChosen.push_back(root);
        runClose[static_cast<size_t>(root)] = close;
        straightRun[static_cast<size_t>(root)] = std::all_of(run.begin(), run.end(), [&](int i) {
            return std::fabs(Cross2(r.dx, r.dy, at(i).ax - r.ax, at(i).ay - r.ay)) <= kSurelyOnePoint &&
                   std::fabs(Cross2(r.dx, r.dy, at(i).bx - r.ax, at(i).by - r.ay)) <= kSurelyOnePoint;
        });
    }
    // Arc runs: arcs on one circle, their centres and radii within `near` of each other.
    std::vector<int> arcParent(arcs.size());
    for (int k = 0; k < arcCount; ++k) arcParent[static_cast<size_t>(k)] = k;
    forArcPairs(nearest, [&](int i, int j) {
        if (i < count) return;
        const PlaneArc& a = arcAt(i - count);
        const PlaneArc& b = arcAt(j - count);
        const double close = std::fmax(nearOf(i), nearOf(j));
        if (std::hypot(a.cx - b.cx, a.cy - b.cy) + std::fabs(a.radius - b.radius) > close) return;
        arcParent[static_cast<size_t>(FindRoot(arcParent, j - count))] = FindRoot(arcParent, i - count);
    });
    const auto sameRun = [&](int i, int j) { return i >= count && FindRoot(arcParent, i - count) == FindRoot(arcParent, j - count); };
    // The middle of a piece, and whether a point lies within `by` of one of its ends.
    const auto middleOf = [&](int p, double& x, double& y) {
        if (p < count) {
            x = 0.5 * (at(p).ax + at(p).bx);
            y = 0.5 * (at(p).ay + at(p).by);
            return;
        }
        const PlaneArc& a = arcAt(p - count);
        x = a.cx + a.radius * std::cos(a.start + 0.5 * a.sweep);
        y = a.cy + a.radius * std::sin(a.start + 0.5 * a.sweep);
    };
    const auto nearAnEnd = [&](int p, double x, double y, double by) {
        if (p < count) return std::hypot(x - at(p).ax, y - at(p).ay) <= by || std::hypot(x - at(p).bx, y - at(p).by) <= by;
        const PlaneArc& a = arcAt(p - count);
        if (a.full) return false;
        for (const double angle : {a.start, a.start + a.sweep})
            if (std::hypot(x - a.cx - a.radius * std::cos(angle), y - a.cy - a.radius * std::sin(angle)) <= by) return true;
        return false;
    };
    const auto meet = [&](int i, int j, double margin) {
        if (i < count) return MeetLineCircle(at(i).ax, at(i).ay, at(i).dx, at(i).dy, arcAt(j - count), margin);
        return MeetCircles(arcAt(i - count), arcAt(j - count), margin);
    };
    // An arc that comes as close as the tolerances to a segment or to an arc of another circle
    // without crossing it at a clear angle may share an edge of the sheet with it and is not
    // counted; unless the two only meet end to end where they touch, running on to either side.
    std::vector<char> arcShares(arcs.size(), 0);
    // Where along each such arc the other piece comes that close, at a point.
    std::vector<std::vector<double>> arcTouches(arcs.size());
    forArcPairs(2.0 * nearest, [&](int i, int j) {
        if (sameRun(i, j)) return;
        const double margin = 2.0 * std::fmax(nearOf(i), nearOf(j));
        if (boxesApart(i, j, margin)) return;
        const CurveMeeting m = meet(i, j, margin);
        if (!m.tangent) return;
        // A segment that keeps farther than the margin from the whole circle shares nothing with it.
        if (i < count) {
            const PlaneSegment& g = at(i);
            const PlaneArc& c = arcAt(j - count);
            const double least = SegmentDistance(g, c.cx, c.cy);
            const double most = std::fmax(std::hypot(g.ax - c.cx, g.ay - c.cy), std::hypot(g.bx - c.cx, g.by - c.cy));
            if (least > c.radius + margin || most < c.radius - margin) return;
        }
        if (nearAnEnd(i, m.tx, m.ty, margin) && nearAnEnd(j, m.tx, m.ty, margin)) {
            const PlaneArc& a = arcAt(j - count);
            const double tx = -(m.ty - a.cy), ty = m.tx - a.cx;
            double ix = 0, iy = 0, jx = 0, jy = 0;
            middleOf(i, ix, iy);
            middleOf(j, jx, jy);
            if (((ix - m.tx) * tx + (iy - m.ty) * ty) * ((jx - m.tx) * tx + (jy - m.ty) * ty) < 0.0) return;
        }
        // Where the two come closest: a segment crossing the circle twice at a small angle is well
        // apart from it there, and runs that close to it only round the crossings.
        const bool touching = i >= count || SegmentDistance(at(i), m.tx, m.ty) <= 2.0 * margin;
        for (const int p : {i, j}) {
            if (p < count) continue;
            const PlaneArc& a = arcAt(p - count);
            arcShares[static_cast<size_t>(p - count)] = 1;
            if (touching) arcTouches[static_cast<size_t>(p - count)].push_back(AlongArc(a, std::atan2(m.ty - a.cy, m.tx - a.cx)));
        }
    });
    // In each arc run, arcs that overlap one another round the circle by less than the run's
    // distance; each must hold points well away from its ends and leave its chord by more than the
    // tolerances (a flatter arc may merge with a straight edge).
    std::vector<std::vector<int>> arcRuns(arcs.size());
    for (int k = 0; k < arcCount; ++k) arcRuns[static_cast<size_t>(FindRoot(arcParent, k))].push_back(k);
    std::vector<char> arcChosen(arcs.size(), 0), arcJoined(arcs.size(), 0);
    for (const std::vector<int>& run : arcRuns) {
        if (run.empty()) continue;
        double close = 0.0;
        for (int k : run) close = std::fmax(close, arcNear[static_cast<size_t>(k)]);
        std::vector<int> order;
        for (int k : run)
            if (!arcShares[static_cast<size_t>(k)] && arcAt(k).length > 4.0 * close && arcAt(k).sagitta > 4.0 * close) order.push_back(k);
        std::sort(order.begin(), order.end(), [&](int x, int y) { return arcAt(x).start + arcAt(x).sweep < arcAt(y).start + arcAt(y).sweep; });
        const double slack = close / arcAt(run[0]).radius;
        const int root = FindRoot(arcParent, run[0]);
        double reached = -1e300, first = 0.0;
        bool any = false;
        for (int k : order) {
            const double from = arcAt(k).start, to = from + arcAt(k).sweep;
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
            const PlaneArc& a = arcAt(k);
            bool continues = false;
            for (size_t m = 0; m < run.size() && !continues; ++m) {
                const int o = run[m];
                if (o == k) continue;
                for (const double shift : {0.0, -kTwoPi}) {
                    const double from = arcAt(o).start + shift, to = from + arcAt(o).sweep;
                    if (from < a.start - 2.0 * slack && to >= a.start - 2.0 * slack) continues = true;
                }
            }
            if (continues && !endsNear(a.cx + a.radius * std::cos(a.start), a.cy + a.radius * std::sin(a.start), kSurelyOnePoint,
                                       [&](int piece) { return piece < count || piece >= curveBase || FindRoot(arcParent, piece - count) != root; }))
                arcJoined[static_cast<size_t>(k)] = 1;
        }
    }
    // Each chosen segment is at least one edge, and one more for every point well inside it where a
    // segment crosses it well inside that segment too, or ends on it: a segment leaving the chosen
    // one at a clear angle from an end that lies on it (closer than any imprint tells points apart)
    // is a sheet edge whose vertex there lies inside the edge along the chosen one, which must be
    // split at it. The ending segment must be long enough to stay an edge. On a straight run the
    // points are gathered from all its segments, as distances along the run's first one, with the
    // distance within which they may become one vertex.
    std::vector<std::vector<double>> cuts(segments.size());
    std::vector<double> spacing = near;
    std::vector<std::vector<std::pair<double, double>>> runPoints(segments.size());
    const auto alongRun = [&](int i, double along) {
        const PlaneSegment& r = at(runs[static_cast<size_t>(FindRoot(parent, i))][0]);
        const PlaneSegment& s = at(i);
        return (s.ax + along * s.dx - r.ax) * r.dx + (s.ay + along * s.dy - r.ay) * r.dy;
    };
    // Where c crosses s or ends on it, as a distance along s, when c crosses well inside itself at
    // a clear angle or ends on s's line and is long; false otherwise.
    const auto meetsAt = [&](const PlaneSegment& s, const PlaneSegment& c, double both, double& along) {
        double onS = 0, onC = 0;
        if (!CrossingParameters(s, c, onS, onC)) {
            // Also at a small angle where the two surely cross.
            if (!SurelyCross(s, c, 2.0 * both)) return false;
            const double denominator = Cross2(s.dx, s.dy, c.dx, c.dy), qx = c.ax - s.ax, qy = c.ay - s.ay;
            onS = Cross2(qx, qy, c.dx, c.dy) / denominator;
            onC = Cross2(qx, qy, s.dx, s.dy) / denominator;
        }
        if (onC > 2.0 * both && onC < c.length - 2.0 * both) {
            along = onS;
            return true;
        }
        if (!(c.length > 4.0 * both)) return false;
        for (const auto& [x, y] : {std::pair<double, double>(c.ax, c.ay), std::pair<double, double>(c.bx, c.by)}) {
            if (std::fabs(Cross2(s.dx, s.dy, x - s.ax, y - s.ay)) > kSurelyOnePoint) continue;
            along = (x - s.ax) * s.dx + (y - s.ay) * s.dy;
            return true;
        }
        return false;
    };
    forPairs(kSurelyOnePoint, [&](int i, int j) {
        if (apart(at(i), at(j), kSurelyOnePoint)) return;
        const int ri = FindRoot(parent, i), rj = FindRoot(parent, j);
        const double both = std::fmax(near[static_cast<size_t>(i)], near[static_cast<size_t>(j)]);
        for (const auto& [s, c, root] : {std::tuple<int, int, int>(i, j, ri), std::tuple<int, int, int>(j, i, rj)}) {
            const bool onRun = straightRun[static_cast<size_t>(root)] && ri != rj;
            if (!chosen[static_cast<size_t>(s)] && !onRun) continue;
            double along = 0;
            if (!meetsAt(at(s), at(c), both, along)) continue;
            if (chosen[static_cast<size_t>(s)] && along > 2.0 * both && along < at(s).length - 2.0 * both) {
                cuts[static_cast<size_t>(s)].push_back(along);
                spacing[static_cast<size_t>(s)] = std::fmax(spacing[static_cast<size_t>(s)], both);
            }
            if (onRun && along >= 0.0 && along <= at(s).length)
                runPoints[static_cast<size_t>(root)].emplace_back(alongRun(s, along), both);
        }
    });
    // Crossings of arcs with segments and with arcs of other circles, at a clear angle and well
    // inside both.
    std::vector<std::vector<double>> arcCuts(arcs.size());
    std::vector<double> arcSpacing = arcNear;
    const auto isChosen = [&](int p) { return p < count ? chosen[static_cast<size_t>(p)] != 0 : arcChosen[static_cast<size_t>(p - count)] != 0; };
    const auto wellInside = [&](int p, double x, double y, double margin, double& along) {
        if (p < count) {
            along = (x - at(p).ax) * at(p).dx + (y - at(p).ay) * at(p).dy;
            return along > margin && along < at(p).length - margin;
        }
        const PlaneArc& a = arcAt(p - count);
        along = AlongArc(a, std::atan2(y - a.cy, x - a.cx));
        return a.full || (along > margin && along < a.length - margin);
    };
    forArcPairs(0.0, [&](int i, int j) {
        if ((!isChosen(i) && !isChosen(j)) || sameRun(i, j) || boxesApart(i, j, 0.0)) return;
        const double both = std::fmax(nearOf(i), nearOf(j));
        const CurveMeeting m = meet(i, j, 2.0 * both);
        for (int k = 0; k < m.points; ++k) {
            double onI = 0, onJ = 0;
            if (!wellInside(i, m.px[k], m.py[k], 2.0 * both, onI) || !wellInside(j, m.px[k], m.py[k], 2.0 * both, onJ)) continue;
            for (const auto& [p, on] : {std::pair<int, double>(i, onI), std::pair<int, double>(j, onJ)}) {
                if (p < count) {
                    cuts[static_cast<size_t>(p)].push_back(on);
                    spacing[static_cast<size_t>(p)] = std::fmax(spacing[static_cast<size_t>(p)], both);
                } else {
                    arcCuts[static_cast<size_t>(p - count)].push_back(on);
                    arcSpacing[static_cast<size_t>(p - count)] = std::fmax(arcSpacing[static_cast<size_t>(p - count)], both);
                }
            }
        }
    });
    // Segments crossing an elliptical or a circular edge, also at a shallow angle (chords of an
    // outline traced beside an exact one cross its curve at every chord): a crossing is sure where
    // the segment lies well outside the ellipse on one side of it and well inside on the other,
    // within the segment, and the point lies within the edge's arc, whose ends lie away from the
    // segment. Distances to the ellipse are bounded below by the smaller radius times the distance
    // from the unit circle in the ellipse's own coordinates.
    struct Conic {
        double cx, cy;        // centre, in the plane's coordinates
        double u1x, u1y, u2x, u2y;  // unit axes
        double r1, r2;
        double sx, sy, ex, ey, mx, my;  // start, end and middle
        double x0, x1, y0, y1;
        double precision;
        bool closed;
        int arc;  // the arc's number, -1 for an ellipse
    };
    std::vector<Conic> conics;
    for (const PlaneCurve& curve : curves) {
        if (curve.kind != MIL_CURVE_ELLIPSE || !(curve.r1 > 0.0) || !(curve.r2 > 0.0)) continue;
        const QVVector a1 = curve.axis1, a2 = curve.axis2;
        if (std::fabs(Dot(a1, n)) > 1e-9 || std::fabs(Dot(a2, n)) > 1e-9) continue;
        const QVVector c3 = Diff(curve.centre, origin);
        conics.push_back({Dot(c3, e1), Dot(c3, e2), Dot(a1, e1), Dot(a1, e2), Dot(a2, e1), Dot(a2, e2), curve.r1, curve.r2,
                          curve.sx, curve.sy, curve.ex, curve.ey, curve.mx, curve.my, curve.x0, curve.x1, curve.y0, curve.y1,
                          curve.precision, curve.closed, -1});
    }
    // A chosen arc has no segment beside it that does not cross it at a clear angle, and those
    // crossings split it and the segments already: only the arcs left out are tried.
    for (int k = 0; k < arcCount; ++k) {
        if (arcChosen[static_cast<size_t>(k)]) continue;
        const PlaneArc& a = arcAt(k);
        const double middle = a.start + 0.5 * a.sweep, end = a.start + a.sweep;
        conics.push_back({a.cx, a.cy, 1.0, 0.0, 0.0, 1.0, a.radius, a.radius, a.cx + a.radius * std::cos(a.start),
                          a.cy + a.radius * std::sin(a.start), a.cx + a.radius * std::cos(end), a.cy + a.radius * std::sin(end),
                          a.cx + a.radius * std::cos(middle), a.cy + a.radius * std::sin(middle), a.x0, a.x1, a.y0, a.y1,
                          a.precision, a.full, k});
    }
    for (const Conic& curve : conics) {
        const double cx = curve.cx, cy = curve.cy;
        const auto toUnit = [&](double x, double y, double& u, double& v) {
            u = ((x - cx) * curve.u1x + (y - cy) * curve.u1y) / curve.r1;
            v = ((x - cx) * curve.u2x + (y - cy) * curve.u2y) / curve.r2;
        };
        // The edge's arc in the ellipse's own angles.
        double su = 0, sv = 0, eu = 0, ev = 0, mu = 0, mv = 0;
        toUnit(curve.sx, curve.sy, su, sv);
        toUnit(curve.ex, curve.ey, eu, ev);
        toUnit(curve.mx, curve.my, mu, mv);
        const double from = std::atan2(sv, su), to = Turn(std::atan2(ev, eu) - from), middle = Turn(std::atan2(mv, mu) - from);
        const double arcStart = middle < to ? from : from + to, arcSweep = curve.closed ? kTwoPi : (middle < to ? to : kTwoPi - to);
        const double least = std::fmin(curve.r1, curve.r2);
        const double own = 10.0 * std::fmax(1e-7, curve.precision);
        for (int i = 0; i < count; ++i) {
            const PlaneSegment& seg = at(i);
            if (std::fmax(seg.ax, seg.bx) < curve.x0 || std::fmin(seg.ax, seg.bx) > curve.x1 || std::fmax(seg.ay, seg.by) < curve.y0 ||
                std::fmin(seg.ay, seg.by) > curve.y1)
                continue;
            const double both = std::fmax(near[static_cast<size_t>(i)], own);
            if (!curve.closed && (SegmentDistance(seg, curve.sx, curve.sy) <= 4.0 * both || SegmentDistance(seg, curve.ex, curve.ey) <= 4.0 * both))
                continue;
            double u0 = 0, v0 = 0, uL = 0, vL = 0;
            toUnit(seg.ax, seg.ay, u0, v0);
            toUnit(seg.bx, seg.by, uL, vL);
            const double du = (uL - u0) / seg.length, dv = (vL - v0) / seg.length;
            const double qa = du * du + dv * dv, qb = 2.0 * (u0 * du + v0 * dv), qc = u0 * u0 + v0 * v0 - 1.0;
            const double disc = qb * qb - 4.0 * qa * qc;
            if (!(qa > 0.0) || !(disc > 0.0)) continue;
            const double root = std::sqrt(disc);
            const double t1 = (-qb - root) / (2.0 * qa), t2 = (-qb + root) / (2.0 * qa);
            // How far outside (positive) or inside the ellipse the segment's point lies, at least.
            const auto side = [&](double t) { return least * (std::hypot(u0 + t * du, v0 + t * dv) - 1.0); };
            const double far = 2.0 * both;
            std::vector<double> sure;
            const bool in1 = t1 > 0.0 && t1 < seg.length, in2 = t2 > 0.0 && t2 < seg.length;
            if (in1 && in2) {
                if (side(0.0) > far && side(seg.length) > far && side(0.5 * (t1 + t2)) < -far) sure = {t1, t2};
            } else if (in1 || in2) {
                const double s0 = side(0.0), sL = side(seg.length);
                if ((s0 > far && sL < -far) || (s0 < -far && sL > far)) sure = {in1 ? t1 : t2};
            }
            for (const double t : sure) {
                double u = u0 + t * du, v = v0 + t * dv;
                if (!curve.closed && Turn(std::atan2(v, u) - arcStart) > arcSweep) continue;
                if (!(t > 2.0 * both && t < seg.length - 2.0 * both)) continue;
                cuts[static_cast<size_t>(i)].push_back(t);
                spacing[static_cast<size_t>(i)] = std::fmax(spacing[static_cast<size_t>(i)], both);
                // The crossing splits an arc as well, well inside it.
                if (curve.arc < 0) continue;
                const PlaneArc& a = arcAt(curve.arc);
                const double along = AlongArc(a, std::atan2(v, u));
                if (!a.full && !(along > 2.0 * both && along < a.length - 2.0 * both)) continue;
                arcCuts[static_cast<size_t>(curve.arc)].push_back(along);
                arcSpacing[static_cast<size_t>(curve.arc)] = std::fmax(arcSpacing[static_cast<size_t>(curve.arc)], both);
            }
        }
    }
    int total = 0;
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
    // A straight run is at least one edge for each stretch its long segments cover (those closer
    // than the run's distance taken as one), and one more for every point well inside a stretch
    // where something crosses it or ends on it, the points farther apart than twice their
    // distances: whichever of its segments the imprint keeps or joins, an edge of the sheet runs
    // along the line through each such point. A gap narrower than the distance holds one point at
    // most, so that the count stays below the stretches' edges where the gap is real.
    for (const int root : runOfChosen) {
        if (!straightRun[static_cast<size_t>(root)]) continue;
        const std::vector<int>& run = runs[static_cast<size_t>(root)];
        const double close = runClose[static_cast<size_t>(root)];
        std::vector<std::pair<double, double>>& points = runPoints[static_cast<size_t>(root)];
        std::vector<std::pair<double, double>> spans;  // (low, high) along the run
        for (int i : run) {
            if (at(i).length <= 4.0 * close) continue;
            const double ta = alongRun(i, 0.0), tb = alongRun(i, at(i).length);
            spans.emplace_back(std::fmin(ta, tb), std::fmax(ta, tb));
            if (chosen[static_cast<size_t>(i)])
                for (const double t : cuts[static_cast<size_t>(i)]) points.emplace_back(alongRun(i, t), spacing[static_cast<size_t>(i)]);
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
        runTotal[static_cast<size_t>(root)] = std::max(runTotal[static_cast<size_t>(root)], edges);
    }
    for (const int root : runOfChosen) total += std::max(1, runTotal[static_cast<size_t>(root)]);
    // An arc is split like a segment; a closed circle is as many edges as the distinct points where
    // it is crossed, and one when nothing crosses it.
    std::vector<int> arcRunTotal(arcs.size(), -1);
    for (int k = 0; k < arcCount; ++k) {
        if (!arcChosen[static_cast<size_t>(k)]) continue;
        std::vector<double>& along = arcCuts[static_cast<size_t>(k)];
        std::sort(along.begin(), along.end());
        const double gap = 2.0 * arcSpacing[static_cast<size_t>(k)];
        if (!arcAt(k).full) {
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
        if (points > 1 && along.front() + arcAt(k).length - last <= gap) --points;
        total += std::max(1, points);
    }
    for (const int sum : arcRunTotal)
        if (sum >= 0) total += std::max(1, sum);
    // The arcs left out above (one that may share an edge with a piece beside it, or is too short
    // or too flat to be sure of) still give the sheet an edge for every stretch between the points
    // where they are surely split that holds, well inside it, a point of the arc farther than `by`
    // from every other piece, and no place where a piece beside the arc comes as close as the
    // tolerances: the sheet edge through that point lies along the arc and along nothing else, and
    // a split point lies between two such stretches. The arc's first stretch may be joined with an
    // arc on the same circle continuing it where nothing else ends, and is then left out.
    const double by = 2.0 * nearest;
    for (int k = 0; k < arcCount; ++k) {
        if (arcChosen[static_cast<size_t>(k)]) continue;
        const PlaneArc& a = arcAt(k);
        const int self = count + k;
        std::vector<int> beside;
        for (int p = 0; p < static_cast<int>(boxes.size()); ++p)
            if (p != self && !boxesApart(p, self, by)) beside.push_back(p);
        const auto clear = [&](double along) {
            const double angle = a.start + along / a.radius;
            const double x = a.cx + a.radius * std::cos(angle), y = a.cy + a.radius * std::sin(angle);
            for (const int p : beside) {
                const PieceBox& b = boxes[static_cast<size_t>(p)];
                if (b.x0 > x + by || b.x1 < x - by || b.y0 > y + by || b.y1 < y - by) continue;
                if (p < count ? SegmentDistance(at(p), x, y) <= by : ArcDistance(arcAt(p - count), x, y) <= by) return false;
            }
            for (const PlaneCurve& c : curves)
                if (!(c.x0 > x + by || c.x1 < x - by || c.y0 > y + by || c.y1 < y - by)) return false;
            return true;
        };
        std::vector<double> along = arcCuts[static_cast<size_t>(k)];
        std::sort(along.begin(), along.end());
        const double gap = 2.0 * std::fmax(arcSpacing[static_cast<size_t>(k)], by);
        // The split points, farther apart than the gap; round a closed circle the first is also the
        // end of the last stretch.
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
        bool joinable = false;
        if (!a.full) {
            const int root = FindRoot(arcParent, k);
            const double slack = arcNear[static_cast<size_t>(k)] / a.radius;
            for (int o = 0; o < arcCount && !joinable; ++o) {
                if (o == k || FindRoot(arcParent, o) != root) continue;
                for (const double shift : {0.0, -kTwoPi}) {
                    const double from = arcAt(o).start + shift, to = from + arcAt(o).sweep;
                    if (from < a.start - 2.0 * slack && to >= a.start - 2.0 * slack) joinable = true;
                }
            }
            joinable = joinable && !endsNear(a.cx + a.radius * std::cos(a.start), a.cy + a.radius * std::sin(a.start), kSurelyOnePoint,
                                             [&](int piece) { return piece < count || piece >= curveBase || FindRoot(arcParent, piece - count) != root; });
        }
        for (size_t q = 0; q < stretches.size(); ++q) {
            const auto [from, to] = stretches[q];
            if (q == 0 && joinable) continue;
            if (!(to - from > 2.0 * gap)) continue;
            bool touched = false;
            for (const double t : arcTouches[static_cast<size_t>(k)])
                for (const double shift : {0.0, a.length, -a.length})
                    if (t + shift > from - gap && t + shift < to + gap) touched = true;
            if (!touched && clear(0.5 * (from + to) - (a.full && 0.5 * (from + to) > a.length ? a.length : 0.0))) ++total;
        }
    }
    total += CountCurvePieces(curves, segments, arcs, 2.0 * nearest);
    return total;
}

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

namespace {

// 1 when some of the projection surely lies outside all the projections before it, and so outside
// the silhouette they make up: the silhouette step cannot then find it hidden. The starts and
// middles of its edges are tried, first for one away from the boxes of the earlier projections,
// then for one outside the faces of those whose boxes hold it and farther than `margin` from their
// edges.
int IsSurelyShown(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier, double margin) {
    if (earlier.GetCount() == 0) return 1;
    std::vector<QVPosition> points;
    const QVTagList edges = EdgesOf(QVBody(projection.m_projectedBody));
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVEdge edge(edges[e]);
        points.push_back(GetEdgeStartPos(edge));
        points.push_back(edge.GetMidPos());
    }
    std::vector<QVBox> boxes;
    for (int i = 0; i < earlier.GetCount(); ++i) {
        const QVPosition low = earlier[i]->m_projectedBox.low(), high = earlier[i]->m_projectedBox.high();
        boxes.emplace_back(QVPosition(low[0] - margin, low[1] - margin, low[2] - margin),
                           QVPosition(high[0] + margin, high[1] + margin, high[2] + margin));
    }
    std::vector<const QVPosition*> boxed;
    for (const QVPosition& p : points) {
        size_t i = 0;
        while (i < boxes.size() && !(boxes[i] >> p)) ++i;
        if (i == boxes.size()) return 1;
        boxed.push_back(&p);
    }
    for (const QVPosition* point : boxed) {
        const QVPosition& p = *point;
        int outside = 1;
        for (int i = 0; i < earlier.GetCount() && outside; ++i) {
            if (!(boxes[static_cast<size_t>(i)] >> p)) continue;
            const QVBody body(earlier[i]->m_projectedBody);
            const QVTagList faces = FacesOf(body);
            for (int f = 0; f < faces.num_entry() && outside; ++f)
                if (IsPointOnFace(QVFace(faces[f]), p, 0) != 0) outside = 0;
            const QVTagList otherEdges = EdgesOf(body);
            for (int e = 0; e < otherEdges.num_entry() && outside; ++e) {
                QVPosition q;
                if (!GetClosestPointOnEdge(QVEdge(otherEdges[e]), p, q, nullptr) || q.distance(p) <= margin) outside = 0;
            }
        }
        if (outside) return 1;
    }
    return 0;
}

// The largest precision of a sheet's edges and vertices: a boolean takes what lies within it of
// an edge or a vertex for a point of it.
double SheetPrecision(const QVBody& body) {
    double most = 0.0;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        double precision = 0.0;
        if (PK_EDGE_ask_precision(edges[e], &precision) == PK_ERROR_no_errors) most = std::fmax(most, precision);
        PK_VERTEX_t vertices[2] = {PK_ENTITY_null, PK_ENTITY_null};
        if (PK_EDGE_ask_vertices(edges[e], vertices) != PK_ERROR_no_errors) continue;
        for (const PK_VERTEX_t v : vertices)
            if (v != PK_ENTITY_null && PK_VERTEX_ask_precision(v, &precision) == PK_ERROR_no_errors)
                most = std::fmax(most, precision);
    }
    return most;
}

// An earlier projection as ShowsAlongEdges reads it: its faces, its edges with their boxes and the
// margin beyond which a point lies surely off it.
struct EarlierSheet {
    QVTagList faces;
    std::vector<std::pair<int, QVBox>> edges;
    double margin = 0.0;
    int read = 0;
};

// 1 when each of the projections can come before `later` in the projection order as the projection
// pass (QVFaceProjector::ProjectUntilSureToStop) sees it: of an earlier group, or of its group
// and no deeper than its depth and the order's tolerance.
int AllCanComeBefore(const AQVList<QVFaceProjection*>& projections, const QVFaceProjection& later) {
    const int group = later.m_edgeClass != 0 ? 0 : 1;
    for (int i = 0; i < projections.GetCount(); ++i) {
        const int g = projections[i]->m_edgeClass != 0 ? 0 : 1;
        if (g > group || (g == group && projections[i]->m_nearDepth > later.m_nearDepth + QV_RESABS)) return 0;
    }
    return 1;
}

// 1 when the point lies inside the projection by more than `margin` from its edges.
int IsWellInside(const QVBody& body, const QVPosition& p, double margin) {
    const QVTagList faces = FacesOf(body);
    int inside = 0;
    for (int f = 0; f < faces.num_entry() && !inside; ++f)
        if (IsPointOnFace(QVFace(faces[f]), p, 0) != 0) inside = 1;
    if (!inside) return 0;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(edges[e]), p, q, nullptr) || q.distance(p) <= margin) return 0;
    }
    return 1;
}

// 1 when the point lies outside the projected sheet and farther than `margin` from its edges.
int IsSurelyOutside(const QVFaceProjection& projection, const QVPosition& p, double margin) {
    const QVPosition low = projection.m_projectedBox.low(), high = projection.m_projectedBox.high();
    const QVBox box(QVPosition(low[0] - margin, low[1] - margin, low[2] - margin),
                    QVPosition(high[0] + margin, high[1] + margin, high[2] + margin));
    if (!(box >> p)) return 1;
    const QVBody body(projection.m_projectedBody);
    const QVTagList faces = FacesOf(body);
    for (int f = 0; f < faces.num_entry(); ++f)
        if (IsPointOnFace(QVFace(faces[f]), p, 0) != 0) return 0;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(edges[e]), p, q, nullptr) || q.distance(p) <= margin) return 0;
    }
    return 1;
}

// A point tried beside an earlier projection's edge: the edge's middle, the direction across the
// edge (of the length given), the side the point lies on (+1 or -1) and the distance off the edge;
// for a point found covered, how far it lies inside the projection covering it.
struct BesidePoint {
    QVPosition middle;
    QVVector across;
    double length = 0.0, side = 0.0, off = 0.0, depth = 0.0;
    QVPosition At(double d) const { return Moved(middle, across, side * d / length); }
};

// How far the point lies inside the projection: the distance to its nearest edge when the point
// lies on one of its faces, else 0.
double DepthInside(const QVFaceProjection& projection, const QVPosition& p) {
    const QVBody body(projection.m_projectedBody);
    const QVTagList faces = FacesOf(body);
    int on = 0;
    for (int f = 0; f < faces.num_entry() && !on; ++f)
        if (IsPointOnFace(QVFace(faces[f]), p, 0) != 0) on = 1;
    if (!on) return 0.0;
    double depth = 1e300;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(edges[e]), p, q, nullptr)) return 0.0;
        depth = std::fmin(depth, q.distance(p));
    }
    return depth;
}

// The nearest of the closer points ShowsThroughNarrowGap tries off an edge whose point lies `off`
// from it.
double NearestCloserPoint(double off, double margin) {
    double d = 0.5 * off;
    while (0.5 * d > 1.2 * margin) d *= 0.5;
    return d;
}

// 1 when the point lies well inside the projection (whose box, widened by the margin, is `box`) and
// surely outside every projection that can come before it (`holding` lists, made, those whose
// boxes may hold a point); `inside` tells whether it lies well inside the projection, and `depth`
// (when asked for) then how far inside the first projection found covering it (DepthInside).
int ShowsAt(const QVFaceProjection& projection, const QVBox& box, const QVPosition& p, double margin,
            const std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>& holding, int& inside,
            double* depth) {
    inside = (box >> p) && IsWellInside(QVBody(projection.m_projectedBody), p, margin);
    if (!inside) return 0;
    AQVList<QVFaceProjection*> others;
    holding(p, others);
    for (int k = 0; k < others.GetCount(); ++k)
        if (others[k] != &projection && !IsSurelyOutside(*others[k], p, margin)) {
            if (depth) *depth = DepthInside(*others[k], p);
            return 0;
        }
    return 1;
}

QVBox Grown(const QVBox& box, double by) {
    QVBox grown(box);
    grown.expand(by);
    return grown;
}

// 1 when a point just beside an edge of one of the `earlier` projections, on the side away from
// its faces, shows (ShowsAt): the projection then shows through a hole of an earlier one, or
// through a gap between earlier ones, even where its own edges all lie under them. The points lie
// ten margins off the edge, or a thousandth of its length when more. Those that lie well inside
// the projection but not outside the others go into `covered` where a gap narrower than that
// distance may lie between them and the edge.
int ShowsBesideEarlier(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier,
                       const QVUnitVector& normal, double margin,
                       const std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>& holding,
                       std::vector<BesidePoint>& covered) {
    const QVBox box = Grown(projection.m_projectedBox, margin);
    const QVVector n(normal[0], normal[1], normal[2]);
    for (int i = 0; i < earlier.GetCount(); ++i) {
        const QVTagList edges = EdgesOf(QVBody(earlier[i]->m_projectedBody));
        for (int e = 0; e < edges.num_entry(); ++e) {
            const QVEdge edge(edges[e]);
            const QVPosition mid = edge.GetMidPos();
            if (!(box >> mid)) continue;
            // Across the edge at its middle: square to the chord, which for a circular arc runs
            // along its tangent there; a closed edge's middle lies across from its start.
            const QVPosition start = GetEdgeStartPos(edge), end = edge.GetEndPos();
            QVVector across;
            if (start.distance(end) > 10.0 * margin) {
                const QVVector chord = Diff(end, start);
                across = QVVector(n[1] * chord[2] - n[2] * chord[1], n[2] * chord[0] - n[0] * chord[2],
                                  n[0] * chord[1] - n[1] * chord[0]);
            } else {
                across = Diff(mid, start);
            }
            const double length = Length(across);
            if (!(length > 0.0)) continue;
            const double off = std::fmax(10.0 * margin, 1e-3 * edge.GetLength());
            for (const double side : {1.0, -1.0}) {
                BesidePoint beside{mid, across, length, side, off};
                int inside = 0;
                if (ShowsAt(projection, box, beside.At(off), margin, holding, inside, &beside.depth)) return 1;
                // A projection covering the point this deep covers the closer points too.
                if (inside && off - NearestCloserPoint(off, margin) >= beside.depth + margin) covered.push_back(beside);
            }
        }
    }
    return 0;
}

// 1 when one of the points at a half, a quarter and so on of the distance off the edge of a point
// that ShowsBesideEarlier found covered, down to above one margin and a fifth, shows (ShowsAt):
// those find gaps narrower than that distance (outlines of neighbouring faces traced from a mesh
// may stop a few margins short of each other).
int ShowsThroughNarrowGap(const QVFaceProjection& projection, const std::vector<BesidePoint>& covered, double margin,
                          const std::function<void(const QVPosition&, AQVList<QVFaceProjection*>&)>& holding) {
    const QVBox box = Grown(projection.m_projectedBox, margin);
    for (const BesidePoint& b : covered)
        for (double d = 0.5 * b.off; d > 1.2 * margin; d *= 0.5) {
            // Within the depth and the margin of the point found covered, the projection covering
            // it covers this one as well.
            if (b.off - d < b.depth + margin) continue;
            int inside = 0;
            if (ShowsAt(projection, box, b.At(d), margin, holding, inside, nullptr)) return 1;
        }
    return 0;
}

// 1 when the segment from a to b meets the box.
int SegmentMeetsBox(const QVPosition& a, const QVPosition& b, const QVBox& box) {
    const QVPosition low = box.low(), high = box.high();
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        const double d = b[k] - a[k];
        if (std::fabs(d) < 1e-300) {
            if (a[k] < low[k] || a[k] > high[k]) return 0;
            continue;
        }
        double u = (low[k] - a[k]) / d, v = (high[k] - a[k]) / d;
        if (u > v) std::swap(u, v);
        t0 = std::fmax(t0, u);
        t1 = std::fmin(t1, v);
        if (t0 > t1) return 0;
    }
    return 1;
}

// The box grown by `by` on every side.
// 1 when the segments ab and cd (in one plane) come nowhere nearer each other than `margin`.
int SegmentsApart(const QVPosition& a, const QVPosition& b, const QVPosition& c, const QVPosition& d, double margin) {
    // The nearest points of two segments: solved on the lines, then clamped to the segments.
    const QVVector u = Diff(b, a), v = Diff(d, c), w = Diff(a, c);
    const double uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v), uw = Dot(u, w), vw = Dot(v, w);
    if (!(uu > 0.0) || !(vv > 0.0)) return 0;
    const double det = uu * vv - uv * uv;
    double s = det > 1e-12 * uu * vv ? (uv * vw - vv * uw) / det : 0.0;
    s = std::fmin(1.0, std::fmax(0.0, s));
    double t = (uv * s + vw) / vv;
    if (t < 0.0 || t > 1.0) {
        t = std::fmin(1.0, std::fmax(0.0, t));
        s = std::fmin(1.0, std::fmax(0.0, (uv * t - uw) / uu));
    }
    const QVVector gap(w[0] + s * u[0] - t * v[0], w[1] + s * u[1] - t * v[1], w[2] + s * u[2] - t * v[2]);
    // The nearest points found may miss the true ones by rounding; the margin is taken twice over.
    return Dot(gap, gap) > 4.0 * margin * margin ? 1 : 0;
}

// 1 when the segment from `from` (which the caller knows to lie outside the projection, farther
// than `margin` from its edges) to `to` meets the projected sheet nowhere: it comes near none of the sheet's edges (their boxes
// widened by `margin` for curves, the segments themselves for straight edges), so it never crosses
// the sheet's boundary and stays outside it all along.
int RayMissesSheet(const QVPosition& from, const QVPosition& to, const QVFaceProjection& projection, double margin) {
    if (!SegmentMeetsBox(from, to, Grown(projection.m_projectedBox, margin))) return 1;
    const QVTagList edges = EdgesOf(QVBody(projection.m_projectedBody));
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVEdge edge(edges[e]);
        if (!SegmentMeetsBox(from, to, Grown(GetEdgeBox(edge), margin))) continue;
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull() || GetCurveKind(curve) != MIL_CURVE_LINE ||
            !SegmentsApart(from, to, GetEdgeStartPos(edge), edge.GetEndPos(), margin))
            return 0;
    }
    return 1;
}

// 1 when a straight boundary edge of the projected sheet of `projection` will surely bound the
// outer region of the projection sheet with no model edge behind it, whatever the other
// projections (`others`, this one among them or not) and the imprints make of the rest: the
// visibility pass then gives a visible edge without a model edge (in either mode, as the edge lies
// on the silhouette), and the result is inexact.
//
// Such an edge e has one face of the sheet beside it, and its middle q lies outside every other
// projection, farther than `margin` from their edges; a ray from q, across e and away from the
// sheet's face, runs past the sheet made for the projections (`sheetBox`) meeting no other
// projection and coming near none of the sheet's other edges. The imprints only split the
// projection sheet along the imprinted outlines, so once the projection is imprinted a sheet edge
// x runs along e through q, and the two regions beside x are those beside q: the inner one lies
// within this projection and no other, the outer one within none, and as the ray joins it to the
// sheet's own boundary, it is the outer region (the only region whose box is the sheet's, as every
// projection lies well inside the sheet; so the visibility pass finds it and goes on). x thus lies
// on the silhouette, made of that region's inner loops (or, where no sheet can be made of them,
// the union of the kept projections, whose boundary near q is this projection's; the one case left
// open is the kernel refusing to unite this projection into that union). The inner region shows
// the projection's face or nothing (as the projection's first face holds the region's inner point
// or not); as the face is not flat and no other projection is of it, its group holds only regions
// showing that face, with this projection (or copies of it) alone, and the outer region belongs to
// no group, so the inner group (or nothing) is the upper face of x and the only place its model
// edge is looked for, among the edges of this projection within a few QV_RESABS of x's middle.
// That middle lies on the middle half of e (x holds e's middle and lies within e): e is not mapped
// to a model edge, nor is any edge whose box comes near that half, so x keeps no model edge. The
// projection itself is not dropped as hidden (q lies outside the others), and an analysis that
// stops as too complex before it is imprinted is answered as an inexact one is.
//
// Projections not made yet stand in the test as boxes that surely hold them widened by `margin`
// (`unmade`): q lies outside each box and the ray misses it, so that q lies surely outside the
// projection the box will hold and the ray misses that, whatever it turns out to be.
int HasUnmappedOutlineEdge(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& others,
                           const std::vector<QVBox>& unmade, const QVUnitVector& normal, const QVBox& sheetBox,
                           double margin) {
    if (projection.m_isFlat || projection.m_projectedBody == 0) return 0;
    const QVBody body(projection.m_projectedBody);
    const QVTagList edges = EdgesOf(body);
    const QVTagList faces = FacesOf(body);
    std::vector<QVBox> boxes;
    boxes.reserve(static_cast<size_t>(edges.num_entry()));
    AQVList<int> mapped;
    for (int e = 0; e < edges.num_entry(); ++e) {
        boxes.push_back(GetEdgeBox(QVEdge(edges[e])));
        int model = 0;
        if (projection.m_edgeMap.Lookup(edges[e], model)) mapped.Add(e);
    }
    // Twice the farthest the mapping of visible edges looks (16 QV_RESABS; it looks no farther
    // than QV_RESABS once e itself lies within that of the middle, as it does here). A reach
    // measured in hundreds of QV_RESABS would take every outline edge of a part a few millimetres
    // across for one near a mapped edge, and the analysis of such parts would never stop here.
    const double mappingReach = 32.0 * QV_RESABS;
    // Long enough to leave the sheet from any point of it.
    const double rayLength = 2.0 * sheetBox.low().distance(sheetBox.high()) + 1.0;
    for (int e = 0; e < edges.num_entry(); ++e) {
        if (mapped.Find(e)) continue;
        const QVEdge edge(edges[e]);
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull() || GetCurveKind(curve) != MIL_CURVE_LINE) continue;
        const QVCoEdge coedge = GetEdgeFirstCoEdge(edge);
        if (coedge.IsNull() || !GetPartnerCoEdge(coedge).IsNull()) continue;
        const QVPosition a = GetEdgeStartPos(edge), b = edge.GetEndPos();
        const QVVector along = Diff(b, a);
        const double length = std::sqrt(Dot(along, along));
        if (!(length > 4.0 * margin)) continue;
        const QVPosition q(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]));
        const QVPosition h0(0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1], 0.75 * a[2] + 0.25 * b[2]);
        const QVPosition h1(0.25 * a[0] + 0.75 * b[0], 0.25 * a[1] + 0.75 * b[1], 0.25 * a[2] + 0.75 * b[2]);
        QVBox half(h0, h0);
        half |= QVBox(h1, h1);
        int nearMapped = 0;
        for (int m = 0; m < mapped.GetCount() && !nearMapped; ++m)
            if (!BoxesApart(boxes[static_cast<size_t>(mapped[m])], half, mappingReach)) nearMapped = 1;
        if (nearMapped) continue;
        int clear = 1;
        for (int i = 0; i < others.GetCount() && clear; ++i)
            if (others[i] != &projection && !IsSurelyOutside(*others[i], q, margin)) clear = 0;
        for (size_t i = 0; i < unmade.size() && clear; ++i)
            if (unmade[i] >> q) clear = 0;
        if (!clear) continue;
        // Rays in a fan of directions round q, none along e: one that leaves the sheet's face and
        // meets nothing is wanted.
        const QVVector n = Vec(normal);
        const QVVector across(along[1] * n[2] - along[2] * n[1], along[2] * n[0] - along[0] * n[2],
                              along[0] * n[1] - along[1] * n[0]);
        const double acrossLength = std::sqrt(Dot(across, across));
        if (!(acrossLength > 0.0)) continue;
        constexpr int kRays = 16;
        for (int k = 0; k < kRays; ++k) {
            const double angle = 3.14159265358979323846 * (k + 0.5) / (0.5 * kRays);
            const double c = std::cos(angle) / length, sn = std::sin(angle) / acrossLength;
            const QVVector u(c * along[0] + sn * across[0], c * along[1] + sn * across[1], c * along[2] + sn * across[2]);
            const QVPosition far(q[0] + rayLength * u[0], q[1] + rayLength * u[1], q[2] + rayLength * u[2]);
            int open = 1;
            for (int o = 0; o < edges.num_entry() && open; ++o)
                if (o != e && SegmentMeetsBox(q, far, Grown(boxes[static_cast<size_t>(o)], margin))) open = 0;
            for (int i = 0; i < others.GetCount() && open; ++i)
                if (others[i] != &projection && !RayMissesSheet(q, far, *others[i], margin)) open = 0;
            for (size_t i = 0; i < unmade.size() && open; ++i)
                if (SegmentMeetsBox(q, far, unmade[i])) open = 0;
            if (!open) continue;
            // The ray meets the sheet's boundary only at q (its other edges it misses, e's line it
            // crosses once), so it lies outside the sheet's faces all along when it does at one
            // point: one twice the margin off e's line, and farther than the margin from the
            // other edges.
            const double off = 2.0 * margin / std::fabs(std::sin(angle));
            const QVPosition probe(q[0] + off * u[0], q[1] + off * u[1], q[2] + off * u[2]);
            for (int f = 0; f < faces.num_entry() && open; ++f)
                if (IsPointOnFace(QVFace(faces[f]), probe, 0) != 0) open = 0;
            if (open) return 1;
        }
    }
    return 0;
}

// 1 when some projection not in `dropped` has an edge that will surely lie on the silhouette with
// no model edge behind it (HasUnmappedOutlineEdge), against all the others not in `dropped`: those
// the silhouette step drops later are hidden ones and take nothing from the test.
int HasSurelyUnmappedOutline(const AQVList<QVFaceProjection*>& projections, const AQVList<QVFaceProjection*>& dropped,
                             const QVUnitVector& normal, const QVBox& sheetBox) {
    AQVList<QVFaceProjection*> made;
    std::unordered_map<int, int> perFace;
    for (int i = 0; i < projections.GetCount(); ++i) {
        if (dropped.Find(projections[i])) continue;
        made.Add(projections[i]);
        ++perFace[projections[i]->m_face];
    }
    // Far beyond the modeller's confusion distance, as in the projection pass.
    const double margin = 1e-5;
    for (int i = 0; i < made.GetCount(); ++i)
        if (perFace[made[i]->m_face] == 1 && HasUnmappedOutlineEdge(*made[i], made, {}, normal, sheetBox, margin))
            return 1;
    return 0;
}

}  // namespace

// 1 when a point spread along the edges of the projection lies outside every earlier projection
// and farther from their edges than a margin of ten times the precision of both sheets (and
// never less than 1e-6, far beyond the modeller's confusion distance): a boolean cannot take that
// point for one of the earlier projections, so the subtraction of the silhouette they make up
// leaves a piece of the projection around it, and the projection is not hidden. This settles
// what IsSurelyShown cannot where the projection's curved edges run along the polygon that traces
// the same circle on an earlier projection: between the polygon's corners the circle lies outside
// it by less than IsSurelyShown's margin, but by far more than the modeller's precision.
int ShowsAlongEdges(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier) {
    if (earlier.GetCount() == 0) return 1;
    const QVBody body(projection.m_projectedBody);
    const double own = SheetPrecision(body);
    std::vector<EarlierSheet> sheets(static_cast<size_t>(earlier.GetCount()));
    const auto readSheet = [&](int i) -> EarlierSheet& {
        EarlierSheet& sheet = sheets[static_cast<size_t>(i)];
        if (sheet.read) return sheet;
        sheet.read = 1;
        const QVBody other(earlier[i]->m_projectedBody);
        sheet.faces = FacesOf(other);
        const QVTagList edges = EdgesOf(other);
        for (int e = 0; e < edges.num_entry(); ++e) {
            PK_BOX_t box;
            if (PK_TOPOL_find_box(edges[e], &box) != PK_ERROR_no_errors) {
                // An edge without a box is tried at every point.
                box.coord[0] = box.coord[1] = box.coord[2] = -1e300;
                box.coord[3] = box.coord[4] = box.coord[5] = 1e300;
            }
            sheet.edges.emplace_back(edges[e], QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                                                     QVPosition(box.coord[3], box.coord[4], box.coord[5])));
        }
        sheet.margin = std::fmax(1e-6, 10.0 * (own + SheetPrecision(other)));
        return sheet;
    };
    const auto surelyOff = [&](int i, const QVPosition& p) {
        EarlierSheet& sheet = readSheet(i);
        if (!(Grown(earlier[i]->m_projectedBox, sheet.margin) >> p)) return true;
        for (int f = 0; f < sheet.faces.num_entry(); ++f)
            if (IsPointOnFace(QVFace(sheet.faces[f]), p, 0) != 0) return false;
        for (const auto& [edge, box] : sheet.edges) {
            if (!(Grown(box, sheet.margin) >> p)) continue;
            QVPosition q;
            if (!GetClosestPointOnEdge(QVEdge(edge), p, q, nullptr) || q.distance(p) <= sheet.margin) return false;
        }
        return true;
    };
    // Sixteen points on each edge, away from its ends (which the edges it meets share).
    constexpr int kPerEdge = 16;
    const QVTagList edges = EdgesOf(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        PK_CURVE_t curve = PK_ENTITY_null;
        PK_INTERVAL_t interval;
        if (PK_EDGE_ask_curve(edges[e], &curve) != PK_ERROR_no_errors || curve == PK_ENTITY_null ||
            PK_EDGE_find_interval(edges[e], &interval) != PK_ERROR_no_errors)
            continue;
        for (int k = 0; k < kPerEdge; ++k) {
            const double t = interval.value[0] + (k + 0.5) / kPerEdge * (interval.value[1] - interval.value[0]);
            PK_VECTOR_t at;
            if (PK_CURVE_eval(curve, t, 0, &at) != PK_ERROR_no_errors) continue;
            const QVPosition p(at.coord[0], at.coord[1], at.coord[2]);
            int off = 1;
            for (int i = 0; i < earlier.GetCount() && off; ++i) off = surelyOff(i, p) ? 1 : 0;
            if (off) return 1;
        }
    }
    return 0;
}


// ---- Records ------------------------------------------------------------------------------------

QVFaceProjection::QVFaceProjection(const QVFaceProjection& other)
    : m_face(other.m_face),
      m_projectedBox(other.m_projectedBox),
      m_faceBox(other.m_faceBox),
      m_nearDepth(other.m_nearDepth),
      m_farDepth(other.m_farDepth),
      m_isFlat(other.m_isFlat),
      m_edgeClass(other.m_edgeClass),
      m_normalClass(other.m_normalClass),
      m_method(other.m_method) {
    if (other.m_projectedBody == 0) return;
    const QVBody source(other.m_projectedBody);
    const QVBody copy = source.Copy();
    if (copy.IsNull()) return;
    m_projectedBody = copy.GetTag();
    const QVTagList copyEdges = EdgesOf(copy), sourceEdges = EdgesOf(source);
    // The mapped edges of the source with their middles, taken once for all the copy's edges.
    std::vector<std::pair<QVPosition, int>> mapped;
    for (int j = 0; j < sourceEdges.num_entry(); ++j) {
        int model = 0;
        if (other.m_edgeMap.Lookup(sourceEdges[j], model)) mapped.emplace_back(QVEdge(sourceEdges[j]).GetMidPos(), model);
    }
    for (int i = 0; i < copyEdges.num_entry() && !mapped.empty(); ++i) {
        const QVPosition mid = QVEdge(copyEdges[i]).GetMidPos();
        for (const auto& [sourceMid, model] : mapped) {
            if (!mid.is_pos_within_tol(sourceMid, 1e-8)) continue;
            m_edgeMap.SetAt(copyEdges[i], model);
            break;
        }
    }
}

QVFaceProjection::~QVFaceProjection() {
    if (m_projectedBody != 0) QVBody(m_projectedBody).DeleteBody();
    m_projectedBody = 0;
}

QVVisibilityInfo::~QVVisibilityInfo() { Destroy(); }

void QVVisibilityInfo::Destroy() {
    if (m_projectionSheet != 0) QVBody(m_projectionSheet).DeleteBody();
    if (m_silhouette != 0) QVBody(m_silhouette).DeleteBody();
    m_projectionSheet = m_silhouette = 0;
    for (int i = 0; i < m_visibleFaces.GetCount(); ++i) delete m_visibleFaces[i];
    for (int i = 0; i < m_visibleEdges.GetCount(); ++i) delete m_visibleEdges[i];
    for (int i = 0; i < m_projections.GetCount(); ++i) delete m_projections[i];
    m_visibleFaces.RemoveAll();
    m_visibleEdges.RemoveAll();
    m_projections.RemoveAll();
}

void QVVisibilityInfo::MoveTo(QVVisibilityInfo& to) {
    if (&to == this) return;
    to.Destroy();
    to.m_projectionSheet = m_projectionSheet;
    to.m_silhouette = m_silhouette;
    to.m_visibleFaces = m_visibleFaces;
    to.m_visibleEdges = m_visibleEdges;
    to.m_projections = m_projections;
    m_projectionSheet = m_silhouette = 0;
    m_visibleFaces.RemoveAll();
    m_visibleEdges.RemoveAll();
    m_projections.RemoveAll();
}

int QVVisibilityInfo::IsOnSilhouette(int edge) const {
    if (m_silhouette == 0 || edge == 0) return 0;
    return QVSilhouetteEdges(m_silhouette).Holds(edge);
}

QVSilhouetteEdges::QVSilhouetteEdges(int silhouette) {
    if (silhouette == 0) return;
    const QVTagList edges = EdgesOf(QVBody(silhouette));
    m_edges.reserve(static_cast<size_t>(edges.num_entry()));
    for (int i = 0; i < edges.num_entry(); ++i) m_edges.emplace_back(edges[i], GetEdgeBox(QVEdge(edges[i])));
}

int QVSilhouetteEdges::Holds(int edge) const {
    if (edge == 0 || m_edges.empty()) return 0;
    const QVPosition mid = QVEdge(edge).GetMidPos();
    for (const auto& [e, box] : m_edges)
        if (PointBoxDistance(mid, box) == 0.0 && QVEdge(e).IsOnEdge(mid)) return 1;
    return 0;
}

double PointBoxDistance(const QVPosition& point, const QVBox& box) {
    const QVPosition low = box.low(), high = box.high();
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double x = point[k];
        double offset = 0.0;
        if (!(x > low[k] - QV_RESNOR && x < high[k] + QV_RESNOR)) offset = x < low[k] ? low[k] - x : x - high[k];
        sum += offset * offset;
    }
    return std::sqrt(sum);
}

int CompareProjections(QVFaceProjection* const& a, QVFaceProjection* const& b) {
    const int aEdge = a->m_edgeClass != 0, bEdge = b->m_edgeClass != 0;
    if (aEdge != bEdge) return aEdge ? -1 : 1;
    return a->m_nearDepth < b->m_nearDepth - QV_RESABS ? -1 : 1;
}

QVBody QVProjectionSet::CurrentSilhouette() const {
    if (!m_silhouette.IsNull() || m_pendingSilhouette.GetCount() == 0) return m_silhouette;
    return QVBody(m_pendingSilhouette[0]);
}

void QVProjectionSet::TakeOverPending(int sheet) {
    if (sheet == 0 || m_pendingOwned.Find(sheet)) return;
    for (int i = 0; i < m_pendingSilhouette.GetCount(); ++i) {
        if (m_pendingSilhouette[i] != sheet) continue;
        const QVBody copy = QVBody(sheet).Copy();
        if (copy.IsNull()) {
            m_pendingSilhouette.Remove(sheet);
        } else {
            m_pendingSilhouette[i] = copy.GetTag();
            m_pendingOwned.Add(copy.GetTag());
        }
        return;
    }
}

// ---- The projector ------------------------------------------------------------------------------

int QVFaceProjector::MakeBoundedPlaneSheet(const QVPosition& point, const QVUnitVector& normal, const QVBox& box,
                                           QVBody& out) {
    if (normal == QVNullUnitVector) return 0;
    QVModelOps& ops = TheModelOps();
    QVSurface plane;
    if (!ops.CreatePlane(point, Vec(normal), plane) || plane.IsNull()) return 0;
    // The full sheet reaches well beyond the box; the box, thickened across the plane so that a box
    // lying in the plane still cuts it, then bounds the face kept.
    const QVPosition low = box.low(), high = box.high();
    const double diagonal = low.distance(high);
    const double margin = diagonal > QV_RESABS ? diagonal : 1.0;
    double corners[8][2];
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        const QVPosition c((i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]);
        if (plane.GetParam(OnPlane(c, point, normal), corners[n])) ++n;
    }
    if (n == 0) {
        plane.Delete();
        return 0;
    }
    double u0 = corners[0][0], u1 = u0, v0 = corners[0][1], v1 = v0;
    for (int i = 1; i < n; ++i) {
        u0 = std::fmin(u0, corners[i][0]);
        u1 = std::fmax(u1, corners[i][0]);
        v0 = std::fmin(v0, corners[i][1]);
        v1 = std::fmax(v1, corners[i][1]);
    }
    QVBox cutter = box;
    const QVVector n3 = Vec(normal);
    cutter |= box + QVVector(n3[0] * margin, n3[1] * margin, n3[2] * margin);
    cutter |= box - QVVector(n3[0] * margin, n3[1] * margin, n3[2] * margin);
    // A plane square to the box cuts it in a rectangle of its parameters: that sheet is made
    // directly (the plane becomes its surface), without imprinting a block on the whole plane.
    QVBody direct;
    if (ops.MakeSheetOfPlaneInBox(plane, cutter, direct) && !direct.IsNull()) {
        out = direct;
        return 1;
    }
    const QVParBox range(QVInterval(u0 - margin, u1 + margin), QVInterval(v0 - margin, v1 + margin));
    QVBody full;
    const int made = ops.MakeSheetFromSurface(plane, range, full);
    QVBody found;
    const int ok = made && !full.IsNull() && ModelQueryBox().FindFaceBoundedByBoxImprint(cutter, full, found);
    DeleteIfSet(full);
    plane.Delete();
    if (!ok || found.IsNull()) {
        DeleteIfSet(found);
        return 0;
    }
    out = found;
    return 1;
}

int QVFaceProjector::CreateProjectionSet(const QVBody& body, const AQVList<int>& faces, const QVPosition& planePoint,
                                         const QVUnitVector& direction, QVProjectionSet*& out) {
    out = nullptr;
    if (body.IsNull() || direction == QVNullUnitVector) return 0;
    auto* set = new QVProjectionSet;
    set->m_body = body;
    set->m_direction = direction;
    set->m_planePoint = planePoint;
    set->m_faces = faces;
    QVBox projected = GetProjectedBox(body.GetBox(), planePoint, direction);
    const QVPosition low = projected.low(), high = projected.high();
    const double grow = 0.1 * low.distance(high);
    projected = QVBox(QVPosition(low[0] - grow, low[1] - grow, low[2] - grow),
                      QVPosition(high[0] + grow, high[1] + grow, high[2] + grow));
    QVBody sheet;
    if (!MakeBoundedPlaneSheet(planePoint, direction, projected, sheet)) {
        delete set;
        return 0;
    }
    set->m_projectionSheet = sheet;
    set->m_templateSheet = sheet.Copy();
    out = set;
    return 1;
}

int QVFaceProjector::ReleaseProjectionSet(QVProjectionSet* set) {
    if (!set) return 0;
    DeleteIfSet(set->m_templateSheet);
    DeleteIfSet(set->m_silhouette);
    // The pending sheets belong to their projections, but for copies taken over from deleted ones.
    for (int i = 0; i < set->m_pendingOwned.GetCount(); ++i) {
        QVBody owned(set->m_pendingOwned[i]);
        DeleteIfSet(owned);
    }
    set->m_pendingOwned.RemoveAll();
    set->m_pendingSilhouette.RemoveAll();
    // The visibility pass takes the projection sheet; a set released without it deletes it here.
    DeleteIfSet(set->m_projectionSheet);
    for (int i = 0; i < set->m_projections.GetCount(); ++i) delete set->m_projections[i];
    set->m_projections.RemoveAll();
    delete set;
    return 1;
}

int QVFaceProjector::CreateProjection(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                      QVFaceProjection*& out) {
    out = nullptr;
    int edgeClass = 1, normalClass = 1, sideOn = 0;
    const int seen = m_mode == 1 ? ClassifyFaceAgainst(QVFace(face), direction, edgeClass, normalClass, sideOn)
                                 : ClassifyFaceAlong(QVFace(face), direction, edgeClass, normalClass, sideOn);
    if (!seen) {
        if (sideOn == 1) m_sideFaces.AddUnique(face);
        return 0;
    }
    out = new QVFaceProjection;
    out->m_face = face;
    out->m_edgeClass = edgeClass;
    out->m_normalClass = normalClass;
    ComputeProjectionDepths(*out, planePoint, direction);
    return 1;
}

void QVFaceProjector::ComputeProjectionDepths(QVFaceProjection& projection, const QVPosition& planePoint,
                                              const QVUnitVector& direction) {
    const QVFace face(projection.m_face);
    projection.m_faceBox = face.GetBox();
    QVPosition p;
    QVUnitVector n;
    if (IsPlanarFace(face).GetValue() == 1 && GetPlanarFaceParams(face, p, n) && n == direction) {
        projection.m_nearDepth = projection.m_farDepth = std::fabs(Dot(Diff(p, planePoint), Vec(n)));
        projection.m_isFlat = 1;
        return;
    }
    const QVUnitVector back(-direction[0], -direction[1], -direction[2]);
    const QVPosition a = GetFarthestPointOnBoxAlongDirection(projection.m_faceBox, direction);
    const QVPosition b = GetFarthestPointOnBoxAlongDirection(projection.m_faceBox, back);
    projection.m_nearDepth = a.distance(OnPlane(a, planePoint, direction));
    projection.m_farDepth = b.distance(OnPlane(b, planePoint, direction));
    projection.m_isFlat = 0;
}

int QVFaceProjector::ProjectFace(QVFaceProjection& projection, const QVPosition& planePoint,
                                 const QVUnitVector& direction, const QVBody& templateSheet) {
    return ProjectFaceAtDepth(projection, planePoint, direction, templateSheet, nullptr);
}

int QVFaceProjector::ProjectFaceAtDepth(QVFaceProjection& projection, const QVPosition& planePoint,
                                        const QVUnitVector& direction, const QVBody& templateSheet,
                                        const double* nearDepth) {
    const int face = projection.m_face;
    QVFaceUtil util;
    QVBody projected;
    if (util.GetFaceKindCached(face) == 0) {
        const QVUnitVector n = util.GetFacePlaneNormalCached(face);
        const QVVector cross(direction[1] * n[2] - direction[2] * n[1], direction[2] * n[0] - direction[0] * n[2],
                             direction[0] * n[1] - direction[1] * n[0]);
        if (Length(cross) < QV_RESNOR && ProjectFlatFace(face, planePoint, direction, projected) && !projected.IsNull())
            projection.m_method = 1;
    }
    // A face whose normals all lie on one side of the plane projects onto the region its projected
    // loops bound: those are made exactly in one step, free-form edges and bands without an outer
    // loop included, where the imprint of each loop on the plane and the subtractions cost more.
    // The edge class counts the edges' tangents as well, which say nothing about the normals: a
    // fillet along a straight edge, whose end arcs run down and up, is one-sided when the normals
    // inside it and at its edges are.
    const int oneSided = projection.m_edgeClass == 1 && projection.m_normalClass == 1;
    const int normalsOneSided =
        oneSided || (projection.m_edgeClass == 2 && projection.m_normalClass == 1 &&
                     EdgeNormalsOnOneSide(face, m_mode == 1 ? QVUnitVector(-direction[0], -direction[1], -direction[2])
                                                            : direction));
    if (projected.IsNull() && normalsOneSided && ProjectLoopsExactly(face, planePoint, direction, projected) &&
        !projected.IsNull())
        projection.m_method = 2;
    // A face whose loops the loop method cannot take (an edge on a free-form curve, other than one
    // outer loop) is not tried again on a sheet copy of it, which has the same loops and curves; a
    // face with an edge without a curve is, as the copy may give that edge one.
    if (projected.IsNull() && oneSided && LoopsCanProject(face) != 0) {
        if (ProjectLoops(face, templateSheet, projected) && !projected.IsNull()) {
            projection.m_method = 2;
        } else {
            QVBody sheet = CreateFaceSheetBody(QVFace(face));
            if (!sheet.IsNull()) {
                const QVFace first = sheet.GetFirstFace();
                if (!first.IsNull() && ProjectLoops(first.GetTag(), templateSheet, projected) && !projected.IsNull())
                    projection.m_method = 2;
                DeleteIfSet(sheet);
            }
        }
    }
    // A cylinder or cone across its axis projects exactly onto a trapezoid, also where it turns
    // through the outline, which neither loop method takes (its end arcs turn back there).
    int acrossAxis = 0;
    if (projected.IsNull() && ProjectAcrossAxis(face, planePoint, direction, projected) && !projected.IsNull()) {
        projection.m_method = 2;
        acrossAxis = 1;
    }
    if (projected.IsNull() && ProjectOutline(face, planePoint, direction, projected) && !projected.IsNull())
        projection.m_method = 3;
    if (projected.IsNull() && ProjectFaceBox(face, planePoint, direction, projected) == 1 && !projected.IsNull())
        projection.m_method = 4;
    const int ok = !projected.IsNull();
    if (ok) {
        if (projection.m_projectedBody != 0) QVBody(projection.m_projectedBody).DeleteBody();
        projection.m_projectedBody = projected.GetTag();
        projection.m_projectedBox = projected.GetBox();
        projection.m_nearDepth = nearDepth ? *nearDepth : NearestDepth(face, planePoint, direction);
    }
    RebuildEdgeMap(projection, planePoint, direction, acrossAxis == 1);
    return ok;
}

int QVFaceProjector::ProjectFlatFace(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                     QVBody& out) {
    QVPosition p;
    QVUnitVector n;
    GetPlanarFaceParams(QVFace(face), p, n);
    const double s = Dot(Diff(planePoint, p), Vec(direction));
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (sheet.IsNull()) return 0;
    sheet.Transform(GetTranslateTransf(QVVector(s * direction[0], s * direction[1], s * direction[2])));
    // A flat face on a B-surface gives its copy that B-surface, and every boolean of the silhouette
    // would then meet it by numeric search: the copy takes the plane it lies in instead. When the
    // plane will not take the face's edges, the copy keeps the B-surface.
    const QVFace copied = sheet.GetFirstFace();
    QVPosition onPlane;
    QVUnitVector planeNormal;
    if (!copied.IsNull() && !GetPlaneSurfaceParams(GetSurfaceOfFace(copied), onPlane, planeNormal)) {
        QVModelOps& ops = TheModelOps();
        QVSurface plane;
        if (ops.CreatePlane(planePoint, Vec(n), plane) && !plane.IsNull() &&
            !ops.ReplaceFaceSurface(copied, plane, 1))
            plane.Delete();
    }
    out = sheet;
    return 1;
}

int LoopsCanProject(int face) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    if (outer.num_entry() != 1) return 0;
    int answer = 1;
    for (int l = 0; l < 1 + inner.num_entry(); ++l) {
        AqvLinkList<int> coedges;
        QVLoop(l == 0 ? outer[0] : inner[l - 1]).GetCoEdges(coedges);
        for (int c = 0; c < coedges.num_entry(); ++c) {
            const QVEdge edge = QVCoEdge(coedges[c]).GetEdge();
            if (edge.IsNull()) continue;
            const QVCurve curve = GetCurveOfEdge(edge);
            if (curve.IsNull()) {
                answer = -1;
                continue;
            }
            const int kind = GetCurveKind(curve);
            if (kind != MIL_CURVE_LINE && kind != MIL_CURVE_CIRCLE && kind != MIL_CURVE_ELLIPSE) return 0;
        }
    }
    return answer;
}

int QVFaceProjector::ProjectLoops(int face, const QVBody& templateSheet, QVBody& out) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    if (outer.num_entry() != 1 || templateSheet.IsNull()) return 0;
    // Lines and conics project onto the plane at once; a free-form curve's projection is an
    // approximation that can take the operation's whole budget, and the outline method projects
    // such a face instead. Checked for every loop before any is imprinted.
    if (LoopsCanProject(face) != 1) return 0;
    AQVList<int> loops;
    loops.Add(outer[0]);
    for (int i = 0; i < inner.num_entry(); ++i) loops.Add(inner[i]);
    AQVList<int> sheets;
    QVModelOps& ops = TheModelOps();
    for (int l = 0; l < loops.GetCount(); ++l) {
        QVTagList edges;
        AqvLinkList<int> coedges;
        QVLoop(loops[l]).GetCoEdges(coedges);
        for (int c = 0; c < coedges.num_entry(); ++c) {
            const QVEdge edge = QVCoEdge(coedges[c]).GetEdge();
            if (edge.IsNull()) continue;
            edges.PushUnique(edge.GetTag());
        }
        QVBody copy = templateSheet.Copy();
        QVTagList made;
        int loopFace = 0;
        if (!copy.IsNull() && edges.num_entry() > 0 && ops.ImprintCurvesNormal(copy, edges, made, 0)) {
            const QVTagList faces = FacesOf(copy);
            if (faces.num_entry() == 2)
                for (int f = 0; f < faces.num_entry(); ++f)
                    if (CountLoops(QVFace(faces[f])) == 1) loopFace = faces[f];
        }
        QVBody loopSheet = loopFace != 0 ? CreateFaceSheetBody(QVFace(loopFace)) : QVBody();
        DeleteIfSet(copy);
        if (loopSheet.IsNull()) {
            for (int s = 0; s < sheets.GetCount(); ++s) QVBody(sheets[s]).DeleteBody();
            return 0;
        }
        sheets.Add(loopSheet.GetTag());
    }
    QVBody result(sheets[0]);
    for (int s = 1; s < sheets.GetCount(); ++s) {
        QVBody hole(sheets[s]);
        if (!result.TrySubtract(hole)) DeleteIfSet(hole);
    }
    out = result;
    return 1;
}

int QVFaceProjector::ProjectLoopsExactly(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                         QVBody& out) {
    QVBody made;
    if (!TheModelOps().MakeProjectedFaceSheet(QVFace(face), planePoint, Vec(direction), made) || made.IsNull()) return 0;
    out = made;
    return 1;
}

int QVFaceProjector::ProjectAcrossAxis(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                       QVBody& out) {
    int kind = 0, approximated = 0;
    QVPosition onAxis;
    QVUnitVector axisUnit;
    double radius = 0.0, halfAngle = 0.0;
    if (!GetFaceSurfaceData(QVFace(face), kind, approximated, onAxis, axisUnit, radius, halfAngle) || kind != 1 ||
        approximated)
        return 0;
    const QVVector axis = Vec(axisUnit), d = Vec(direction);
    if (std::fabs(Dot(axis, d)) > 1e-12) return 0;
    // The frame round the axis: `across` lies in the plane, square to the axis.
    QVVector across(axis[1] * d[2] - axis[2] * d[1], axis[2] * d[0] - axis[0] * d[2], axis[0] * d[1] - axis[1] * d[0]);
    const double acrossLength = Length(across);
    if (!(acrossLength > 0.5)) return 0;
    across *= 1.0 / acrossLength;
    const QVVector around(axis[1] * across[2] - axis[2] * across[1], axis[2] * across[0] - axis[0] * across[2],
                         axis[0] * across[1] - axis[1] * across[0]);
    const auto heightOf = [&](const QVPosition& p) { return Dot(Diff(p, onAxis), axis); };
    const auto offAxis = [&](const QVPosition& p) {
        const QVVector v = Diff(p, onAxis);
        const double t = Dot(v, axis);
        return Length(QVVector(v[0] - t * axis[0], v[1] - t * axis[1], v[2] - t * axis[2]));
    };
    // The ends: the arcs round the axis at one height, their span across it (from the centre), or the
    // apex (a span of no width).
    struct End {
        double height = 0.0;
        QVPosition centre;
        double low = 0.0, high = 0.0;
        bool apex = false;
    };
    std::vector<End> ends;
    const auto endAt = [&](const QVPosition& centre, bool apex) -> End* {
        const double h = heightOf(centre);
        for (End& e : ends)
            if (std::fabs(e.height - h) <= 1e-9 * (1.0 + std::fabs(h))) return e.apex == apex ? &e : nullptr;
        End e;
        e.height = h;
        e.centre = centre;
        e.apex = apex;
        e.low = apex ? 0.0 : 1e300;
        e.high = apex ? 0.0 : -1e300;
        ends.push_back(e);
        return &ends.back();
    };
    double precision = 1e-8;
    int lines = 0;
    // The co-edges of every loop, the apex's point loop too.
    AqvLinkList<int> coedges;
    QVFace(face).GetCoEdges(coedges);
    for (int c = 0; c < coedges.num_entry(); ++c) {
        const QVCoEdge coedge(coedges[c]);
        const QVEdge edge = coedge.GetEdge();
        if (edge.IsNull()) return 0;
        double p = 0.0;
        if (GetEdgePrecision(edge, p)) precision = std::fmax(precision, p);
        if (coedge.GetLoop().IsDegenerate().GetValue() == 1) {
            // The apex, as a point loop: an edge without a curve, at its vertex.
            const MILVertex vertex = edge.GetStartVertex();
            if (vertex.IsNull()) return 0;
            const MILResult<QVPosition> apex = vertex.GetPoint();
            if (apex.GetStatus() != MIL_OK || offAxis(apex.GetValue()) > 1e-9 * (1.0 + radius) ||
                !endAt(apex.GetValue(), true))
                return 0;
            continue;
        }
        const QVCurve curve = GetCurveOfEdge(edge);
        if (curve.IsNull()) return 0;
        const int curveKind = GetCurveKind(curve);
        if (curveKind == MIL_CURVE_LINE) {
            // A straight line on a cylinder or a cone runs along it; one ending on the axis ends
            // at the apex.
            ++lines;
            for (const QVPosition& end : {GetEdgeStartPos(edge), edge.GetEndPos()})
                if (offAxis(end) <= 1e-9 * (1.0 + radius) && !endAt(end, true)) return 0;
            continue;
        }
        if (curveKind != MIL_CURVE_CIRCLE) return 0;
        QVPosition centre;
        QVVector circleAxis;
        double r = 0.0;
        if (!edge.GetCircleParams(centre, circleAxis, r) || !(r > 0.0)) return 0;
        const double axisLength = Length(circleAxis);
        if (!(axisLength > 0.5) || Length(circleAxis * axis) > 1e-12 * axisLength ||
            offAxis(centre) > 1e-9 * (1.0 + r))
            return 0;
        End* end = endAt(centre, false);
        if (!end) return 0;
        const QVPosition start = GetEdgeStartPos(edge), finish = edge.GetEndPos();
        double low = -r, high = r;
        if (start.distance(finish) > std::fmax(1e-12, p)) {
            // The arc runs from its start through its middle to its end; its span across the
            // axis reaches the circle's extremes only where it passes through them.
            const auto angleOf = [&](const QVPosition& q) {
                const QVVector v = Diff(q, centre);
                return std::atan2(Dot(v, around), Dot(v, across));
            };
            const double from = angleOf(start);
            const double toEnd = Turn(angleOf(finish) - from), toMiddle = Turn(angleOf(edge.GetMidPos()) - from);
            const bool anticlockwise = toMiddle < toEnd;
            const auto passes = [&](double angle) {
                return anticlockwise ? Turn(angle - from) < toEnd : Turn(from - angle) < kTwoPi - toEnd;
            };
            const double xs = Dot(Diff(start, centre), across), xe = Dot(Diff(finish, centre), across);
            low = passes(kTwoPi / 2.0) ? -r : std::fmin(xs, xe);
            high = passes(0.0) ? r : std::fmax(xs, xe);
        }
        end->low = std::fmin(end->low, low);
        end->high = std::fmax(end->high, high);
    }
    // A rectangle of the parameters: two ends, joined by two lines along the surface, or a band (or
    // a cone to its apex) without any, whose loops of arcs then each close round the axis at their
    // height (their spans taken together reach across the whole circle).
    if (ends.size() != 2 || (ends[0].apex && ends[1].apex) || (lines != 0 && lines != 2)) return 0;
    const double least = 10.0 * precision;
    for (const End& e : ends)
        if (!e.apex && !(e.high - e.low > least)) return 0;
    if (std::fabs(ends[0].height - ends[1].height) <= least) return 0;
    std::vector<QVPosition> corners;
    for (int k = 0; k < 2; ++k) {
        const End& e = ends[static_cast<size_t>(k)];
        if (e.apex) {
            corners.push_back(OnPlane(e.centre, planePoint, direction));
            continue;
        }
        // Round the trapezoid: low then high at the first end, high then low at the second.
        const double first = k == 0 ? e.low : e.high, second = k == 0 ? e.high : e.low;
        corners.push_back(OnPlane(Moved(e.centre, across, first), planePoint, direction));
        corners.push_back(OnPlane(Moved(e.centre, across, second), planePoint, direction));
    }
    const int n = static_cast<int>(corners.size());
    std::vector<int> kinds(corners.size(), 0);
    std::vector<double> radii(corners.size(), 0.0);
    std::vector<QVPosition> centres(corners.size());
    QVBody sheet = TheModelOps().MakeSheetFromProfile(n, corners.data(), direction, kinds.data(), radii.data(), centres.data());
    if (sheet.IsNull()) return 0;
    // The sheet's normal along the direction, as the other projections have it.
    const QVFace made = sheet.GetFirstFace();
    if (made.IsNull()) {
        DeleteIfSet(sheet);
        return 0;
    }
    if (Dot(Vec(made.GetPlaneNormal()), d) < 0.0 && !modelops::ReverseSheet(sheet.GetTag())) {
        DeleteIfSet(sheet);
        return 0;
    }
    out = sheet;
    return 1;
}

int QVFaceProjector::ProjectOutline(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                    QVBody& out) {
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (sheet.IsNull()) return 0;
    QVTagList outers, inners;
    TheModelOps().MakeOutlineSheets(sheet, planePoint, Vec(direction), outers, inners);
    DeleteIfSet(sheet);
    if (outers.num_entry() == 0) {
        for (int i = 0; i < inners.num_entry(); ++i) QVBody(inners[i]).DeleteBody();
        return 0;
    }
    QVBody result(outers[0]);
    for (int i = 1; i < outers.num_entry(); ++i) QVBody(outers[i]).DeleteBody();
    for (int i = 0; i < inners.num_entry(); ++i) {
        QVBody hole(inners[i]);
        if (!result.TrySubtract(hole)) DeleteIfSet(hole);
    }
    out = result;
    return 1;
}

int QVFaceProjector::ProjectFaceBox(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                    QVBody& out) {
    const QVBox projected = GetProjectedBox(QVFace(face).GetBox(), planePoint, direction);
    const QVPosition low = projected.low(), high = projected.high();
    const double e = 2.0 * QV_RESABS;
    const QVBox grown(QVPosition(low[0] - e, low[1] - e, low[2] - e), QVPosition(high[0] + e, high[1] + e, high[2] + e));
    QVBody made;
    if (MakeBoundedPlaneSheet(planePoint, direction, grown, made) != 1 || made.IsNull()) return 0;
    out = made;
    return 1;
}

void QVFaceProjector::ImprintProjection(const QVBody& projected, const QVBody& projectionSheet) {
    if (projected.IsNull()) return;
    // Only the projection sheet is imprinted: the projected sheet is the tool and stays as it is.
    // The imprint looks for the tool's edges in the target faces and for the one face that may hold
    // the tool's outline inside it, and splits the whole sheet along what it found: faces of the
    // sheet far from the tool take no part in either search, so only those whose boxes come near
    // the tool's are handed to it. Near is far beyond the distances those searches allow (some
    // hundred times the tolerances of the tool's edges and of the sheet's faces; the sheet's faces
    // all have the tolerance of the plane sheet they were cut from).
    const QVTagList toolEdges = EdgesOf(projected);
    // Outlines that coincide with ones imprinted before (the two ends of a through hole) give the
    // sheet nothing; the imprint would only convert the sheet and search it to find that out.
    if (SheetHasEveryEdgeOf(projectionSheet, toolEdges)) return;
    const QVBox toolBox = projected.GetBox();
    double precision = 1e-7;
    for (int i = 0; i < toolEdges.num_entry(); ++i) {
        double p = 0.0;
        if (GetEdgePrecision(QVEdge(toolEdges[i]), p)) precision = std::fmax(precision, p);
    }
    const double reach = 1e3 * precision + 1e-3 * toolBox.low().distance(toolBox.high());
    const QVTagList sheetFaces = FacesOf(projectionSheet);
    QVTagList near;
    for (int i = 0; i < sheetFaces.num_entry(); ++i)
        if (!BoxesApart(QVFace(sheetFaces[i]).GetBox(), toolBox, reach)) near.push(sheetFaces[i]);
    QVTagList first, second, third, fourth;
    const int imprinted =
        ImprintFaceSets(near.num_entry() > 0 ? near : sheetFaces, FacesOf(projected), first, second, third, fourth);
    // Faces lying in one plane give the face imprint no section to cut along; the projected sheet's
    // edges, which lie in the projection plane, are then imprinted along the sheet's normal. When
    // the face imprint went through and the sheet holds every one of those edges already (the
    // outline of a pocket's floor on the hole its rim left), that imprint has nothing to add and is
    // not made.
    if (first.num_entry() == 0 && !(imprinted && SheetHoldsEdges(projectionSheet, toolEdges))) {
        QVTagList made;
        TheModelOps().ImprintEdgeCurvesNormal(projectionSheet, EdgesOf(projected), made, 0);
    }
}

void QVFaceProjector::ImprintAll(const QVTagList& projectedSheets, const QVBody& projectionSheet) {
    if (projectedSheets.num_entry() == 0) return;
    // One outline is imprinted as in its step, where the imprint's direct roads can take it without
    // the splitter (an outline inside one face of the sheet).
    if (projectedSheets.num_entry() == 1) {
        ImprintProjection(QVBody(projectedSheets[0]), projectionSheet);
        return;
    }
    // The outlines all lie in the sheet's plane: their edges are imprinted where they lie, in one go
    // and with no tolerance beyond the edges' own, so that ends a few micrometres apart stay apart as
    // they do when the outlines are imprinted one by one. The sheet holding every outline is the
    // same whatever the order they come in. Where that imprint cannot be made, each outline is
    // imprinted as in its step, in their order.
    QVTagList edges;
    for (int i = 0; i < projectedSheets.num_entry(); ++i) {
        const QVTagList own = EdgesOf(QVBody(projectedSheets[i]));
        for (int k = 0; k < own.num_entry(); ++k) edges.push(own[k]);
    }
    if (edges.num_entry() > 0 && TheModelOps().ImprintEdgeCurvesNormalExactly(projectionSheet, edges)) return;
    for (int i = 0; i < projectedSheets.num_entry(); ++i) ImprintProjection(QVBody(projectedSheets[i]), projectionSheet);
}

void QVFaceProjector::MakeSilhouetteWhole(QVProjectionSet& set) {
    set.m_unionOwed = 0;
    AQVList<int>& waiting = set.m_pendingSilhouette;
    if (waiting.GetCount() == 0) return;
    // The first projection alone: the silhouette is its copy, whose box is the projection's.
    const int firstAlone = set.m_silhouette.IsNull() && waiting.GetCount() == 1;
    const QVBox firstBox = set.m_pendingBox;
    set.m_silhouetteBoxKnown = 0;
    // The union uses its sheets up: it takes copies of those that belong to projections.
    AQVList<int> pending;
    for (int i = 0; i < waiting.GetCount(); ++i) {
        if (set.m_pendingOwned.Remove(waiting[i])) {
            pending.Add(waiting[i]);
            continue;
        }
        const QVBody copy = QVBody(waiting[i]).Copy();
        if (!copy.IsNull()) pending.Add(copy.GetTag());
    }
    waiting.RemoveAll();
    if (set.m_silhouette.IsNull() && pending.GetCount() > 0) {
        const int first = pending[0];
        set.m_silhouette = QVBody(first);
        pending.Remove(first);
        if (firstAlone) {
            set.m_silhouetteBox = firstBox;
            set.m_silhouetteBoxKnown = 1;
        }
    }
    if (pending.GetCount() > 0) {
        QVTagList tools;
        for (int i = 0; i < pending.GetCount(); ++i) tools.PushUnique(pending[i]);
        if (!set.m_silhouette.UniteAllowingPieces(tools)) {
            // A union that fails leaves the silhouette and the sheets as they were: the sheets are
            // united one by one, and one that will not unite is left out.
            for (int i = 0; i < pending.GetCount(); ++i) {
                QVBody sheet(pending[i]);
                UniteOneIntoSilhouette(set.m_silhouette, sheet);
            }
        }
    }
    pending.RemoveAll();
}

int QVFaceProjector::SilhouetteSurelyWithinLimit(const QVProjectionSet& set) const {
    if (m_edgeLimit <= 0) return 1;
    AQVList<int> sheets;
    if (!set.m_silhouette.IsNull()) sheets.Add(set.m_silhouette.GetTag());
    for (int i = 0; i < set.m_pendingSilhouette.GetCount(); ++i) sheets.Add(set.m_pendingSilhouette[i]);
    const int most = CountMostUnitedEdges(sheets, set.m_planePoint, set.m_direction);
    return most >= 0 && most <= m_edgeLimit ? 1 : 0;
}

int QVFaceProjector::IsNearEdgeLimit(const QVProjectionSet& set, const QVFaceProjection& projection) const {
    return m_edgeLimit > 0 && 2 * (EdgesOf(set.m_projectionSheet).num_entry() +
                                   EdgesOf(QVBody(projection.m_projectedBody)).num_entry()) >
                                  m_edgeLimit;
}

QVBody CopyFacesNear(const QVBody& body, const QVBox& box) {
    const QVTagList faces = FacesOf(body);
    const double by = 1e-4 + 1e-3 * box.low().distance(box.high());
    std::vector<PK_FACE_t> near;
    for (int i = 0; i < faces.num_entry(); ++i)
        if (!BoxesApart(QVFace(faces[i]).GetBox(), box, by)) near.push_back(faces[i]);
    if (near.empty()) return QVBody();
    PK_BODY_t sheet = PK_ENTITY_null;
    if (near.size() < static_cast<size_t>(faces.num_entry()) &&
        PK_FACE_make_sheet_body(static_cast<int>(near.size()), near.data(), &sheet) == PK_ERROR_no_errors &&
        sheet != PK_ENTITY_null)
        return QVBody(sheet);
    return body.Copy();
}

int QVFaceProjector::AddToSilhouette(QVProjectionSet& set, const QVFaceProjection& projection,
                                     const AQVList<QVFaceProjection*>& kept, int surelyShown) {
    // A union owed from the last step is made first, so that the silhouette is what it would
    // have been.
    if (set.m_unionOwed) MakeSilhouetteWhole(set);
    const QVBody projected(projection.m_projectedBody);
    if (set.m_silhouette.IsNull() && set.m_pendingSilhouette.GetCount() == 0) {
        // The first projection is the silhouette; it waits with those that follow until the
        // silhouette is asked for.
        set.m_pendingSilhouette.Add(projected.GetTag());
        set.m_pendingBox = projection.m_projectedBox;
        return 1;
    }
    // Near the edge limit the silhouette is whole, so that its edges can be counted after this step.
    const int nearLimit = IsNearEdgeLimit(set, projection);
    if (nearLimit) MakeSilhouetteWhole(set);
    QVTagList pieces;
    // A projection whose box lies apart from the silhouette's cannot be hidden, and the subtraction
    // would hand the whole of it back (as it does when it cannot be carried out): it is not tried.
    // The sheets still to be united into the silhouette count with it.
    const QVPosition pl = projection.m_projectedBox.low(), ph = projection.m_projectedBox.high();
    QVBox silhouetteBox;
    int boxed = 0;
    if (!set.m_silhouette.IsNull()) {
        silhouetteBox = set.m_silhouetteBoxKnown ? set.m_silhouetteBox : set.m_silhouette.GetBox();
        boxed = 1;
    }
    if (set.m_pendingSilhouette.GetCount() > 0) {
        if (boxed)
            silhouetteBox |= set.m_pendingBox;
        else
            silhouetteBox = set.m_pendingBox;
        boxed = 1;
    }
    const QVPosition sl = silhouetteBox.low(), sh = silhouetteBox.high();
    int apart = 0;
    for (int c = 0; c < 3; ++c)
        if (pl[c] > sh[c] + QV_RESABS || sl[c] > ph[c] + QV_RESABS) apart = 1;
    // A projection that surely shows beside the kept ones (whose union the silhouette is) is not
    // hidden, and the silhouette united with it is the silhouette united with what of it lies
    // outside. Away from the edge limit it waits, with the others that surely show, for one union
    // once the silhouette is asked for. Near the limit it is subtracted and its pieces united as
    // any other: a union with the whole projected sheet, which overlaps a large silhouette along
    // many edges, costs more than the two steps. What the projection pass found holds for the kept
    // ones when they are all among those it tried (it also looked through holes and gaps of
    // earlier projections, which the test here does not).
    if (!nearLimit && (apart || (surelyShown && AllCanComeBefore(kept, projection)) ||
                       IsSurelyShown(projection, kept, 1e-5) || ShowsAlongEdges(projection, kept))) {
        // The projected sheet does not change while it waits, nor does its box.
        if (set.m_pendingSilhouette.GetCount() == 0)
            set.m_pendingBox = projection.m_projectedBox;
        else
            set.m_pendingBox |= projection.m_projectedBox;
        set.m_pendingSilhouette.Add(projected.GetTag());
        return 1;
    }
    // A projection of straight edges lying within one of the kept projections that is a convex
    // polygon lies within the silhouette: it is hidden, and the subtraction would hand back nothing.
    // The vertices are held to a distance far below the modeller's confusion distance, so that what
    // the test takes for hidden the subtraction leaves nothing of. The test reads the kept
    // projections only: the sheets waiting for the silhouette go on waiting.
    if (!apart) {
        const QVBox held = projection.m_projectedBox;
        for (int k = 0; k < kept.GetCount(); ++k) {
            const QVPosition kl = kept[k]->m_projectedBox.low(), kh = kept[k]->m_projectedBox.high();
            int within = 1;
            for (int c = 0; c < 3 && within; ++c)
                if (held.low()[c] < kl[c] - QV_RESABS || held.high()[c] > kh[c] + QV_RESABS) within = 0;
            if (within && InsideConvexPolygon(projected, QVBody(kept[k]->m_projectedBody), set.m_direction, 1e-9))
                return 0;
        }
    }
    MakeSilhouetteWhole(set);
    set.m_silhouetteBoxKnown = 0;
    int subtracted = 0;
    if (!apart) {
        // Only the silhouette's faces near the projection can take anything from it, so the cutter
        // is made of those alone. With none near, the subtraction would hand the whole projected
        // sheet back: it is not made, and the whole sheet goes into the silhouette as below.
        QVBody piece = projected.Copy();
        QVBody cutter = CopyFacesNear(set.m_silhouette, projection.m_projectedBox);
        subtracted = !piece.IsNull() && !cutter.IsNull() && piece.SubtractIntoPieces(cutter, pieces);
        DeleteIfSet(cutter);
        if (!subtracted) DeleteIfSet(piece);
    }
    if (!subtracted) {
        // A subtraction the kernel could not carry out proves nothing hidden: the whole projected
        // sheet goes into the silhouette.
        pieces = QVTagList();
        QVBody whole = projected.Copy();
        if (!whole.IsNull()) pieces.PushUnique(whole.GetTag());
    } else if (pieces.num_entry() == 0) {
        return 0;
    }
    if (pieces.num_entry() > 1) {
        // The pieces lie apart from one another: one union takes them all, and when it cannot be
        // carried out they are united one by one below.
        QVTagList tools = pieces;
        if (set.m_silhouette.UniteAllowingPieces(tools)) return 1;
    }
    for (int i = 0; i < pieces.num_entry(); ++i) {
        // A piece may lie apart from the silhouette (the projections of two separate holes), so the
        // union keeps a result in several pieces as one body.
        QVBody part(pieces[i]);
        if (UniteOneIntoSilhouette(set.m_silhouette, part)) continue;
        // The piece would not unite: the whole projected sheet is united straight into the
        // silhouette. When that fails too, the silhouette stays as it was and the copy is not left
        // behind.
        QVBody whole = projected.Copy();
        if (!whole.IsNull() && !set.m_silhouette.UniteAllowingPieces(whole)) DeleteIfSet(whole);
    }
    return 1;
}

int QVFaceProjector::ProjectUntilSureToStop(QVProjectionSet& set, AQVList<QVFaceProjection*>& projected,
                                            AQVList<QVFaceProjection*>& dropped,
                                            AQVList<QVFaceProjection*>& surelyShown, int& least) {
    least = -1;
    const int count = set.m_projections.GetCount();
    if (m_edgeLimit <= 0 || count == 0) return 0;
    // The projection order without projecting: a projection that is made takes the depth of the
    // face's point nearest the plane, so these are the depths the order is sorted by (that of a
    // projection that cannot be made does not count, it is dropped).
    std::vector<double> depth(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        depth[static_cast<size_t>(i)] = NearestDepth(set.m_projections[i]->m_face, set.m_planePoint, set.m_direction);
        order[static_cast<size_t>(i)] = i;
    }
    auto group = [&](int i) { return set.m_projections[i]->m_edgeClass != 0 ? 0 : 1; };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return group(x) != group(y) ? group(x) < group(y) : depth[static_cast<size_t>(x)] < depth[static_cast<size_t>(y)];
    });
    auto project = [&](int i) {
        QVFaceProjection* projection = set.m_projections[i];
        if (projected.Find(projection)) return;
        projected.Add(projection);
        if (!ProjectFaceAtDepth(*projection, set.m_planePoint, set.m_direction, set.m_templateSheet,
                                &depth[static_cast<size_t>(i)]) ||
            projection->m_projectedBody == 0)
            dropped.Add(projection);
    };
    // The projections that the silhouette step will surely keep, each of them imprinted on the
    // projection sheet unless the analysis stops before. Projections whose depths lie within the
    // order's tolerance of each other may come in either order, so each is tried against all
    // those that can come before it: those of an earlier group, and those of its own group up
    // to its depth and the tolerance.
    AQVList<int> shown;
    // Far beyond the modeller's confusion distance, so that what lies outside by this much is no
    // sliver the subtraction may leave out.
    const double margin = 1e-5;
    int edgesAtLastCount = 0, edgesShown = 0, leastAtLastCount = 0;
    // A projection not made yet lies within the box of its face projected onto the plane, widened
    // by a hundredth of that box's size (far more than a traced outline overshoots the face, a
    // thousandth of its size) and the margin: what lies outside that box lies outside its projection.
    std::vector<QVBox> reach(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QVBox box = GetProjectedBox(set.m_projections[i]->m_faceBox, set.m_planePoint, set.m_direction);
        const QVPosition low = box.low(), high = box.high();
        const double e = 1e-2 * low.distance(high) + 10.0 * QV_RESABS + margin;
        reach[static_cast<size_t>(i)] =
            QVBox(QVPosition(low[0] - e, low[1] - e, low[2] - e), QVPosition(high[0] + e, high[1] + e, high[2] + e));
    }
    const auto grown = [&](const QVBox& box) { return Grown(box, margin); };
    // For a caller that throws inexact results away, the test made once every face is projected
    // (HasSurelyUnmappedOutline) is tried as the projections are made, those still to come standing
    // in as their reach boxes, which hold them widened by the margin: an outline edge it finds then
    // passes the test against them all. The projections made stay in the test to the end, so one
    // that fails against them is not tried again.
    const QVBox sheetBox = set.m_templateSheet.GetBox();
    std::vector<char> ruledOut(static_cast<size_t>(count), 0);
    int madeAtLastTest = 0;
    const auto surelyInexact = [&] {
        if (projected.GetCount() == madeAtLastTest) return false;
        madeAtLastTest = projected.GetCount();
        AQVList<QVFaceProjection*> made;
        std::vector<QVBox> unmade;
        std::unordered_map<int, int> perFace;
        for (int j = 0; j < count; ++j) {
            QVFaceProjection* projection = set.m_projections[j];
            if (dropped.Find(projection)) continue;
            ++perFace[projection->m_face];
            if (projected.Find(projection))
                made.Add(projection);
            else
                unmade.push_back(reach[static_cast<size_t>(j)]);
        }
        for (int j = 0; j < count; ++j) {
            QVFaceProjection* projection = set.m_projections[j];
            if (ruledOut[static_cast<size_t>(j)] || !made.Find(projection) || perFace[projection->m_face] != 1)
                continue;
            if (HasUnmappedOutlineEdge(*projection, made, unmade, set.m_direction, sheetBox, margin)) return true;
            if (unmade.empty() || !HasUnmappedOutlineEdge(*projection, made, {}, set.m_direction, sheetBox, margin))
                ruledOut[static_cast<size_t>(j)] = 1;
        }
        return false;
    };
    // The projections among the candidates (those that can come before one) whose boxes may hold
    // the point, made where they are not yet.
    const auto holdingAmong = [&](const std::vector<int>& candidates) {
        return [&, candidates](const QVPosition& p, AQVList<QVFaceProjection*>& holding) {
            for (const int c : candidates) {
                QVFaceProjection* other = set.m_projections[c];
                const int made = projected.Find(other);
                if (!((made ? grown(other->m_projectedBox) : reach[static_cast<size_t>(c)]) >> p)) continue;
                if (!made) project(c);
                if (!dropped.Find(other)) holding.AddUnique(other);
            }
        };
    };
    // Projections whose edges all lie under earlier ones and which the points ten margins beside
    // those found showing nowhere, with their candidates and the points found covered. The points
    // closer to the edges cost more, and are tried on them only once their edges could take the
    // count near the limit: they show as surely through a narrower gap, but they are counted
    // towards the limit only, the silhouette step subtracting them from the silhouette like any
    // other.
    struct Unproven {
        QVFaceProjection* projection;
        std::vector<int> candidates;
        std::vector<BesidePoint> covered;
    };
    std::vector<Unproven> unproven;
    int unprovenEdges = 0;
    const auto proveThroughNarrowGaps = [&] {
        if (unproven.empty() || 2 * (edgesShown + unprovenEdges) <= m_edgeLimit) return;
        for (const Unproven& u : unproven) {
            if (!ShowsThroughNarrowGap(*u.projection, u.covered, margin, holdingAmong(u.candidates))) continue;
            shown.Add(u.projection->m_projectedBody);
            edgesShown += EdgesOf(QVBody(u.projection->m_projectedBody)).num_entry();
        }
        unproven.clear();
        unprovenEdges = 0;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        if (m_stopWhenInexact && surelyInexact()) return 2;
        const int i = order[k];
        project(i);
        QVFaceProjection* projection = set.m_projections[i];
        if (dropped.Find(projection)) continue;
        // Those that can come before it. A projection beside it can neither hide it nor hold any of
        // the points the test tries, so only those whose boxes hold one of them are made and tried:
        // the test then answers as it would with them all.
        std::vector<int> candidates;
        for (size_t m = 0; m < order.size(); ++m) {
            const int j = order[m];
            if (j == i) continue;
            if (group(j) > group(i) || (group(j) == group(i) && depth[static_cast<size_t>(j)] > depth[static_cast<size_t>(i)] + QV_RESABS))
                break;
            QVFaceProjection* other = set.m_projections[j];
            if (!dropped.Find(other)) candidates.push_back(j);
        }
        int surely = 1;
        if (!candidates.empty()) {
            const QVTagList edges = EdgesOf(QVBody(projection->m_projectedBody));
            std::vector<char> near(candidates.size(), 0);
            int beside = 0;
            for (int e = 0; e < edges.num_entry() && !beside; ++e) {
                const QVEdge edge(edges[e]);
                for (const QVPosition& p : {GetEdgeStartPos(edge), edge.GetMidPos()}) {
                    int held = 0;
                    for (size_t c = 0; c < candidates.size(); ++c) {
                        QVFaceProjection* other = set.m_projections[candidates[c]];
                        const QVBox box = projected.Find(other)
                                              ? grown(other->m_projectedBox)
                                              : reach[static_cast<size_t>(candidates[c])];
                        if (box >> p) held = near[c] = 1;
                    }
                    if (!held) beside = 1;
                }
            }
            if (edges.num_entry() == 0) {
                surely = 0;
            } else if (!beside) {
                AQVList<QVFaceProjection*> before;
                for (size_t c = 0; c < candidates.size(); ++c) {
                    if (!near[c]) continue;
                    project(candidates[c]);
                    QVFaceProjection* other = set.m_projections[candidates[c]];
                    if (!dropped.Find(other)) before.Add(other);
                }
                surely = IsSurelyShown(*projection, before, margin);
                // Where the projection's own edges all lie under earlier ones, it may still show
                // through a hole of one of them or a gap between them.
                std::vector<BesidePoint> covered;
                if (!surely)
                    surely = ShowsBesideEarlier(*projection, before, set.m_direction, margin,
                                                holdingAmong(candidates), covered);
                if (!surely && !covered.empty()) {
                    unproven.push_back({projection, candidates, std::move(covered)});
                    unprovenEdges += edges.num_entry();
                }
            }
        }
        const int edgesBefore = edgesShown;
        if (surely) {
            shown.Add(projection->m_projectedBody);
            surelyShown.Add(projection);
            edgesShown += EdgesOf(QVBody(projection->m_projectedBody)).num_entry();
        }
        proveThroughNarrowGaps();
        if (edgesShown == edgesBefore) continue;
        // The count grows dearer with the edges: it is taken again only when they have grown by a
        // quarter since the last time, and once all projections are made. Crossings split edges,
        // so it may pass the limit before the edges themselves do: it is taken from half the limit.
        // It is also taken when the edges shown since the last count would, each adding two to it
        // (itself and a split where it crosses another), take that count past the limit: near the
        // limit a few more outlines may settle the answer, and each one projected costs more than
        // the count (traced outlines above all).
        const int grownByAQuarter = 4 * edgesShown >= 5 * edgesAtLastCount;
        const int mayPassTheLimit =
            edgesAtLastCount > 0 && leastAtLastCount + 2 * (edgesShown - edgesAtLastCount) > m_edgeLimit;
        if (2 * edgesShown > m_edgeLimit && (grownByAQuarter || mayPassTheLimit)) {
            edgesAtLastCount = edgesShown;
            leastAtLastCount = CountLeastImprintedEdges(set.m_projectionSheet, shown);
            if (leastAtLastCount > m_edgeLimit) return 1;
        }
    }
    if (edgesShown == 0) return 0;
    if (edgesAtLastCount != edgesShown) leastAtLastCount = CountLeastImprintedEdges(set.m_projectionSheet, shown);
    least = leastAtLastCount;
    return leastAtLastCount > m_edgeLimit ? 1 : 0;
}

int QVFaceProjector::ImprintGoesFirst(const QVProjectionSet& set, const QVFaceProjection& projection,
                                      const AQVList<QVFaceProjection*>& kept, int surelyShown) const {
    if (m_edgeLimit <= 0 || projection.m_projectedBody == 0 || set.m_projectionSheet.IsNull()) return 0;
    // Only where the sheet and the projection together come near the limit: below that the
    // imprint will hardly stop the analysis, and the test is not worth its cost.
    if (2 * (EdgesOf(set.m_projectionSheet).num_entry() + EdgesOf(QVBody(projection.m_projectedBody)).num_entry()) <=
        m_edgeLimit)
        return 0;
    // Known to show beside all that can come before it, the kept ones among them; else tested as in
    // the projection pass before, far beyond the modeller's confusion distance.
    return surelyShown || IsSurelyShown(projection, kept, 1e-5);
}

int QVFaceProjector::BuildProjections(QVProjectionSet* set) {
    if (!set) return 0;
    // The side faces describe this analysis only.
    m_sideFaces.RemoveAll();
    m_tooComplex = 0;
    for (int i = 0; i < set->m_faces.GetCount(); ++i) {
        QVFaceProjection* projection = nullptr;
        if (CreateProjection(set->m_faces[i], set->m_planePoint, set->m_direction, projection) && projection)
            set->m_projections.Add(projection);
    }
    // The projection sheet only gains edges as outlines are imprinted on it, so when the outlines
    // that will surely be imprinted already give it more edges than the limit, the analysis would
    // stop on the limit at the latest after the last of them: it stops here instead, before the
    // rest of the faces are projected and before the silhouette and the imprints (which grow dearer
    // with every step) are worked out. So it does when one of the projections made will surely
    // leave the silhouette an edge without a model edge, for a caller that throws such a result
    // away.
    AQVList<QVFaceProjection*> projected, dropped;
    AQVList<QVFaceProjection*> ahead;
    int leastCounted = -1;
    const int stopped = m_buildSilhouette ? ProjectUntilSureToStop(*set, projected, dropped, ahead, leastCounted) : 0;
    if (stopped != 0) {
        m_tooComplex = stopped == 1 ? 1 : 0;
        m_inexact = stopped == 2 ? 1 : 0;
        return 1;
    }
    for (int i = 0; i < set->m_projections.GetCount(); ++i) {
        QVFaceProjection* projection = set->m_projections[i];
        if (projected.Find(projection)) continue;
        if (!ProjectFace(*projection, set->m_planePoint, set->m_direction, set->m_templateSheet) ||
            projection->m_projectedBody == 0)
            dropped.Add(projection);
    }
    // The list sort gathers before the pivot what compares negative with the pivot first; the
    // comparator is turned round so that the list runs in projection order (nearest first).
    set->m_projections.Sort(
        [](QVFaceProjection* const& pivot, QVFaceProjection* const& item) { return CompareProjections(item, pivot); });
    const auto overLimit = [&](const QVBody& body) {
        return m_edgeLimit > 0 && !body.IsNull() && EdgesOf(body).num_entry() > m_edgeLimit;
    };
    // Every projection is made now. When one of them will surely leave the silhouette an edge with
    // no model edge behind it, a result that is to be thrown away as inexact is not worked out: the
    // analysis stops before the silhouette and the imprints.
    if (m_stopWhenInexact && m_buildSilhouette &&
        HasSurelyUnmappedOutline(set->m_projections, dropped, set->m_direction, set->m_templateSheet.GetBox())) {
        m_inexact = 1;
        return 1;
    }
    // The projections kept so far: the silhouette lies within their union.
    AQVList<QVFaceProjection*> kept;
    // Those that surely show and are still to come will be imprinted on the sheet as it stands
    // (unless the analysis stops before), which already holds the exact imprints of the kept ones:
    // where the fewest edges the sheet can have once they are imprinted exceed the limit, the
    // analysis stops before the subtractions and unions that would lead there.
    int aheadEdges = 0;
    for (int i = 0; i < ahead.GetCount(); ++i) aheadEdges += EdgesOf(QVBody(ahead[i]->m_projectedBody)).num_entry();
    int sheetEdgesCounted = EdgesOf(set->m_projectionSheet).num_entry();
    // The edges of the outlines imprinted since the last count (the pass's last one, over the sheet
    // and the outlines sure to show, to begin with) that were not among those sure to show: each
    // adds to what the sheet will hold once those are imprinted as well.
    int addedEdges = 0;
    // Counted again whenever the sheet has gained edges and could, with all the edges still to
    // come, outgrow the limit; or when the edges added since the last count would, each adding two
    // to it (itself and a split where it crosses another, as in the projection pass), take that
    // count past the limit: crossings give the sheet more edges than its outlines have.
    const auto surelyOutgrows = [&] {
        if (ahead.GetCount() == 0) return false;
        const int sheetEdges = EdgesOf(set->m_projectionSheet).num_entry();
        if (sheetEdges == sheetEdgesCounted) return false;
        if (sheetEdges + aheadEdges <= m_edgeLimit && !(leastCounted >= 0 && leastCounted + 2 * addedEdges > m_edgeLimit))
            return false;
        sheetEdgesCounted = sheetEdges;
        AQVList<int> bodies;
        for (int k = 0; k < ahead.GetCount(); ++k) bodies.Add(ahead[k]->m_projectedBody);
        leastCounted = CountLeastImprintedEdges(set->m_projectionSheet, bodies);
        addedEdges = 0;
        return leastCounted > m_edgeLimit;
    };
    // A projection imprinted, or dropped after all, is no longer to come; one imprinted that was
    // not sure to show adds its edges.
    const auto passed = [&](QVFaceProjection* projection, int imprinted) {
        const int edges = EdgesOf(QVBody(projection->m_projectedBody)).num_entry();
        if (ahead.Remove(projection))
            aheadEdges -= edges;
        else if (imprinted)
            addedEdges += edges;
    };
    // Each imprint converts and searches the whole sheet, which grows with every outline, so the
    // outlines of the kept projections are listed (in `toImprint`, with `listedEdges` edges) and
    // imprinted all at once: after the silhouette steps, or as soon as the edges of the sheet, the
    // listed outlines and those sure to show still to come pass half the limit. From there the steps
    // go one by one as the sheet grows, near the limit choosing their way by its edges and stopping
    // as soon as it passes the limit: the outlines' crossings can take the sheet that far, which the
    // imprint all at once would find only after every subtraction and union of the silhouette steps
    // had been made. Away from the limit what the sheet's edges decide between the steps only
    // chooses the cheaper of two ways to the same silhouette (the subtraction before the union, the
    // union made or owed, the imprint before the silhouette step), and the sheet holding a set of
    // outlines is the same whatever the order they were imprinted in. The outlines are listed, too,
    // while the sheet's least count (the last one taken, over the sheet and the outlines sure to show)
    // with two more for every edge of the outlines listed since that were not sure to show stays
    // within three quarters of the limit: the sheet is then not expected to come near the limit, and
    // the imprints one by one, each converting the whole sheet, would only cost more. So it is where
    // many outlines that share their edges pass half the limit by their edges alone, though their
    // imprint holds far fewer.
    const auto farFromLimit = [&] {
        return leastCounted >= 0 && 4 * (leastCounted + 2 * addedEdges) <= 3 * m_edgeLimit;
    };
    int listing = m_edgeLimit <= 0 || 2 * (EdgesOf(set->m_projectionSheet).num_entry() + aheadEdges) <= m_edgeLimit ||
                  farFromLimit();
    QVTagList toImprint;
    int listedEdges = 0;
    const auto imprintListed = [&] {
        ImprintAll(toImprint, set->m_projectionSheet);
        toImprint = QVTagList();
        listedEdges = 0;
    };
    // The silhouette steps and the imprints, one projection after another in projection order.
    for (int i = 0; i < set->m_projections.GetCount(); ++i) {
        QVFaceProjection* projection = set->m_projections[i];
        if (dropped.Find(projection)) continue;
        const QVBody projected(projection->m_projectedBody);
        if (!listing && surelyOutgrows()) {
            m_tooComplex = 1;
            break;
        }
        // The silhouette step and the imprint work on different bodies, and the analysis stops once
        // either outgrows the limit. A projection that surely shows is imprinted in any case, so
        // near the limit it is imprinted first: when that takes the sheet beyond the limit, or the
        // sheet with the projections still to come surely will, the subtraction and the unions, the
        // dearest steps of a large silhouette, are not made only to be thrown away.
        int imprintedFirst = 0;
        const int surelyShown = ahead.Find(projection) ? 1 : 0;
        if (!listing && m_buildSilhouette && ImprintGoesFirst(*set, *projection, kept, surelyShown)) {
            ImprintProjection(projected, set->m_projectionSheet);
            passed(projection, 1);
            if (overLimit(set->m_projectionSheet) || surelyOutgrows()) {
                m_tooComplex = 1;
                break;
            }
            imprintedFirst = 1;
        }
        if (m_buildSilhouette && !AddToSilhouette(*set, *projection, kept, surelyShown)) {
            dropped.Add(projection);
            passed(projection, 0);
            continue;
        }
        kept.Add(projection);
        // A silhouette beyond the limit stops the analysis whatever the imprint gives.
        if (overLimit(set->CurrentSilhouette())) {
            m_tooComplex = 1;
            break;
        }
        if (listing) {
            toImprint.push(projection->m_projectedBody);
            listedEdges += EdgesOf(projected).num_entry();
            passed(projection, 1);
            if (m_edgeLimit > 0 &&
                2 * (EdgesOf(set->m_projectionSheet).num_entry() + listedEdges + aheadEdges) > m_edgeLimit &&
                !farFromLimit()) {
                imprintListed();
                listing = 0;
                if (overLimit(set->m_projectionSheet)) {
                    m_tooComplex = 1;
                    break;
                }
            }
            continue;
        }
        if (!imprintedFirst) {
            ImprintProjection(projected, set->m_projectionSheet);
            passed(projection, 1);
        }
        if (overLimit(set->m_projectionSheet)) {
            m_tooComplex = 1;
            break;
        }
        // The silhouette's edges lie on the outlines imprinted on the sheet, split where those
        // cross, so the silhouette has no more edges than the sheet: while the sheet keeps within
        // half the limit, sheets waiting to be united into the silhouette cannot take it beyond
        // the limit. Past that it is made whole and counted.
        // (The first projection kept, while it stands for the silhouette, is no sheet to unite.)
        const int toUnite = set->m_pendingSilhouette.GetCount() - (set->m_silhouette.IsNull() ? 1 : 0);
        if (m_buildSilhouette && toUnite > 0 && m_edgeLimit > 0 &&
            2 * EdgesOf(set->m_projectionSheet).num_entry() > m_edgeLimit) {
            // The union here is only counted: when the most edges it can have keep within the
            // limit it is owed instead, and made (as it would be now) before the silhouette is next
            // worked on; after the last projection it is not made at all.
            if (SilhouetteSurelyWithinLimit(*set)) {
                set->m_unionOwed = 1;
                continue;
            }
            // The next projection's step begins by asking whether the sheet with the outlines sure
            // to show still to come surely outgrows the limit. Nothing that question reads changes
            // before then, so it is asked now: when the answer stops the analysis, the union (the
            // dearest step of a large silhouette) is not made only to be counted.
            int later = 0;
            for (int k = i + 1; k < set->m_projections.GetCount() && !later; ++k)
                later = dropped.Find(set->m_projections[k]) ? 0 : 1;
            if (later && surelyOutgrows()) {
                m_tooComplex = 1;
                break;
            }
            MakeSilhouetteWhole(*set);
            if (overLimit(set->m_silhouette)) {
                m_tooComplex = 1;
                break;
            }
        }
    }
    if (!m_tooComplex && listing) {
        imprintListed();
        if (overLimit(set->m_projectionSheet)) m_tooComplex = 1;
    }
    for (int i = 0; i < dropped.GetCount(); ++i) {
        set->m_projections.Remove(dropped[i]);
        set->TakeOverPending(dropped[i]->m_projectedBody);
        delete dropped[i];
    }
    return 1;
}

}  // namespace genmill
