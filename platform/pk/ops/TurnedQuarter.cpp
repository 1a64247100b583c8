#include "pk/ops/TurnedQuarter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>

#include "pk/ops/QuarterVolume.h"
#include "pk/ops/ResultBodies.h"

namespace kivu::pk::ops {

namespace {

constexpr double kTwoPi = 6.283185307179586476925;

// The wedge's frame: the line's point and direction, the first half-plane's direction and the one a
// quarter turn on about the line.
struct Frame {
  gp_XYZ o, d, a, b;
  gp_Pnt At(double h, double r, double t) const {
    return gp_Pnt(o + h * d + r * (std::cos(t) * a + std::sin(t) * b));
  }
  double Station(const gp_Pnt& p) const { return (p.XYZ() - o).Dot(d); }
  double Radius(const gp_Pnt& p) const {
    const gp_XYZ v = p.XYZ() - o;
    return (v - v.Dot(d) * d).Modulus();
  }
};

bool Coaxial(const gp_Ax1& axis, const gp_Lin& line) {
  return axis.Direction().IsParallel(line.Direction(), 1e-9) && line.Distance(axis.Location()) <= Precision::Confusion();
}

// The radius of an edge that is a full circle about the line; false for any other edge.
bool RingRadius(const TopoDS_Edge& edge, const gp_Lin& line, double& radius) {
  double first = 0.0, last = 0.0;
  if (BRep_Tool::Curve(edge, first, last).IsNull()) return false;
  const BRepAdaptor_Curve curve(edge);
  if (curve.GetType() != GeomAbs_Circle) return false;
  const gp_Circ circle = curve.Circle();
  if (!Coaxial(circle.Axis(), line)) return false;
  if (std::abs(std::abs(last - first) - kTwoPi) > 1e-9) return false;
  radius = circle.Radius();
  return true;
}

// The radii of the face's boundary circles; false when an edge other than a seam or a degenerate
// edge is no full circle about the line.
bool RingRadii(const TopoDS_Face& face, const gp_Lin& line, std::vector<double>& radii) {
  radii.clear();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(face, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, face)) continue;
    double r = 0.0;
    if (!RingRadius(e, line, r)) return false;
    radii.push_back(r);
  }
  return true;
}

// The pieces made so far: the faces on the body's faces (with the face each comes from) and the edges
// each half-plane's face is bounded by.
struct Pieces {
  std::vector<std::pair<TopoDS_Face, TopoDS_Face>> faces;  // body's face, its piece
  std::vector<TopoDS_Edge> sides[2];
  double shortest_seen = 1e300;
};

bool AddEdge(std::vector<TopoDS_Edge>& side, const TopoDS_Edge& edge, double length, Pieces& pieces) {
  if (edge.IsNull()) return false;
  pieces.shortest_seen = std::min(pieces.shortest_seen, length);
  side.push_back(edge);
  return true;
}

// A plane square to the line, bounded by one circle (a disc about the line) or two (a ring): its
// sector over the wedge, on the same plane, run counter-clockwise about the plane's normal.
bool PlanePiece(const TopoDS_Face& face, const Frame& f, const TurnedWedge& w, const std::vector<double>& radii,
                Pieces& pieces) {
  if (radii.empty() || radii.size() > 2) return false;
  const double outer = *std::max_element(radii.begin(), radii.end());
  const double inner = radii.size() == 2 ? *std::min_element(radii.begin(), radii.end()) : 0.0;
  if (radii.size() == 2 && !(outer - inner > Precision::Confusion())) return false;
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  const BRepAdaptor_Surface adaptor(face, Standard_False);
  const gp_Pln pln = adaptor.Plane();
  const double h = f.Station(pln.Location());
  const bool along = pln.Axis().Direction().XYZ().Dot(f.d) > 0.0;
  // Counter-clockwise about the plane's normal: with the angle about the line where the normal runs
  // along it, against it otherwise.
  double t0 = 0.0, t1 = w.angle;
  if ((w.angle > 0.0) != along) std::swap(t0, t1);
  const double tm = 0.5 * (t0 + t1);
  const Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(f.At(h, outer, t0), f.At(h, outer, tm), f.At(h, outer, t1));
  BRepBuilderAPI_MakeWire wire;
  wire.Add(BRepBuilderAPI_MakeEdge(arc).Edge());
  if (inner > 0.0) {
    const Handle(Geom_TrimmedCurve) back =
        GC_MakeArcOfCircle(f.At(h, inner, t1), f.At(h, inner, tm), f.At(h, inner, t0));
    wire.Add(BRepBuilderAPI_MakeEdge(f.At(h, outer, t1), f.At(h, inner, t1)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(back).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(f.At(h, inner, t0), f.At(h, outer, t0)).Edge());
  } else {
    wire.Add(BRepBuilderAPI_MakeEdge(f.At(h, outer, t1), f.At(h, 0.0, 0.0)).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(f.At(h, 0.0, 0.0), f.At(h, outer, t0)).Edge());
  }
  if (!wire.IsDone()) return false;
  BRepBuilderAPI_MakeFace made(surface, wire.Wire(), Standard_True);
  if (!made.IsDone()) return false;
  TopoDS_Face piece = made.Face();
  piece.Orientation(face.Orientation());
  pieces.faces.emplace_back(face, piece);
  // The radial sides on the half-planes.
  for (int s = 0; s < 2; ++s) {
    const double t = s == 0 ? 0.0 : w.angle;
    if (!AddEdge(pieces.sides[s], BRepBuilderAPI_MakeEdge(f.At(h, inner, t), f.At(h, outer, t)).Edge(), outer - inner,
                 pieces))
      return false;
  }
  return true;
}

// The parameter along the rings of the surface at the angle t of the wedge, for the surface's point
// at station h and radius r.
template <class Elementary>
double RingParameter(const Elementary& g, const Frame& f, double h, double r, double t) {
  double u = 0.0, v = 0.0;
  ElSLib::Parameters(g, f.At(h, r, t), u, v);
  return u;
}

// The parameters of a cylinder, cone, sphere or torus about the line where the wedge's half-planes
// cut it, in one run through the middle of the wedge (`first` on the first half-plane, `last` on the
// second), and the face's range across its rings; false for any other surface, or one not about the line.
bool WedgeRange(const TopoDS_Face& face, const Frame& f, const TurnedWedge& w, double& first, double& last,
                double& vmin, double& vmax) {
  const BRepAdaptor_Surface adaptor(face, Standard_False);
  double umin = 0.0, umax = 0.0;
  BRepTools::UVBounds(face, umin, umax, vmin, vmax);
  const gp_Pnt mid = adaptor.Value(0.5 * (umin + umax), 0.5 * (vmin + vmax));
  const double h = f.Station(mid), r = f.Radius(mid);
  if (!(r > Precision::Confusion())) return false;
  double u[3];
  const double t[3] = {0.0, 0.5 * w.angle, w.angle};
  for (int i = 0; i < 3; ++i) {
    switch (adaptor.GetType()) {
      case GeomAbs_Cylinder:
        if (!Coaxial(adaptor.Cylinder().Axis(), w.line)) return false;
        u[i] = RingParameter(adaptor.Cylinder(), f, h, r, t[i]);
        break;
      case GeomAbs_Cone:
        if (!Coaxial(adaptor.Cone().Axis(), w.line)) return false;
        u[i] = RingParameter(adaptor.Cone(), f, h, r, t[i]);
        break;
      case GeomAbs_Sphere:
        if (!Coaxial(adaptor.Sphere().Position().Axis(), w.line)) return false;
        u[i] = RingParameter(adaptor.Sphere(), f, h, r, t[i]);
        break;
      case GeomAbs_Torus:
        if (!Coaxial(adaptor.Torus().Axis(), w.line)) return false;
        u[i] = RingParameter(adaptor.Torus(), f, h, r, t[i]);
        break;
      default: return false;
    }
  }
  // The middle within half a turn of the first, the last of the middle.
  const double um = u[0] + std::remainder(u[1] - u[0], kTwoPi);
  first = u[0];
  last = um + std::remainder(u[2] - um, kTwoPi);
  return true;
}

// A cylinder, cone, sphere or torus about the line whose edges are full circles about it: its part over
// the wedge, the same surface between the parameters of the wedge's half-planes and the face's own
// range across the rings.
bool RevolvedPiece(const TopoDS_Face& face, const Frame& f, const TurnedWedge& w, Pieces& pieces) {
  double first = 0.0, ue = 0.0, vmin = 0.0, vmax = 0.0;
  if (!WedgeRange(face, f, w, first, ue, vmin, vmax)) return false;
  const double u0 = std::min(first, ue), u1 = std::max(first, ue);
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  BRepBuilderAPI_MakeFace made(surface, u0, u1, vmin, vmax, Precision::Confusion());
  if (!made.IsDone()) return false;
  TopoDS_Face piece = made.Face();
  piece.Orientation(face.Orientation());
  pieces.faces.emplace_back(face, piece);
  // The profile on each half-plane: the surface's line across the rings there.
  const double at[2] = {first, ue};
  for (int s = 0; s < 2; ++s) {
    const Handle(Geom_Curve) across = surface->UIso(at[s]);
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(across, vmin, vmax).Edge();
    // Through its middle, so that a closed line (a whole circle across a torus) has its length too.
    const gp_Pnt middle = across->Value(0.5 * (vmin + vmax));
    const double length = across->Value(vmin).Distance(middle) + middle.Distance(across->Value(vmax));
    if (!AddEdge(pieces.sides[s], edge, length, pieces)) return false;
  }
  return true;
}

// The edges along the line that close a half-plane's profile: its edges' ends on the line, those
// that meet in pairs left out, joined in order along the line two by two.
bool AxisEdges(const Frame& f, double t, std::vector<TopoDS_Edge>& side) {
  std::vector<double> ends;
  for (const TopoDS_Edge& e : side) {
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1);
    for (const TopoDS_Vertex& v : {v0, v1}) {
      const gp_Pnt p = BRep_Tool::Pnt(v);
      if (f.Radius(p) <= Precision::Confusion()) ends.push_back(f.Station(p));
    }
  }
  std::sort(ends.begin(), ends.end());
  std::vector<double> open;
  for (size_t i = 0; i < ends.size();) {
    size_t j = i;
    while (j < ends.size() && ends[j] - ends[i] <= Precision::Confusion()) ++j;
    if ((j - i) % 2 == 1) open.push_back(ends[i]);
    i = j;
  }
  if (open.size() % 2 != 0) return false;
  for (size_t i = 0; i < open.size(); i += 2)
    side.push_back(BRepBuilderAPI_MakeEdge(f.At(open[i], 0.0, t), f.At(open[i + 1], 0.0, t)).Edge());
  return true;
}

// The face on the half-plane's plane bounded by its profile edges, facing along the plane's normal.
TopoDS_Face SideFace(const std::vector<TopoDS_Edge>& side, const Handle(Geom_Plane)& plane) {
  TopTools_ListOfShape list;
  for (const TopoDS_Edge& e : side) list.Append(e);
  BRepBuilderAPI_MakeWire mw;
  mw.Add(list);
  if (!mw.IsDone()) return TopoDS_Face();
  TopoDS_Wire wire = mw.Wire();
  if (!BRep_Tool::IsClosed(wire)) return TopoDS_Face();
  int used = 0;
  for (TopExp_Explorer ex(wire, TopAbs_EDGE); ex.More(); ex.Next()) ++used;
  if (used != static_cast<int>(side.size())) return TopoDS_Face();
  // The wire's turn about the normal, from points along its edges in its order.
  const gp_XYZ n = plane->Pln().Axis().Direction().XYZ();
  std::vector<gp_XYZ> points;
  for (BRepTools_WireExplorer we(wire); we.More(); we.Next()) {
    const BRepAdaptor_Curve c(we.Current());
    const bool forward = we.Current().Orientation() != TopAbs_REVERSED;
    for (int k = 0; k < 8; ++k) {
      const double s = forward ? k / 8.0 : 1.0 - k / 8.0;
      points.push_back(c.Value(c.FirstParameter() + s * (c.LastParameter() - c.FirstParameter())).XYZ());
    }
  }
  if (points.size() < 3) return TopoDS_Face();
  double turn = 0.0;
  for (size_t i = 0; i < points.size(); ++i)
    turn += (points[i] - points[0]).Crossed(points[(i + 1) % points.size()] - points[0]).Dot(n);
  if (turn < 0.0) wire.Reverse();
  BRepBuilderAPI_MakeFace made(plane, wire, Standard_True);
  return made.IsDone() ? made.Face() : TopoDS_Face();
}

// The piece joined from shared edges: each circle of the body gives one arc over the wedge and each
// of its points on the half-planes one vertex, so that the face pieces on either side of a circle,
// and the faces on the half-planes, are bounded by the same edges and no sewing has to find them.
// Points on the line are one vertex for both half-planes, matched along the line within `tol`.
class Joints {
 public:
  Joints(const Frame& f, const TurnedWedge& w, double tol) : f_(f), w_(w), tol_(tol) {}

  // The vertex at station h and radius r on half-plane `side` (on the line for a radius within tol),
  // made at `at` where given (a surface's own point at its pole).
  TopoDS_Vertex Vertex(int side, double h, double r, const gp_Pnt* at = nullptr) {
    if (r <= tol_) {
      side = -1;
      r = 0.0;
    }
    for (const Point& p : points_)
      if (p.side == side && std::abs(p.h - h) <= tol_ && std::abs(p.r - r) <= tol_) {
        Widen(p.v, f_.At(h, r, side == 1 ? w_.angle : 0.0));
        return p.v;
      }
    TopoDS_Vertex v;
    builder_.MakeVertex(v, at ? *at : f_.At(h, r, side == 1 ? w_.angle : 0.0), Precision::Confusion());
    points_.push_back({side, h, r, v});
    return v;
  }

  // The arc over the wedge of the body's circle `ring` (at station h, radius r), from the first
  // half-plane to the second: its parameter is the angle turned from the first.
  TopoDS_Edge Arc(int ring, double h, double r) {
    for (const ArcAt& a : arcs_)
      if (a.ring == ring) return a.edge;
    const gp_Dir axis = w_.angle > 0.0 ? gp_Dir(f_.d) : gp_Dir(f_.d.Reversed());
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(gp_Pnt(f_.o + h * f_.d), axis, gp_Dir(f_.a)), r);
    TopoDS_Edge e;
    builder_.MakeEdge(e, circle, Precision::Confusion());
    builder_.Add(e, Vertex(0, h, r).Oriented(TopAbs_FORWARD));
    builder_.Add(e, Vertex(1, h, r).Oriented(TopAbs_REVERSED));
    builder_.Range(e, 0.0, std::abs(w_.angle));
    arcs_.push_back({ring, e});
    return e;
  }

  // An edge along the curve between the given vertices over [first, last].
  TopoDS_Edge Along(const Handle(Geom_Curve)& curve, double first, double last, const TopoDS_Vertex& v0,
                    const TopoDS_Vertex& v1) {
    TopoDS_Edge e;
    builder_.MakeEdge(e, curve, Precision::Confusion());
    builder_.Add(e, v0.Oriented(TopAbs_FORWARD));
    builder_.Add(e, v1.Oriented(TopAbs_REVERSED));
    builder_.Range(e, first, last);
    Widen(v0, curve->Value(first));
    Widen(v1, curve->Value(last));
    return e;
  }

  // The degenerate edge at a point on the line, over [first, last] of the face's line `across`.
  TopoDS_Edge Degenerate(const TopoDS_Vertex& v, const TopoDS_Face& face, const Handle(Geom2d_Line)& across,
                         double first, double last) {
    TopoDS_Edge e;
    builder_.MakeEdge(e);
    builder_.Add(e, v.Oriented(TopAbs_FORWARD));
    builder_.Add(e, v.Oriented(TopAbs_REVERSED));
    builder_.UpdateEdge(e, across, face, Precision::Confusion());
    builder_.Degenerated(e, Standard_True);
    builder_.Range(e, first, last);
    return e;
  }

  // The edge's curve on the face of a revolved surface; the edge's tolerance (and its vertices')
  // widened to hold the distance between the two curves.
  void OnFace(const TopoDS_Edge& e, const TopoDS_Face& face, const Handle(Geom2d_Curve)& pcurve) {
    builder_.UpdateEdge(e, pcurve, face, Precision::Confusion());
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(e, first, last);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double gap = 0.0;
    for (int k = 0; k <= 4; ++k) {
      const double t = first + 0.25 * k * (last - first);
      const gp_Pnt2d uv = pcurve->Value(t);
      gap = std::max(gap, curve->Value(t).Distance(surface->Value(uv.X(), uv.Y())));
    }
    if (gap > 0.5 * BRep_Tool::Tolerance(e)) {
      const double tol = 2.0 * gap;
      builder_.UpdateEdge(e, tol);
      TopoDS_Vertex v0, v1;
      TopExp::Vertices(e, v0, v1);
      for (const TopoDS_Vertex& v : {v0, v1})
        if (BRep_Tool::Tolerance(v) < tol) builder_.UpdateVertex(v, tol);
    }
  }

  std::vector<TopoDS_Edge> sides[2];
  double shortest_seen = 1e300;

  void Side(int s, const TopoDS_Edge& e, double length) {
    sides[s].push_back(e);
    shortest_seen = std::min(shortest_seen, length);
  }

 private:
  // The vertex's tolerance widened to reach p.
  void Widen(const TopoDS_Vertex& v, const gp_Pnt& p) {
    const double d = BRep_Tool::Pnt(v).Distance(p);
    if (d > 0.5 * BRep_Tool::Tolerance(v)) builder_.UpdateVertex(v, 2.0 * d);
  }

  struct Point {
    int side;
    double h, r;
    TopoDS_Vertex v;
  };
  struct ArcAt {
    int ring;
    TopoDS_Edge edge;
  };
  const Frame& f_;
  const TurnedWedge& w_;
  double tol_;
  BRep_Builder builder_;
  std::vector<Point> points_;
  std::vector<ArcAt> arcs_;
};

// A full circle about the line bounding a face: its index among the body's edges, station and radius.
struct Ring {
  int index;
  double h, r;
};

// The face's boundary circles; false when an edge other than a seam or a degenerate edge is no full
// circle about the line.
bool Rings(const TopoDS_Face& face, const Frame& f, const gp_Lin& line, const TopTools_IndexedMapOfShape& edges,
           std::vector<Ring>& rings) {
  rings.clear();
  TopTools_IndexedMapOfShape own;
  TopExp::MapShapes(face, TopAbs_EDGE, own);
  for (int i = 1; i <= own.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(own(i));
    if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, face)) continue;
    double r = 0.0;
    if (!RingRadius(e, line, r)) return false;
    rings.push_back({edges.FindIndex(e), f.Station(BRepAdaptor_Curve(e).Circle().Location()), r});
  }
  return true;
}

// The normal of the plane's parameters (u along, then v): counter-clockwise loops about it bound a
// face of the plane taken forward. Against the plane's axis where its frame is left-handed.
gp_XYZ NaturalNormal(const gp_Pln& pln) {
  return pln.Position().XDirection().XYZ().Crossed(pln.Position().YDirection().XYZ());
}

// The edges of the face's curves on a plane, made from the plane.
void PlaneCurves(const TopoDS_Face& face) {
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
    BRepLib::BuildPCurveForEdgeOnPlane(TopoDS::Edge(ex.Current()), face);
}

TopoDS_Face FaceOf(const Handle(Geom_Surface)& surface, const std::vector<std::pair<TopoDS_Edge, bool>>& loop) {
  BRep_Builder b;
  TopoDS_Wire wire;
  b.MakeWire(wire);
  for (const auto& [e, forward] : loop) b.Add(wire, e.Oriented(forward ? TopAbs_FORWARD : TopAbs_REVERSED));
  wire.Closed(Standard_True);
  TopoDS_Face face;
  b.MakeFace(face, surface, Precision::Confusion());
  b.Add(face, wire);
  return face;
}

// A plane square to the line bounded by one circle or two: its sector over the wedge on the arcs of
// those circles, run counter-clockwise about the plane's normal.
bool SharedPlanePiece(const TopoDS_Face& face, const Frame& f, const TurnedWedge& w, const std::vector<Ring>& rings,
                      Joints& joints, Pieces& pieces) {
  if (rings.empty() || rings.size() > 2) return false;
  const bool two = rings.size() == 2;
  const Ring* outer = two && rings[1].r > rings[0].r ? &rings[1] : &rings[0];
  const Ring* inner = two ? (outer == &rings[0] ? &rings[1] : &rings[0]) : nullptr;
  if (inner && !(outer->r - inner->r > Precision::Confusion())) return false;
  const BRepAdaptor_Surface adaptor(face, Standard_False);
  const gp_Pln pln = adaptor.Plane();
  const double h = f.Station(pln.Location());
  const bool along = NaturalNormal(pln).Dot(f.d) > 0.0;
  const bool forward = (w.angle > 0.0) == along;
  const double ri = inner ? inner->r : 0.0;
  const TopoDS_Edge out_arc = joints.Arc(outer->index, outer->h, outer->r);
  TopoDS_Edge radial[2];
  for (int s = 0; s < 2; ++s) {
    const TopoDS_Vertex from = inner ? joints.Vertex(s, inner->h, inner->r) : joints.Vertex(s, h, 0.0);
    radial[s] = BRepBuilderAPI_MakeEdge(from, joints.Vertex(s, outer->h, outer->r)).Edge();
    joints.Side(s, radial[s], outer->r - ri);
  }
  // Outer arc, the radial side it ends on inwards, the inner arc back, the other side outwards.
  const int end = forward ? 1 : 0;
  std::vector<std::pair<TopoDS_Edge, bool>> loop = {{out_arc, forward}, {radial[end], false}};
  if (inner) loop.emplace_back(joints.Arc(inner->index, inner->h, inner->r), !forward);
  loop.emplace_back(radial[1 - end], true);
  TopoDS_Face piece = FaceOf(BRep_Tool::Surface(face), loop);
  PlaneCurves(piece);
  piece.Orientation(face.Orientation());
  pieces.faces.emplace_back(face, piece);
  return true;
}

// A cylinder, cone, sphere or torus about the line: the rectangle of its parameters over the wedge,
// bounded by the arcs of its circles (or degenerate edges at points on the line) and by its lines
// across the rings on the half-planes.
bool SharedRevolvedPiece(const TopoDS_Face& face, const Frame& f, const TurnedWedge& w, const std::vector<Ring>& rings,
                         Joints& joints, Pieces& pieces) {
  double first = 0.0, ue = 0.0, vmin = 0.0, vmax = 0.0;
  if (!WedgeRange(face, f, w, first, ue, vmin, vmax)) return false;
  const double sign = ue > first ? 1.0 : -1.0;
  if (std::abs(std::abs(ue - first) - std::abs(w.angle)) > 1e-9) return false;
  const double u0 = std::min(first, ue), u1 = std::max(first, ue);
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  BRep_Builder b;
  TopoDS_Face piece;
  b.MakeFace(piece, surface, Precision::Confusion());
  // Each end across the rings: the circle there, or a point on the line; a face closed across
  // them (a whole torus) is left to sewing.
  const double ends[2] = {vmin, vmax};
  TopoDS_Edge ring_edges[2];
  TopoDS_Vertex corner[2][2];  // [end][side]
  for (int k = 0; k < 2; ++k) {
    const gp_Pnt p = surface->Value(0.5 * (u0 + u1), ends[k]);
    const double hk = f.Station(p), rk = f.Radius(p);
    const Ring* ring = nullptr;
    for (const Ring& g : rings)
      if (!ring || std::hypot(g.h - hk, g.r - rk) < std::hypot(ring->h - hk, ring->r - rk)) ring = &g;
    if (rk <= Precision::Confusion()) {
      corner[k][0] = corner[k][1] = joints.Vertex(0, hk, 0.0, &p);
      ring_edges[k] = joints.Degenerate(corner[k][0], piece, new Geom2d_Line(gp_Pnt2d(0.0, ends[k]), gp_Dir2d(1, 0)),
                                        u0, u1);
      continue;
    }
    if (!ring || std::hypot(ring->h - hk, ring->r - rk) > 1e-3 * ring->r) return false;
    for (int s = 0; s < 2; ++s) corner[k][s] = joints.Vertex(s, ring->h, ring->r);
    ring_edges[k] = joints.Arc(ring->index, ring->h, ring->r);
    joints.OnFace(ring_edges[k], piece, new Geom2d_Line(gp_Pnt2d(first, ends[k]), gp_Dir2d(sign, 0)));
  }
  if (corner[0][0].IsSame(corner[1][0]) && corner[0][1].IsSame(corner[1][1])) return false;
  // The lines across the rings on the half-planes, along the surface's v.
  TopoDS_Edge across[2];
  const double at[2] = {first, ue};
  for (int s = 0; s < 2; ++s) {
    const Handle(Geom_Curve) line = surface->UIso(at[s]);
    across[s] = joints.Along(line, vmin, vmax, corner[0][s], corner[1][s]);
    joints.OnFace(across[s], piece, new Geom2d_Line(gp_Pnt2d(at[s], 0.0), gp_Dir2d(0, 1)));
    const gp_Pnt middle = line->Value(0.5 * (vmin + vmax));
    joints.Side(s, across[s], line->Value(vmin).Distance(middle) + middle.Distance(line->Value(vmax)));
  }
  // The rectangle counter-clockwise in the parameters: along u at vmin, up at u1, back at vmax, down
  // at u0. The side at u1 is the second half-plane's where u grows with the angle.
  const int high = sign > 0.0 ? 1 : 0;
  const bool arcs_forward = sign > 0.0;
  const bool degenerate[2] = {BRep_Tool::Degenerated(ring_edges[0]), BRep_Tool::Degenerated(ring_edges[1])};
  TopoDS_Wire wire;
  b.MakeWire(wire);
  b.Add(wire, ring_edges[0].Oriented(degenerate[0] || arcs_forward ? TopAbs_FORWARD : TopAbs_REVERSED));
  b.Add(wire, across[high].Oriented(TopAbs_FORWARD));
  b.Add(wire, ring_edges[1].Oriented(!degenerate[1] && !arcs_forward ? TopAbs_FORWARD : TopAbs_REVERSED));
  b.Add(wire, across[1 - high].Oriented(TopAbs_REVERSED));
  wire.Closed(Standard_True);
  b.Add(piece, wire);
  piece.Orientation(face.Orientation());
  pieces.faces.emplace_back(face, piece);
  return true;
}

// The face on a half-plane's plane bounded by its profile edges and the edges along the line that
// close them, chained by their shared vertices, facing along the plane's normal.
TopoDS_Face SharedSideFace(std::vector<TopoDS_Edge> edges, const Handle(Geom_Plane)& plane) {
  if (edges.empty()) return TopoDS_Face();
  std::vector<std::pair<TopoDS_Edge, bool>> loop;
  std::vector<bool> used(edges.size(), false);
  TopoDS_Vertex start, at;
  TopExp::Vertices(edges[0], start, at);
  loop.emplace_back(edges[0], true);
  used[0] = true;
  while (!at.IsSame(start)) {
    bool found = false;
    for (size_t i = 0; i < edges.size() && !found; ++i) {
      if (used[i]) continue;
      TopoDS_Vertex v0, v1;
      TopExp::Vertices(edges[i], v0, v1);
      if (v0.IsSame(at) || v1.IsSame(at)) {
        const bool forward = v0.IsSame(at);
        loop.emplace_back(edges[i], forward);
        used[i] = true;
        at = forward ? v1 : v0;
        found = true;
      }
    }
    if (!found) return TopoDS_Face();
  }
  if (loop.size() != edges.size()) return TopoDS_Face();
  // The loop's turn about the normal, from points along its edges in its order.
  const gp_XYZ n = NaturalNormal(plane->Pln());
  std::vector<gp_XYZ> points;
  for (const auto& [e, forward] : loop) {
    const BRepAdaptor_Curve c(e);
    for (int k = 0; k < 8; ++k) {
      const double s = forward ? k / 8.0 : 1.0 - k / 8.0;
      points.push_back(c.Value(c.FirstParameter() + s * (c.LastParameter() - c.FirstParameter())).XYZ());
    }
  }
  double turn = 0.0;
  for (size_t i = 0; i < points.size(); ++i)
    turn += (points[i] - points[0]).Crossed(points[(i + 1) % points.size()] - points[0]).Dot(n);
  if (turn < 0.0) {
    std::reverse(loop.begin(), loop.end());
    for (auto& [e, forward] : loop) forward = !forward;
  }
  TopoDS_Face face = FaceOf(plane, loop);
  PlaneCurves(face);
  return face;
}

// The edges along the line that close the profiles: the points on the line that the profile edges
// end at an odd number of times, joined in order along the line two by two, one edge for both
// half-planes.
bool SharedAxisEdges(const Frame& f, Joints& joints) {
  std::vector<std::pair<double, TopoDS_Vertex>> ends;
  for (const TopoDS_Edge& e : joints.sides[0]) {
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(e, v0, v1);
    for (const TopoDS_Vertex& v : {v0, v1})
      if (f.Radius(BRep_Tool::Pnt(v)) <= Precision::Confusion()) ends.emplace_back(f.Station(BRep_Tool::Pnt(v)), v);
  }
  std::sort(ends.begin(), ends.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<TopoDS_Vertex> open;
  for (size_t i = 0; i < ends.size();) {
    size_t j = i;
    while (j < ends.size() && ends[j].second.IsSame(ends[i].second)) ++j;
    if ((j - i) % 2 == 1) open.push_back(ends[i].second);
    i = j;
  }
  if (open.size() % 2 != 0) return false;
  for (size_t i = 0; i < open.size(); i += 2) {
    const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(open[i], open[i + 1]).Edge();
    joints.sides[0].push_back(e);
    joints.sides[1].push_back(e);
  }
  return true;
}

// The piece from shared edges, or a null shape where the body has a face this build does not join
// (a face closed across its rings).
TopoDS_Shape SharedPiece(const TopoDS_Shape& solid, const Frame& f, const TurnedWedge& w, double shortest,
                         Pieces& pieces) {
  TopTools_IndexedMapOfShape edges, faces;
  TopExp::MapShapes(solid, TopAbs_EDGE, edges);
  TopExp::MapShapes(solid, TopAbs_FACE, faces);
  Joints joints(f, w, 1e-3 * shortest);
  std::vector<Ring> rings;
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face& face = TopoDS::Face(faces(i));
    if (!Rings(face, f, w.line, edges, rings)) return TopoDS_Shape();
    for (const Ring& g : rings)
      if (g.r < shortest) return TopoDS_Shape();
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face, Standard_False).GetType();
    const bool made = type == GeomAbs_Plane ? SharedPlanePiece(face, f, w, rings, joints, pieces)
                                            : SharedRevolvedPiece(face, f, w, rings, joints, pieces);
    if (!made) return TopoDS_Shape();
  }
  pieces.shortest_seen = joints.shortest_seen;
  if (pieces.shortest_seen < shortest) return TopoDS_Shape();
  if (!SharedAxisEdges(f, joints)) return TopoDS_Shape();
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (const auto& [from, piece] : pieces.faces) b.Add(shell, piece);
  const Handle(Geom_Plane) planes[2] = {w.firstPlane, w.secondPlane};
  for (int s = 0; s < 2; ++s) {
    const TopoDS_Face side = SharedSideFace(joints.sides[s], planes[s]);
    if (side.IsNull()) return TopoDS_Shape();
    b.Add(shell, side);
  }
  shell.Closed(Standard_True);
  TopoDS_Solid piece;
  b.MakeSolid(piece);
  b.Add(piece, shell);
  return piece;
}

// The body's and the wedge's checks, and the wedge's frame.
bool FrameOf(const TopoDS_Shape& solid, const TurnedWedge& w, Frame& f) {
  int solids = 0, shells = 0;
  for (TopExp_Explorer ex(solid, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
  for (TopExp_Explorer ex(solid, TopAbs_SHELL); ex.More(); ex.Next()) ++shells;
  if (solids != 1 || shells != 1) return false;
  if (!(std::abs(w.angle) > 1e-6 && std::abs(w.angle) < M_PI - 1e-6)) return false;
  f.o = w.line.Location().XYZ();
  f.d = w.line.Direction().XYZ();
  f.a = w.from.XYZ();
  if (std::abs(f.a.Dot(f.d)) > 1e-9) return false;
  f.b = f.d.Crossed(f.a);
  return true;
}

// The piece sewn from separately made faces, with `pieces` taking each face of the body to its sewn
// piece; a null shape where the faces do not sew into one closed shell.
TopoDS_Shape SewnPiece(const TopoDS_Shape& solid, const Frame& f, const TurnedWedge& w, double shortest,
                       Pieces& pieces) {
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(solid, TopAbs_FACE, faces);
  std::vector<double> radii;
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face& face = TopoDS::Face(faces(i));
    if (!RingRadii(face, w.line, radii)) return TopoDS_Shape();
    for (double r : radii)
      if (r < shortest) return TopoDS_Shape();
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face, Standard_False).GetType();
    const bool made = type == GeomAbs_Plane ? PlanePiece(face, f, w, radii, pieces) : RevolvedPiece(face, f, w, pieces);
    if (!made) return TopoDS_Shape();
  }
  if (pieces.shortest_seen < shortest) return TopoDS_Shape();
  const Handle(Geom_Plane) planes[2] = {w.firstPlane, w.secondPlane};
  BRepBuilderAPI_Sewing sewing(1e-3 * shortest, Standard_True, Standard_True, Standard_True, Standard_False);
  for (const auto& [from, piece] : pieces.faces) sewing.Add(piece);
  for (int s = 0; s < 2; ++s) {
    if (!AxisEdges(f, s == 0 ? 0.0 : w.angle, pieces.sides[s])) return TopoDS_Shape();
    const TopoDS_Face side = SideFace(pieces.sides[s], planes[s]);
    if (side.IsNull()) return TopoDS_Shape();
    sewing.Add(side);
  }
  sewing.Perform();
  if (sewing.NbFreeEdges() != 0 || sewing.NbMultipleEdges() != 0) return TopoDS_Shape();
  const TopoDS_Shape sewn = sewing.SewedShape();
  TopoDS_Shell shell;
  int nshells = 0;
  for (TopExp_Explorer ex(sewn, TopAbs_SHELL); ex.More(); ex.Next(), ++nshells) shell = TopoDS::Shell(ex.Current());
  if (nshells != 1) return TopoDS_Shape();
  TopoDS_Solid piece;
  BRep_Builder builder;
  builder.MakeSolid(piece);
  builder.Add(piece, shell);
  if (!BRepLib::OrientClosedSolid(piece)) return TopoDS_Shape();
  for (auto& [from, made] : pieces.faces) {
    const TopoDS_Shape now = sewing.IsModified(made) ? sewing.Modified(made) : made;
    if (now.ShapeType() != TopAbs_FACE) return TopoDS_Shape();
    made = TopoDS::Face(now);
  }
  return piece;
}

// Whether the piece holds the body's volume (`whole`) times the wedge's share of a turn.
bool HoldsShare(const TopoDS_Shape& piece, const VolumeShares& whole, const TurnedWedge& w) {
  VolumeShares part;
  if (!TurnedVolumeFromShares(piece, part)) return false;
  const double share = std::abs(w.angle) / kTwoPi;
  return part.signed_volume > 0.0 && std::abs(part.volume - share * whole.volume) <= 1e-6 * share * whole.volume;
}

bool Build(const TopoDS_Shape& solid, const TurnedWedge& w, double shortest, WedgeJoin join, TopoDS_Shape& out,
           Handle(BRepTools_History)& history) {
  Frame f;
  if (!FrameOf(solid, w, f)) return false;
  VolumeShares whole;
  if (!TurnedVolumeFromShares(solid, whole)) return false;
  Pieces pieces;
  TopoDS_Shape piece;
  if (join != WedgeJoin::kSewn) {
    try {
      piece = SharedPiece(solid, f, w, shortest, pieces);
    } catch (const Standard_Failure&) {
      piece.Nullify();
    }
    if (!piece.IsNull() && !HoldsShare(piece, whole, w)) piece.Nullify();
  }
  if (piece.IsNull()) {
    if (join == WedgeJoin::kShared) return false;
    // Sewn where the shared build does not join the body's faces.
    pieces = Pieces();
    piece = SewnPiece(solid, f, w, shortest, pieces);
    if (piece.IsNull() || !HoldsShare(piece, whole, w)) return false;
  }
  history = new BRepTools_History();
  for (const auto& [from, made] : pieces.faces) history->AddModified(from, made);
  out = piece;
  return true;
}

}  // namespace

bool TurnedWedgePiece(const TopoDS_Shape& solid, const TurnedWedge& wedge, double shortest, TopoDS_Shape& piece,
                      Handle(BRepTools_History)& history, WedgeJoin join) {
  piece.Nullify();
  history.Nullify();
  if (solid.IsNull() || wedge.firstPlane.IsNull() || wedge.secondPlane.IsNull()) return false;
  try {
    TopoDS_Shape out;
    Handle(BRepTools_History) h;
    if (!Build(solid, wedge, shortest, join, out, h)) return false;
    piece = out;
    history = h;
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace kivu::pk::ops
