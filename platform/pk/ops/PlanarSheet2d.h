// The plane's own coordinates for sheets lying in one plane: their faces' edges as segments, circular
// arcs and stretches of other curves of the plane, the amounts and tests over them (areas, nearest
// points, winding numbers) and the judge of where two edges meet, surely or not. Shared by the direct
// roads of booleans of such sheets and of the split of a plane face by lines and arcs. Internal to the
// kernel layer: includes OCCT headers.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

namespace kivu::pk::ops {

// The sources of the layer are batched into larger units: the helpers keep to a namespace of their own.
namespace planar_sheet {

// Tolerances the road accepts: above the largest the bodies are left to OCCT's fuzzier judgement;
// below the smallest the smallest stands in. The judge of one tolerance for all edges takes bodies up
// to kLargestTolerance; the arrangement, which judges two edges by the looser of their own
// tolerances, takes edges up to kLargestEdgeTolerance.
constexpr double kLargestTolerance = 1e-6;
constexpr double kLargestEdgeTolerance = 1e-5;
constexpr double kSmallestTolerance = 1e-7;
// Points this many tolerances or fewer from an edge, but farther than the tolerance, are too near to
// tell whether they touch it.
constexpr double kDoubtfulBand = 10.0;
// Planes and circle axes count as parallel within this (the sine of their angle, nearly).
constexpr double kParallel = 1e-12;
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct P2 {
  double x = 0.0, y = 0.0;
};
inline P2 operator+(P2 a, P2 b) { return {a.x + b.x, a.y + b.y}; }
inline P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
inline P2 operator*(P2 a, double k) { return {a.x * k, a.y * k}; }
inline double Dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
inline double Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
inline double Norm(P2 a) { return std::hypot(a.x, a.y); }

// The angle in [0, 2 pi).
inline double Turn(double a) {
  a = std::fmod(a, kTwoPi);
  if (a < 0.0) a += kTwoPi;
  return a >= kTwoPi ? 0.0 : a;
}

// A curve of the plane other than a line or a circle (a B-curve, say), read through its samples
// (PlanarSheetFreeCurve.h). Its points are placed by a length `u` along it, which runs as its arc
// length does between the samples.
class FreeCurve2;
P2 FreeAt(const FreeCurve2& c, double u);
P2 FreeTangent(const FreeCurve2& c, double u);
void FreeNearest(const FreeCurve2& c, P2 p, double lo, double hi, double& u, double& d);
double FreeTwiceArea(const FreeCurve2& c, double lo, double hi);
double FreeSubtended(const FreeCurve2& c, P2 p, double lo, double hi);

// An edge in the plane as its face runs along it: a segment from a to b, or an arc about c of radius r
// from the angle t0 through the signed sweep (anticlockwise positive), ending at b; or, with `free`,
// the stretch of a free curve from its length u0 run forwards (dir 1) or backwards (dir -1).
struct Edge2 {
  bool arc = false;
  const FreeCurve2* free = nullptr;
  double u0 = 0.0, dir = 1.0;
  bool full = false;  // a whole circle: a and b are its one vertex
  // An edge of two faces of one tool that lie on either side of it: inside the tools, not on their
  // boundary.
  bool inner = false;
  P2 a, b, c;
  double r = 0.0, t0 = 0.0, sweep = 0.0;
  double length = 0.0;
  // The edge's own tolerance: the largest of its own and its vertices', the smallest at least.
  double tol = kSmallestTolerance;
  // The least of those; the edge's own, and its vertices' at a and at b (each the smallest at least).
  double least = kSmallestTolerance;
  double tol_edge = kSmallestTolerance, tol_a = kSmallestTolerance, tol_b = kSmallestTolerance;
};

// OCCT's boolean finds two edges (or an end and an edge, or two ends) touching within the sum of
// their tolerances. The arrangement takes them as touching within the looser of the two tolerances
// (PairTolerance), as apart beyond kPairBand times the sum (PairBand), and cannot tell between: OCCT's
// own threshold lies in that band, whatever the other tolerances of the bodies. Between edges of one
// tolerance the band is kDoubtfulBand tolerances wide, as for the judge of one tolerance.
constexpr double kPairBand = 0.5 * kDoubtfulBand;
inline double PairTolerance(const Edge2& e, const Edge2& g) { return std::max(e.tol, g.tol); }
inline double PairBand(const Edge2& e, const Edge2& g) { return kPairBand * (e.tol + g.tol); }

struct Face2 {
  std::vector<Edge2> edges;
  std::vector<TopoDS_Shape> shapes;  // the edges' shapes, as the face has them
};

// Twice the signed area the edge sweeps about the origin (Green's theorem over a line or an arc).
inline double TwiceArea(const Edge2& e) {
  if (e.free) {
    const double a = FreeTwiceArea(*e.free, std::min(e.u0, e.u0 + e.dir * e.length), std::max(e.u0, e.u0 + e.dir * e.length));
    return e.dir > 0.0 ? a : -a;
  }
  return e.arc ? Cross(e.c, e.b - e.a) + e.r * e.r * e.sweep : Cross(e.a, e.b);
}

// Twice the face's area, signed: positive when its outer loop runs anticlockwise in the plane's
// coordinates.
inline double TwiceArea(const Face2& f) {
  double sum = 0.0;
  for (const Edge2& e : f.edges) sum += TwiceArea(e);
  return sum;
}

// The point of the edge at arc length s from its start.
inline P2 At(const Edge2& e, double s) {
  if (e.free) return FreeAt(*e.free, e.u0 + e.dir * s);
  if (!e.arc) return e.a + (e.b - e.a) * (s / e.length);
  const double t = e.t0 + (e.sweep > 0.0 ? 1.0 : -1.0) * s / e.r;
  return e.c + P2{std::cos(t), std::sin(t)} * e.r;
}

// The unit direction in which the edge runs at arc length s.
inline P2 Tangent(const Edge2& e, double s) {
  if (e.free) return FreeTangent(*e.free, e.u0 + e.dir * s) * e.dir;
  if (!e.arc) return (e.b - e.a) * (1.0 / e.length);
  const double sense = e.sweep > 0.0 ? 1.0 : -1.0;
  const double t = e.t0 + sense * s / e.r;
  return P2{-std::sin(t), std::cos(t)} * sense;
}

// The arc length of the edge's point nearest to p, and its distance from p.
inline void Nearest(const Edge2& e, P2 p, double& s, double& d) {
  if (e.free) {
    double u = 0.0;
    FreeNearest(*e.free, p, std::min(e.u0, e.u0 + e.dir * e.length), std::max(e.u0, e.u0 + e.dir * e.length), u, d);
    s = std::clamp((u - e.u0) * e.dir, 0.0, e.length);
    return;
  }
  if (!e.arc) {
    const P2 ab = e.b - e.a;
    const double t = std::clamp(Dot(p - e.a, ab) / (e.length * e.length), 0.0, 1.0);
    s = t * e.length;
    d = Norm(p - (e.a + ab * t));
    return;
  }
  const P2 v = p - e.c;
  const double rho = Norm(v);
  if (rho <= 1e-300) {
    s = 0.0;
    d = e.r;
    return;
  }
  const double ang = std::atan2(v.y, v.x);
  const double from_start = e.sweep > 0.0 ? Turn(ang - e.t0) : Turn(e.t0 - ang);
  if (e.full || from_start <= std::abs(e.sweep)) {
    s = from_start * e.r;
    d = std::abs(rho - e.r);
    return;
  }
  const double da = Norm(p - e.a), db = Norm(p - e.b);
  if (da <= db) {
    s = 0.0;
    d = da;
  } else {
    s = e.length;
    d = db;
  }
}

inline double Distance(const Edge2& e, P2 p) {
  double s = 0.0, d = 0.0;
  Nearest(e, p, s, d);
  return d;
}

inline double DistanceToFace(const Face2& f, P2 p) {
  double d = 1e300;
  for (const Edge2& e : f.edges) d = std::min(d, Distance(e, p));
  return d;
}

// The angle through which the edge turns as seen from p, a point off the edge. An arc turns as its
// chord does, and a whole turn more when p lies between the arc and the chord; the side of the chord
// and the chord's angle are read from one cross product, so that a point on the chord gets one
// answer from both.
inline double Subtended(const Edge2& e, P2 p) {
  if (e.free) {
    const double a = FreeSubtended(*e.free, p, std::min(e.u0, e.u0 + e.dir * e.length), std::max(e.u0, e.u0 + e.dir * e.length));
    return e.dir > 0.0 ? a : -a;
  }
  if (e.arc && e.full) return Norm(p - e.c) < e.r ? (e.sweep > 0.0 ? kTwoPi : -kTwoPi) : 0.0;
  const P2 pa = e.a - p, pb = e.b - p;
  const double k = Cross(e.b - e.a, p - e.a) + 0.0;  // Cross(pa, pb), with no negative zero
  const double angle = std::atan2(k, Dot(pa, pb));
  if (!e.arc) return angle;
  // An anticlockwise arc lies right of its chord, a clockwise one left of it.
  const bool between = Norm(p - e.c) < e.r && (e.sweep > 0.0 ? k < 0.0 : k >= 0.0);
  return between ? angle + (e.sweep > 0.0 ? kTwoPi : -kTwoPi) : angle;
}

// The winding number of the face's boundary about p (a point well off it), or a value that is not a
// whole number when the sum does not come out as one.
inline double Winding(const Face2& f, P2 p) {
  double sum = 0.0;
  for (const Edge2& e : f.edges) sum += Subtended(e, p);
  return sum / kTwoPi;
}

// Whether p, well off the face's boundary, lies inside the face; false in `sure` when the winding
// number does not come out nearly whole. The edges of a loop meet within their tolerance, not
// exactly: each gap turns the sum by at most its width over its distance from p, a tenth of a radian
// at the nearest a point is judged from.
inline bool Inside(const Face2& f, P2 p, bool& sure) {
  const double w = Winding(f, p);
  const double whole = std::round(w);
  sure = std::abs(w - whole) < 0.05 && std::abs(whole) <= 1.0;
  return whole != 0.0;
}

class Plane2 {
 public:
  // The frame's own normal X ^ Y: anticlockwise in the plane's coordinates turns about it, whichever
  // way the plane's axis points.
  explicit Plane2(const gp_Ax3& ax)
      : o_(ax.Location().XYZ()), x_(ax.XDirection().XYZ()), y_(ax.YDirection().XYZ()), n_(x_.Crossed(y_)) {}

  P2 Of(const gp_Pnt& p, double& off) const {
    const gp_XYZ d = p.XYZ() - o_;
    off = std::max(off, std::abs(d.Dot(n_)));
    return {d.Dot(x_), d.Dot(y_)};
  }
  // The point of the plane at the coordinates p.
  gp_Pnt At(P2 p) const { return gp_Pnt(o_ + x_ * p.x + y_ * p.y); }
  const gp_XYZ& Normal() const { return n_; }
  const gp_XYZ& X() const { return x_; }
  const gp_XYZ& Y() const { return y_; }

 private:
  gp_XYZ o_, x_, y_, n_;
};

// What the bodies come to in the plane: their faces, the largest tolerance of their faces, edges and
// vertices, and the largest distance of their planes, lines and circles off the target's plane.
struct Bodies2 {
  std::vector<Face2> target, tools;
  double tolerance = 0.0;
  double off = 0.0;
  // The free curves the faces' edges lie on, each read once for an edge shared by two faces.
  std::vector<std::shared_ptr<const FreeCurve2>> free;
  std::vector<std::pair<const void*, TopLoc_Location>> free_of;  // the edge each was read for
};

// The free curve `curve` (a basis curve, placed by `loc`) from `first` to `last`, run backwards when
// `reversed`, as an edge in the plane's coordinates, read once per edge shape `edge` into `b`; false
// when it cannot be sampled surely (PlanarSheetFreeCurve.cpp).
bool FreeCurveIn(const Handle(Geom_Curve)& curve, const TopLoc_Location& loc, double first, double last,
                 bool reversed, const void* edge, const Plane2& plane, Edge2& out, Bodies2& b);

// The line or circle `curve` (a basis curve, placed by `loc`) from `first` to `last`, run backwards
// when `reversed`, in the plane's coordinates, the largest distance of its points off the plane in
// `off`; false for a curve of another kind, a circle whose axis is not the plane's normal, or one of
// no radius.
inline bool CurveIn(const Handle(Geom_Curve)& curve, const TopLoc_Location& loc, double first, double last,
                    bool reversed, const Plane2& plane, Edge2& out, double& off) {
  const gp_Trsf trsf = loc.Transformation();
  if (curve->DynamicType() == STANDARD_TYPE(Geom_Line)) {
    gp_Lin lin = Handle(Geom_Line)::DownCast(curve)->Lin();
    if (!loc.IsIdentity()) lin.Transform(trsf);
    out.arc = false;
    out.a = plane.Of(ElCLib::Value(first, lin), off);
    out.b = plane.Of(ElCLib::Value(last, lin), off);
    if (reversed) std::swap(out.a, out.b);
    out.length = Norm(out.b - out.a);
    return true;
  }
  if (curve->DynamicType() == STANDARD_TYPE(Geom_Circle)) {
    gp_Circ circ = Handle(Geom_Circle)::DownCast(curve)->Circ();
    if (!loc.IsIdentity()) circ.Transform(trsf);
    const double along = circ.Axis().Direction().XYZ().Dot(plane.Normal());
    if (std::abs(along) < 1.0 - kParallel) return false;
    const double s = along > 0.0 ? 1.0 : -1.0;
    const gp_XYZ xc = circ.XAxis().Direction().XYZ();
    const double phi = std::atan2(xc.Dot(plane.Y()), xc.Dot(plane.X()));
    out.arc = true;
    out.c = plane.Of(circ.Location(), off);
    out.r = circ.Radius();
    out.full = last - first >= kTwoPi - 1e-9;
    out.t0 = phi + s * (reversed ? last : first);
    out.sweep = s * (last - first) * (reversed ? -1.0 : 1.0);
    out.length = out.r * std::abs(out.sweep);
    out.a = plane.Of(ElCLib::Value(reversed ? last : first, circ), off);
    out.b = plane.Of(ElCLib::Value(reversed ? first : last, circ), off);
    return out.r > 0.0;
  }
  return false;
}

inline bool EdgeOf(const TopoDS_Edge& edge, const Plane2& plane, Edge2& out, Bodies2& b) {
  if (BRep_Tool::Degenerated(edge)) return false;
  const TopAbs_Orientation ori = edge.Orientation();
  if (ori != TopAbs_FORWARD && ori != TopAbs_REVERSED) return false;
  TopoDS_Vertex v0, v1;
  TopExp::Vertices(edge, v0, v1);
  if (v0.IsNull() || v1.IsNull()) return false;
  const double own = std::max({kSmallestTolerance, BRep_Tool::Tolerance(edge), BRep_Tool::Tolerance(v0),
                               BRep_Tool::Tolerance(v1)});
  b.tolerance = std::max(b.tolerance, own);
  // Tolerances above the usual refuse the bodies whatever their curves: nothing more is read.
  if (own > kLargestEdgeTolerance) return false;
  TopLoc_Location loc;
  double first = 0.0, last = 0.0;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, loc, first, last);
  if (curve.IsNull() || !(last > first)) return false;
  while (curve->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
    curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
  const bool read =
      curve->DynamicType() != STANDARD_TYPE(Geom_Line) && curve->DynamicType() != STANDARD_TYPE(Geom_Circle)
          ? FreeCurveIn(curve, loc, first, last, ori == TopAbs_REVERSED, edge.TShape().get(), plane, out, b)
          : CurveIn(curve, loc, first, last, ori == TopAbs_REVERSED, plane, out, b.off);
  out.tol = own;
  out.tol_edge = std::max(kSmallestTolerance, BRep_Tool::Tolerance(edge));
  out.tol_a = std::max(kSmallestTolerance, BRep_Tool::Tolerance(ori == TopAbs_REVERSED ? v1 : v0));
  out.tol_b = std::max(kSmallestTolerance, BRep_Tool::Tolerance(ori == TopAbs_REVERSED ? v0 : v1));
  out.least = std::min({out.tol_edge, out.tol_a, out.tol_b});
  return read;
}

inline bool FaceOf(const TopoDS_Face& face, const Plane2& plane, Face2& out, Bodies2& b) {
  TopLoc_Location loc;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, loc);
  if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
  gp_Pln pln = Handle(Geom_Plane)::DownCast(surface)->Pln();
  if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
  if (std::abs(pln.Axis().Direction().XYZ().Dot(plane.Normal())) < 1.0 - kParallel) return false;
  plane.Of(pln.Location(), b.off);
  b.tolerance = std::max(b.tolerance, BRep_Tool::Tolerance(face));
  // An edge met twice in one face (a slit or a seam) bounds the face on both sides: not judged here.
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    if (!seen.Add(ex.Current())) return false;
    Edge2 e;
    if (!EdgeOf(TopoDS::Edge(ex.Current()), plane, e, b)) return false;
    out.edges.push_back(e);
    out.shapes.push_back(ex.Current());
  }
  return !out.edges.empty();
}

// Marks the edges that two faces of one body share from either side: each face runs along the edge
// with its inside on its left when it runs anticlockwise, on its right when clockwise.
inline void MarkInner(std::vector<Face2>& faces, size_t from) {
  NCollection_DataMap<TopoDS_Shape, std::vector<std::pair<size_t, size_t>>, TopTools_ShapeMapHasher> uses;
  for (size_t i = from; i < faces.size(); ++i)
    for (size_t j = 0; j < faces[i].shapes.size(); ++j) {
      if (!uses.IsBound(faces[i].shapes[j])) uses.Bind(faces[i].shapes[j], {});
      uses.ChangeFind(faces[i].shapes[j]).push_back({i, j});
    }
  std::vector<double> turn(faces.size(), 0.0);
  for (size_t i = from; i < faces.size(); ++i) turn[i] = TwiceArea(faces[i]);
  for (NCollection_DataMap<TopoDS_Shape, std::vector<std::pair<size_t, size_t>>, TopTools_ShapeMapHasher>::Iterator it(
           uses);
       it.More(); it.Next()) {
    const std::vector<std::pair<size_t, size_t>>& u = it.Value();
    if (u.size() != 2 || u[0].first == u[1].first) continue;
    Edge2& e0 = faces[u[0].first].edges[u[0].second];
    Edge2& e1 = faces[u[1].first].edges[u[1].second];
    const double t0 = turn[u[0].first], t1 = turn[u[1].first];
    if (!(std::abs(t0) > 0.0) || !(std::abs(t1) > 0.0)) continue;
    // Both faces read a free curve once, each running it one way.
    const bool same_way = e0.free  ? e0.free == e1.free && e0.dir == e1.dir
                          : e0.arc ? (e0.sweep > 0.0) == (e1.sweep > 0.0)
                                   : Norm(e0.a - e1.a) < Norm(e0.a - e1.b);
    const bool same_turn = (t0 > 0.0) == (t1 > 0.0);
    if (same_way != same_turn) e0.inner = e1.inner = true;
  }
}

inline bool FacesOf(const TopoDS_Shape& shape, const Plane2& plane, std::vector<Face2>& out, Bodies2& b) {
  const size_t from = out.size();
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    out.emplace_back();
    if (!FaceOf(TopoDS::Face(ex.Current()), plane, out.back(), b)) return false;
  }
  MarkInner(out, from);
  // Only faces: a wire or vertex of a sheet lying loose would take part in OCCT's boolean too.
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) return false;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX, TopAbs_EDGE); ex.More(); ex.Next()) return false;
  return !out.empty();
}

// Where the lines of the segments e and g cross, in x; false when they run parallel.
inline bool LinesCross(const Edge2& e, const Edge2& g, P2& x) {
  const P2 de = (e.b - e.a) * (1.0 / e.length), dg = (g.b - g.a) * (1.0 / g.length);
  const double sine = Cross(de, dg);
  if (std::abs(sine) <= 1e-12) return false;
  const double t = Cross(g.a - e.a, dg) / sine;
  x = e.a + de * t;
  return true;
}

// Where the segment l and the arc k meet, to the tolerance `tol` and the doubtful band `near`: each
// point where their carriers cross, or touch, is handed to `contact`, which adds it where it lies on
// both edges and says false when it lies near both but not surely on both. Carriers touching within
// the tolerance meet at the touching point when `touch_meets`; otherwise, and when they nearly touch,
// the meeting is doubtful (false) if the touching point comes near both edges.
template <class Contact>
bool LineCircleMeet(const Edge2& l, const Edge2& k, double tol, double near, bool touch_meets, Contact&& contact) {
  const P2 d = (l.b - l.a) * (1.0 / l.length);
  const P2 foot = l.a + d * Dot(k.c - l.a, d);
  const double h = Norm(k.c - foot);
  const double gap = h - k.r;
  if (gap > near) return true;
  const double half = std::sqrt(std::max(0.0, k.r * k.r - h * h));
  if (std::abs(gap) <= near) {
    if (touch_meets && std::abs(gap) <= tol) return contact(foot);
    const double reach = near + half;
    return !(Distance(l, foot) <= reach && Distance(k, foot) <= reach);
  }
  return contact(foot + d * half) && contact(foot - d * half);
}

// Where the arcs e and g meet, as LineCircleMeet has it. Arcs of one circle meet only at ends of
// theirs, which are not looked for here; arcs of nearly one circle, or of nearly concentric ones,
// meet doubtfully.
template <class Contact>
bool CircleCircleMeet(const Edge2& e, const Edge2& g, double tol, double near, bool touch_meets, Contact&& contact) {
  const P2 cc = g.c - e.c;
  const double d = Norm(cc);
  if (d <= tol && std::abs(e.r - g.r) <= tol) return true;  // one circle
  const double outer = d - (e.r + g.r), inner = d - std::abs(e.r - g.r);
  if (outer > near || inner < -near) return true;  // apart, or one inside the other
  if (d <= near) return false;                     // nearly one circle, or nearly concentric
  const P2 u = cc * (1.0 / d);
  if (std::abs(outer) <= near || std::abs(inner) <= near) {
    const bool outside = std::abs(outer) <= near;
    const P2 touch = e.c + u * ((outside || e.r > g.r) ? e.r : -e.r);
    if (touch_meets && std::abs(outside ? outer : inner) <= tol) return contact(touch);
    const double reach = near + std::sqrt(8.0 * std::max(e.r, g.r) * near);
    return !(Distance(e, touch) <= reach && Distance(g, touch) <= reach);
  }
  const double a = (d * d + e.r * e.r - g.r * g.r) / (2.0 * d);
  const double h = std::sqrt(std::max(0.0, e.r * e.r - a * a));
  const P2 base = e.c + u * a, across{-u.y, u.x};
  return contact(base + across * h) && contact(base - across * h);
}

enum class Reach { Apart, Enters, Doubtful };

class Judge {
 public:
  explicit Judge(double tol) : tol_(tol), near_(kDoubtfulBand * tol) {}
  // Touching within `tol`, doubtful within `near` (no less than `tol`).
  Judge(double tol, double near) : tol_(tol), near_(std::max(tol, near)) {}

  // Whether the tool edge enters the inside of the face.
  Reach EdgeIntoFace(const Edge2& e, const Face2& f) const {
    std::vector<double> cuts{0.0, e.length};
    for (const Edge2& g : f.edges)
      if (!Meet(e, g, cuts)) return Reach::Doubtful;
    std::sort(cuts.begin(), cuts.end());
    double from = 0.0;
    for (size_t i = 1; i < cuts.size(); ++i) {
      const double to = cuts[i];
      // The same point of the edge. A short piece needs no rule of its own: its middle is judged by
      // its distance from the boundary like any other's, and lies on it or too near it to tell when
      // the piece is short and one of its ends is a cut.
      if (to - from <= 2.0 * tol_) continue;
      const Reach r = Piece(e, f, from, to);
      if (r != Reach::Apart) return r;
      from = to;
    }
    return Reach::Apart;
  }

  // A point well inside the face and well off every edge of the faces given, with whether it lies
  // inside them; false when no such point was found.
  bool InsideOf(const Face2& f, const std::vector<Face2>& others, bool& inside) const {
    double lo_x = 1e300, lo_y = 1e300, hi_x = -1e300, hi_y = -1e300;
    const auto add = [&](P2 p) {
      lo_x = std::min(lo_x, p.x), lo_y = std::min(lo_y, p.y), hi_x = std::max(hi_x, p.x), hi_y = std::max(hi_y, p.y);
    };
    for (const Edge2& e : f.edges) {
      add(e.a);
      add(e.b);
      add(At(e, 0.5 * e.length));
    }
    const double size = std::hypot(hi_x - lo_x, hi_y - lo_y);
    for (const double depth : {1e-2, 1e-3})
      for (const Edge2& e : f.edges)
        for (const double at : {0.5, 0.25, 0.75}) {
          const double s = at * e.length;
          const P2 q = At(e, s);
          const P2 ahead = At(e, std::min(e.length, s + 1e-3 * e.length)) - At(e, std::max(0.0, s - 1e-3 * e.length));
          const double n = Norm(ahead);
          if (!(n > 0.0)) continue;
          const double step = std::min(depth * size, 0.25 * e.length);
          for (const double side : {1.0, -1.0}) {
            const P2 p = q + P2{-ahead.y, ahead.x} * (side * step / n);
            if (!Clear(p, f) || !Clear(p, others)) continue;
            bool sure = false;
            if (!Inside(f, p, sure) || !sure) continue;
            inside = false;
            for (const Face2& o : others) {
              const bool in = Inside(o, p, sure);
              if (!sure) return false;
              inside = inside || in;
            }
            return true;
          }
        }
    return false;
  }

  double Near() const { return near_; }
  double Tol() const { return tol_; }

  // Adds the arc lengths of e where it meets g (its crossings with g, g's ends on it, and its own ends
  // where they lie on g); false when they meet doubtfully.
  bool Cuts(const Edge2& e, const Edge2& g, std::vector<double>& cuts) const { return Meet(e, g, cuts); }
  // Adds the cuts of e where the ends of either edge lie on the other; false when an end lies near
  // the other edge but not on it. Free curves are met so far, their crossings found elsewhere.
  bool EndsMeet(const Edge2& e, const Edge2& g, std::vector<double>& cuts) const {
    return EndOn(e, e.a, g, true, cuts) && EndOn(e, e.b, g, true, cuts) && EndOn(e, g.a, e, false, cuts) &&
           EndOn(e, g.b, e, false, cuts);
  }

 private:
  bool Clear(P2 p, const Face2& f) const { return DistanceToFace(f, p) > 10.0 * near_; }
  bool Clear(P2 p, const std::vector<Face2>& faces) const {
    for (const Face2& f : faces)
      if (!Clear(p, f)) return false;
    return true;
  }

  // The piece of e from `from` to `to`, which crosses no edge of f: on the face's boundary, inside the
  // face or outside it, judged by its middle point.
  Reach Piece(const Edge2& e, const Face2& f, double from, double to) const {
    const P2 m = At(e, 0.5 * (from + to));
    const double d = DistanceToFace(f, m);
    if (d <= 2.0 * tol_) {
      // Along the boundary: the whole piece, not only its middle.
      for (const double at : {0.25, 0.75})
        if (DistanceToFace(f, At(e, from + at * (to - from))) > 2.0 * tol_) return Reach::Doubtful;
      return Reach::Apart;
    }
    if (d <= near_) return Reach::Doubtful;
    bool sure = false;
    const bool in = Inside(f, m, sure);
    if (!sure) return Reach::Doubtful;
    return in ? Reach::Enters : Reach::Apart;
  }

  // Adds the arc length on e of x, a point where the carriers of e and g meet, when it lies on both
  // edges; false when it lies near both of them but not surely on both.
  bool Contact(const Edge2& e, const Edge2& g, P2 x, std::vector<double>& cuts) const {
    double se = 0.0, de = 0.0, sg = 0.0, dg = 0.0;
    Nearest(e, x, se, de);
    Nearest(g, x, sg, dg);
    if (de > near_ || dg > near_) return true;
    if (de <= tol_ && dg <= tol_) {
      cuts.push_back(se);
      return true;
    }
    return false;
  }

  // An end of one edge on or near the other: a cut of e where it touches; false when it is near but
  // not on it.
  bool EndOn(const Edge2& e, P2 end, const Edge2& other, bool end_of_e, std::vector<double>& cuts) const {
    double s = 0.0, d = 0.0;
    Nearest(other, end, s, d);
    if (d > near_) return true;
    if (d > tol_) return false;
    if (!end_of_e) {
      double se = 0.0, de = 0.0;
      Nearest(e, end, se, de);
      cuts.push_back(se);
    }
    return true;
  }

  // Adds the cuts of e where it meets g; false when they meet doubtfully.
  bool Meet(const Edge2& e, const Edge2& g, std::vector<double>& cuts) const {
    if (!EndOn(e, e.a, g, true, cuts) || !EndOn(e, e.b, g, true, cuts) || !EndOn(e, g.a, e, false, cuts) ||
        !EndOn(e, g.b, e, false, cuts))
      return false;
    // Where a free curve crosses another this judge cannot tell: doubtful.
    if (e.free || g.free) return false;
    if (!e.arc && !g.arc) return LineLine(e, g, cuts);
    if (!e.arc) return LineCircle(e, g, e, g, cuts);
    if (!g.arc) return LineCircle(g, e, e, g, cuts);
    return CircleCircle(e, g, cuts);
  }

  bool LineLine(const Edge2& e, const Edge2& g, std::vector<double>& cuts) const {
    // Parallel lines meet only along a common stretch, whose ends are ends of the edges: found above.
    P2 x;
    if (!LinesCross(e, g, x)) return true;
    return Contact(e, g, x, cuts);
  }

  // The line `l` and the circle `k`, one of them e, the other g. Touching surely only within the
  // tolerance, and only if the touching point lies on both edges.
  bool LineCircle(const Edge2& l, const Edge2& k, const Edge2& e, const Edge2& g, std::vector<double>& cuts) const {
    return LineCircleMeet(l, k, tol_, near_, true, [&](P2 x) { return Contact(e, g, x, cuts); });
  }

  // The ends where the arcs lie on one circle are found above.
  bool CircleCircle(const Edge2& e, const Edge2& g, std::vector<double>& cuts) const {
    return CircleCircleMeet(e, g, tol_, near_, true, [&](P2 x) { return Contact(e, g, x, cuts); });
  }

  double tol_, near_;
};

}  // namespace planar_sheet

}  // namespace kivu::pk::ops
