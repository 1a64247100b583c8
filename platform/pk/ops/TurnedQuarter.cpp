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

// A cylinder, cone, sphere or torus about the line whose edges are full circles about it: its part over
// the wedge, the same surface between the parameters of the wedge's half-planes and the face's own
// range across the rings.
bool RevolvedPiece(const TopoDS_Face& face, const Frame& f, const TurnedWedge& w, Pieces& pieces) {
  const BRepAdaptor_Surface adaptor(face, Standard_False);
  double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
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
  // The parameters in one run: the middle within half a turn of the first, the last of the middle.
  const double um = u[0] + std::remainder(u[1] - u[0], kTwoPi);
  const double ue = um + std::remainder(u[2] - um, kTwoPi);
  const double u0 = std::min(u[0], ue), u1 = std::max(u[0], ue);
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  BRepBuilderAPI_MakeFace made(surface, u0, u1, vmin, vmax, Precision::Confusion());
  if (!made.IsDone()) return false;
  TopoDS_Face piece = made.Face();
  piece.Orientation(face.Orientation());
  pieces.faces.emplace_back(face, piece);
  // The profile on each half-plane: the surface's line across the rings there.
  const double at[2] = {u[0], ue};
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

bool Build(const TopoDS_Shape& solid, const TurnedWedge& w, double shortest, TopoDS_Shape& out,
           Handle(BRepTools_History)& history) {
  int solids = 0, shells = 0;
  for (TopExp_Explorer ex(solid, TopAbs_SOLID); ex.More(); ex.Next()) ++solids;
  for (TopExp_Explorer ex(solid, TopAbs_SHELL); ex.More(); ex.Next()) ++shells;
  if (solids != 1 || shells != 1) return false;
  if (!(std::abs(w.angle) > 1e-6 && std::abs(w.angle) < M_PI - 1e-6)) return false;
  Frame f;
  f.o = w.line.Location().XYZ();
  f.d = w.line.Direction().XYZ();
  f.a = w.from.XYZ();
  if (std::abs(f.a.Dot(f.d)) > 1e-9) return false;
  f.b = f.d.Crossed(f.a);
  Pieces pieces;
  TopTools_IndexedMapOfShape faces;
  TopExp::MapShapes(solid, TopAbs_FACE, faces);
  std::vector<double> radii;
  for (int i = 1; i <= faces.Extent(); ++i) {
    const TopoDS_Face& face = TopoDS::Face(faces(i));
    if (!RingRadii(face, w.line, radii)) return false;
    for (double r : radii)
      if (r < shortest) return false;
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face, Standard_False).GetType();
    const bool made = type == GeomAbs_Plane ? PlanePiece(face, f, w, radii, pieces) : RevolvedPiece(face, f, w, pieces);
    if (!made) return false;
  }
  if (pieces.shortest_seen < shortest) return false;
  const Handle(Geom_Plane) planes[2] = {w.firstPlane, w.secondPlane};
  BRepBuilderAPI_Sewing sewing(1e-3 * shortest, Standard_True, Standard_True, Standard_True, Standard_False);
  for (const auto& [from, piece] : pieces.faces) sewing.Add(piece);
  for (int s = 0; s < 2; ++s) {
    if (!AxisEdges(f, s == 0 ? 0.0 : w.angle, pieces.sides[s])) return false;
    const TopoDS_Face side = SideFace(pieces.sides[s], planes[s]);
    if (side.IsNull()) return false;
    sewing.Add(side);
  }
  sewing.Perform();
  if (sewing.NbFreeEdges() != 0 || sewing.NbMultipleEdges() != 0) return false;
  const TopoDS_Shape sewn = sewing.SewedShape();
  TopoDS_Shell shell;
  int nshells = 0;
  for (TopExp_Explorer ex(sewn, TopAbs_SHELL); ex.More(); ex.Next(), ++nshells) shell = TopoDS::Shell(ex.Current());
  if (nshells != 1) return false;
  TopoDS_Solid piece;
  BRep_Builder builder;
  builder.MakeSolid(piece);
  builder.Add(piece, shell);
  if (!BRepLib::OrientClosedSolid(piece)) return false;
  // The piece holds the body's volume times the wedge's share of a turn.
  VolumeShares whole, part;
  if (!TurnedVolumeFromShares(solid, whole) || !TurnedVolumeFromShares(piece, part)) return false;
  const double share = std::abs(w.angle) / kTwoPi;
  if (!(part.signed_volume > 0.0) || std::abs(part.volume - share * whole.volume) > 1e-6 * share * whole.volume)
    return false;
  history = new BRepTools_History();
  for (const auto& [from, made] : pieces.faces) {
    const TopoDS_Shape now = sewing.IsModified(made) ? sewing.Modified(made) : made;
    if (now.ShapeType() != TopAbs_FACE) return false;
    history->AddModified(from, now);
  }
  out = piece;
  return true;
}

}  // namespace

bool TurnedWedgePiece(const TopoDS_Shape& solid, const TurnedWedge& wedge, double shortest, TopoDS_Shape& piece,
                      Handle(BRepTools_History)& history) {
  piece.Nullify();
  history.Nullify();
  if (solid.IsNull() || wedge.firstPlane.IsNull() || wedge.secondPlane.IsNull()) return false;
  try {
    TopoDS_Shape out;
    Handle(BRepTools_History) h;
    if (!Build(solid, wedge, shortest, out, h)) return false;
    piece = out;
    history = h;
    return true;
  } catch (const Standard_Failure&) {
    return false;
  }
}

}  // namespace kivu::pk::ops
