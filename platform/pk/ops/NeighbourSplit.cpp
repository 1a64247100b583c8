#include "pk/ops/NeighbourSplit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

KIVU_OCCT_HEADERS_BEGIN
#include <Bnd_Box.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Pln.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

namespace {

std::atomic<bool> g_split_neighbours{true};
std::atomic<long> g_planes_split{0};
std::atomic<bool> g_split_across_outer{true};

// What a set of shapes spans on a plane, in the plane's coordinates.
struct SplitExtent {
  double u0 = std::numeric_limits<double>::infinity(), v0 = u0;
  double u1 = -u0, v1 = -u0;
  void Add(const gp_Pln& pln, const gp_Pnt& p) {
    double u = 0, v = 0;
    ElSLib::Parameters(pln, p, u, v);
    u0 = std::min(u0, u), v0 = std::min(v0, v), u1 = std::max(u1, u), v1 = std::max(v1, v);
  }
  // The corners of the box (which holds the shape whole) put on the plane.
  void Add(const gp_Pln& pln, const TopoDS_Shape& s) {
    Bnd_Box box;
    BRepBndLib::Add(s, box, Standard_False);
    if (box.IsVoid()) return;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    for (int i = 0; i < 8; ++i) Add(pln, gp_Pnt(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0));
  }
  bool Empty() const { return !(u1 >= u0 && v1 >= v0); }
};

// The least distance from the point to the shape, or -1 when it cannot be told. The box's distance
// bounds it from below and settles far shapes without the extrema.
double SplitDistanceAtLeast(const gp_Pnt& c, const TopoDS_Shape& s, double enough) {
  Bnd_Box box;
  BRepBndLib::Add(s, box, Standard_False);
  if (!box.IsVoid() && box.Distance([&] {
        Bnd_Box p;
        p.Add(c);
        return p;
      }()) >= enough)
    return enough;
  BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(c).Vertex(), s);
  return d.IsDone() && d.NbSolution() > 0 ? d.Value() : -1.0;
}

// A crossed edge of the plane's outer boundary: the edge, and its two pieces (from its first vertex to
// the crossing, and on) as the forward edge runs.
struct EdgeCut {
  TopoDS_Edge edge, first, second;
  gp_Pnt point;
};

struct PlaneSplit {
  TopoDS_Face near, rest;
  opencascade::handle<Geom_Curve> circle;
  std::vector<EdgeCut> cuts;  // the outer boundary's edges the circle crosses (none for a whole circle)
};

// The 2D circle's parameter at a point on it.
double AngleOn(const gp_Circ2d& c, const gp_Pnt2d& p) { return ElCLib::Parameter(c, p); }

// The plane whose outer boundary the site opens (a hole breaking out of the part's side) cut along an
// arc of the circle: the outer boundary must cross the circle exactly twice, square enough, each time
// inside an edge and away from its vertices, so that it falls into a run inside the circle (holding
// every edge of the site) and a run outside it; the arc that lies in the face closes both. The two
// crossed edges are cut at the crossings into two edges each, in `out.cuts`, for the faces across
// them to take too. False when anything does not fit.
bool SplitAcrossOuter(const TopoDS_Face& forward, const TopoDS_Wire& outer, const TopTools_MapOfShape& site_edges,
                      const std::vector<TopoDS_Shape>& near_wires, const std::vector<TopoDS_Shape>& other_wires,
                      const opencascade::handle<Geom_Surface>& surface, const TopLoc_Location& loc, const gp_Pln& pln,
                      double uc, double vc, double radius, double margin, double tol, PlaneSplit& out) {
  const bool direct = pln.Position().Direct();
  const gp_Circ2d circ(gp_Ax22d(gp_Pnt2d(uc, vc), gp_Dir2d(1.0, 0.0), gp_Dir2d(0.0, direct ? 1.0 : -1.0)), radius);
  const opencascade::handle<Geom2d_Circle> pcurve = new Geom2d_Circle(circ);
  const gp_Pnt2d c2(uc, vc);
  std::vector<TopoDS_Edge> ring;
  for (BRepTools_WireExplorer w(outer, forward); w.More(); w.Next()) ring.push_back(w.Current());
  if (ring.size() < 3) return false;
  std::size_t edges_in_wire = 0;
  for (TopExp_Explorer e(outer, TopAbs_EDGE); e.More(); e.Next()) ++edges_in_wire;
  if (edges_in_wire != ring.size()) return false;
  struct Crossing {
    std::size_t index;
    double t;
    gp_Pnt2d p;
  };
  std::vector<Crossing> crossings;
  std::vector<int> inside(ring.size(), -1);  // 1 inside the circle, 0 outside, -1 crossed
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TopoDS_Edge& e = ring[i];
    if (BRep_Tool::Degenerated(e) || BRep_Tool::IsClosed(e, forward) || !BRep_Tool::SameRange(e) ||
        !BRep_Tool::SameParameter(e) || !e.Location().IsIdentity())
      return false;
    double f = 0, l = 0;
    const opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(e, forward, f, l);
    if (c.IsNull() || !(l > f)) return false;
    // Both ends keep clear of the circle.
    for (double t : {f, l})
      if (std::abs(c->Value(t).Distance(c2) - radius) < margin) return false;
    Geom2dAPI_InterCurveCurve x(new Geom2d_TrimmedCurve(c, f, l), pcurve, 1e-9);
    if (x.NbSegments() > 0) return false;
    if (x.NbPoints() == 0) {
      inside[i] = c->Value(0.5 * (f + l)).Distance(c2) < radius ? 1 : 0;
      continue;
    }
    if (x.NbPoints() > 1) return false;
    const double t = x.Intersector().Point(1).ParamOnFirst();
    gp_Pnt2d p;
    gp_Vec2d d;
    c->D1(t, p, d);
    // Square enough to the circle: the crossing is where the edge passes, not where it grazes.
    const gp_Vec2d radial(c2, p);
    if (!(d.Magnitude() > 0) || std::abs(d.Normalized().Dot(radial.Normalized())) < 0.2) return false;
    crossings.push_back({i, t, p});
  }
  if (crossings.size() != 2) return false;
  // The crossed edges' pieces, in the order the wire runs along them.
  BRep_Builder b;
  struct Pieces {
    TopoDS_Edge before, after;
    bool enters = false;  // the wire enters the circle here
  };
  auto cut = [&](const Crossing& x, Pieces& pieces) {
    const TopoDS_Edge& e = ring[x.index];
    const TopoDS_Edge fwd = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    double f = 0, l = 0;
    const opencascade::handle<Geom_Curve> c3 = BRep_Tool::Curve(fwd, f, l);
    // A line or a circle: the merge after the healing joins the pieces of such an edge again.
    if (c3.IsNull() || !(c3->IsKind(STANDARD_TYPE(Geom_Line)) || c3->IsKind(STANDARD_TYPE(Geom_Circle)))) return false;
    EdgeCut ec;
    ec.edge = fwd;
    ec.point = c3->Value(x.t);
    TopoDS_Vertex v0, v1, mid;
    TopExp::Vertices(fwd, v0, v1);
    if (v0.IsNull() || v1.IsNull()) return false;
    b.MakeVertex(mid, ec.point, std::max(BRep_Tool::Tolerance(fwd), tol));
    ec.first = TopoDS::Edge(fwd.EmptyCopied());
    b.Add(ec.first, v0.Oriented(TopAbs_FORWARD));
    b.Add(ec.first, mid.Oriented(TopAbs_REVERSED));
    b.Range(ec.first, f, x.t);
    ec.second = TopoDS::Edge(fwd.EmptyCopied());
    b.Add(ec.second, mid.Oriented(TopAbs_FORWARD));
    b.Add(ec.second, v1.Oriented(TopAbs_REVERSED));
    b.Range(ec.second, x.t, l);
    const bool reversed = e.Orientation() == TopAbs_REVERSED;
    pieces.before = TopoDS::Edge((reversed ? ec.second : ec.first).Oriented(e.Orientation()));
    pieces.after = TopoDS::Edge((reversed ? ec.first : ec.second).Oriented(e.Orientation()));
    double pf = 0, pl = 0;
    const opencascade::handle<Geom2d_Curve> c = BRep_Tool::CurveOnSurface(e, forward, pf, pl);
    const double before_mid = reversed ? 0.5 * (x.t + pl) : 0.5 * (pf + x.t);
    pieces.enters = !(c->Value(before_mid).Distance(c2) < radius);
    out.cuts.push_back(ec);
    return true;
  };
  Pieces p0, p1;
  out.cuts.clear();
  if (!cut(crossings[0], p0) || !cut(crossings[1], p1) || p0.enters == p1.enters) return false;
  const Crossing& xin = p0.enters ? crossings[0] : crossings[1];
  const Crossing& xout = p0.enters ? crossings[1] : crossings[0];
  const Pieces& in = p0.enters ? p0 : p1;
  const Pieces& outp = p0.enters ? p1 : p0;
  // The runs: from the entry to the exit inside, from the exit to the entry outside; every edge of the
  // site on the outer boundary lies on the inside run.
  const std::size_t n = ring.size();
  std::vector<TopoDS_Edge> near_run{in.after}, rest_run{outp.after};
  for (std::size_t i = (xin.index + 1) % n; i != xout.index; i = (i + 1) % n) {
    if (inside[i] != 1) return false;
    near_run.push_back(ring[i]);
  }
  near_run.push_back(outp.before);
  for (std::size_t i = (xout.index + 1) % n; i != xin.index; i = (i + 1) % n) {
    if (inside[i] != 0 || site_edges.Contains(ring[i])) return false;
    rest_run.push_back(ring[i]);
  }
  rest_run.push_back(in.before);
  // The arc that lies in the face, from the exit back to the entry.
  const double a_out = AngleOn(circ, xout.p), a_in = AngleOn(circ, xin.p);
  double up = a_in - a_out;  // the way the circle runs, from the exit to the entry
  while (up <= 0) up += 2 * M_PI;
  while (up > 2 * M_PI) up -= 2 * M_PI;
  const double mid_up = a_out + 0.5 * up, mid_down = a_out - 0.5 * (2 * M_PI - up);
  BRepClass_FaceClassifier at_up(forward, ElCLib::Value(mid_up, circ), tol);
  BRepClass_FaceClassifier at_down(forward, ElCLib::Value(mid_down, circ), tol);
  const bool in_up = at_up.State() == TopAbs_IN, in_down = at_down.State() == TopAbs_IN;
  if (in_up == in_down) return false;
  const gp_Ax3 frame = pln.Position();
  const gp_Pnt centre = ElSLib::Value(uc, vc, pln);
  const opencascade::handle<Geom_Circle> circle =
      new Geom_Circle(gp_Ax2(centre, frame.Direction(), frame.XDirection()), radius);
  TopoDS_Vertex v_in, v_out;
  {
    TopoDS_Vertex a, c;
    TopExp::Vertices(in.after, a, c, Standard_True);  // the piece after the entry starts at it
    v_in = a;
    TopExp::Vertices(outp.before, a, c, Standard_True);  // the piece before the exit ends at it
    v_out = c;
  }
  if (v_in.IsNull() || v_out.IsNull()) return false;
  // The arc runs the way the circle does from its first vertex to its last; it is made from the exit
  // to the entry when that is the way, else from the entry to the exit and turned.
  const double a0 = in_up ? a_out : a_in;
  double a1 = in_up ? a_out + up : a_in + (2 * M_PI - up);
  BRepBuilderAPI_MakeEdge make(circle, in_up ? v_out : v_in, in_up ? v_in : v_out, a0, a1);
  if (!make.IsDone()) return false;
  TopoDS_Edge arc = make.Edge();
  b.UpdateEdge(arc, pcurve, surface, loc, tol);
  b.Range(arc, a0, a1);
  const TopoDS_Edge closing = TopoDS::Edge(in_up ? arc : arc.Reversed());  // from the exit to the entry
  TopoDS_Wire near_wire, rest_wire;
  b.MakeWire(near_wire);
  b.MakeWire(rest_wire);
  for (const TopoDS_Edge& e : near_run) b.Add(near_wire, e);
  b.Add(near_wire, closing);
  for (const TopoDS_Edge& e : rest_run) b.Add(rest_wire, e);
  b.Add(rest_wire, closing.Reversed());
  near_wire.Closed(Standard_True);
  rest_wire.Closed(Standard_True);
  TopoDS_Face near, rest;
  b.MakeFace(near, surface, loc, tol);
  b.MakeFace(rest, surface, loc, tol);
  b.Add(near, near_wire);
  for (const TopoDS_Shape& w : near_wires) b.Add(near, w);
  b.Add(rest, rest_wire);
  for (const TopoDS_Shape& w : other_wires) b.Add(rest, w);
  out.near = near;
  out.rest = rest;
  out.circle = circle;
  return true;
}

// The plane `face` split by a circle round the wires that hold an edge of the site, when a circle
// keeps clear of its other edges; false otherwise.
bool SplitPlane(const TopoDS_Face& face, const TopTools_MapOfShape& site_edges, const TopTools_ListOfShape& remove,
                PlaneSplit& out) {
  if (!face.Location().IsIdentity()) return false;
  TopLoc_Location loc;
  const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face, loc);
  const opencascade::handle<Geom_Plane> plane = opencascade::handle<Geom_Plane>::DownCast(surface);
  if (plane.IsNull() || !loc.IsIdentity()) return false;
  const gp_Pln pln = plane->Pln();
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  const TopoDS_Wire outer = BRepTools::OuterWire(forward);
  std::vector<TopoDS_Shape> near_wires, other_wires;
  bool outer_at_site = false;
  SplitExtent extent;
  for (TopoDS_Iterator w(forward, Standard_False, Standard_False); w.More(); w.Next()) {
    if (w.Value().ShapeType() != TopAbs_WIRE) return false;
    bool at_site = false;
    for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More() && !at_site; e.Next())
      at_site = site_edges.Contains(e.Current());
    if (!at_site) {
      other_wires.push_back(w.Value());
      continue;
    }
    // The face's outer boundary opened by the site: the circle then crosses it (SplitAcrossOuter), and
    // what the site spans is its own edges on it.
    if (w.Value().IsSame(outer)) {
      outer_at_site = true;
      for (TopExp_Explorer e(w.Value(), TopAbs_EDGE); e.More(); e.Next())
        if (site_edges.Contains(e.Current())) extent.Add(pln, e.Current());
      continue;
    }
    near_wires.push_back(w.Value());
    extent.Add(pln, w.Value());
  }
  if (outer_at_site ? false : near_wires.empty() || other_wires.empty()) return false;
  for (TopTools_ListOfShape::Iterator f(remove); f.More(); f.Next()) extent.Add(pln, f.Value());
  if (extent.Empty()) return false;
  const double half = 0.5 * std::hypot(extent.u1 - extent.u0, extent.v1 - extent.v0);
  const double tol = BRep_Tool::Tolerance(face);
  if (!(half > 100.0 * tol)) return false;
  const double uc = 0.5 * (extent.u0 + extent.u1), vc = 0.5 * (extent.v0 + extent.v1);
  const double radius = kSplitCircleScale * half;
  const double clear = radius + kSplitClearanceScale * half;
  const gp_Pnt centre = ElSLib::Value(uc, vc, pln);
  // Every other edge keeps clear of the circle: none crosses it, and none lies inside it.
  for (const TopoDS_Shape& w : other_wires)
    for (TopExp_Explorer e(w, TopAbs_EDGE); e.More(); e.Next()) {
      const double d = SplitDistanceAtLeast(centre, e.Current(), clear);
      if (d < clear) return false;
    }
  if (outer_at_site && !g_split_across_outer.load()) return false;
  if (outer_at_site) {
    if (!SplitAcrossOuter(forward, outer, site_edges, near_wires, other_wires, surface, loc, pln, uc, vc, radius,
                          clear - radius, tol, out))
      return false;
    out.near = TopoDS::Face(out.near.Oriented(face.Orientation()));
    out.rest = TopoDS::Face(out.rest.Oriented(face.Orientation()));
    return true;
  }
  // The circle on the plane, its p-curve the circle about the same centre in the plane's parameters
  // (turning the other way when the plane's frame is left-handed).
  const gp_Ax3 frame = pln.Position();
  const opencascade::handle<Geom_Circle> circle =
      new Geom_Circle(gp_Ax2(centre, frame.Direction(), frame.XDirection()), radius);
  const bool direct = frame.Direct();
  const opencascade::handle<Geom2d_Circle> pcurve = new Geom2d_Circle(
      gp_Ax22d(gp_Pnt2d(uc, vc), gp_Dir2d(1.0, 0.0), gp_Dir2d(0.0, direct ? 1.0 : -1.0)), radius);
  BRepBuilderAPI_MakeEdge make(circle);
  if (!make.IsDone()) return false;
  TopoDS_Edge edge = make.Edge();
  BRep_Builder b;
  b.UpdateEdge(edge, pcurve, surface, loc, tol);
  TopoDS_Wire ring;
  b.MakeWire(ring);
  b.Add(ring, edge);
  ring.Closed(Standard_True);
  // Counter-clockwise in the plane's parameters, the ring bounds the disc from outside.
  const TopoDS_Shape disc_rim = direct ? TopoDS_Shape(ring) : ring.Reversed();
  TopoDS_Face near, rest;
  b.MakeFace(near, surface, loc, tol);
  b.MakeFace(rest, surface, loc, tol);
  b.Add(near, disc_rim);
  for (const TopoDS_Shape& w : near_wires) b.Add(near, w);
  for (const TopoDS_Shape& w : other_wires) b.Add(rest, w);
  b.Add(rest, disc_rim.Reversed());
  out.near = TopoDS::Face(near.Oriented(face.Orientation()));
  out.rest = TopoDS::Face(rest.Oriented(face.Orientation()));
  out.circle = circle;
  return true;
}

// The solid with each face of `splits` replaced by its two; shells without such faces are kept.
TopoDS_Shape SplitRebuilt(const TopoDS_Shape& solid,
                     const NCollection_DataMap<TopoDS_Shape, PlaneSplit, TopTools_ShapeMapHasher>& splits) {
  BRep_Builder b;
  TopoDS_Solid out;
  b.MakeSolid(out);
  for (TopoDS_Iterator it(solid, Standard_False, Standard_False); it.More(); it.Next()) {
    const TopoDS_Shape& shell = it.Value();
    bool touched = false;
    if (shell.ShapeType() == TopAbs_SHELL)
      for (TopoDS_Iterator f(shell, Standard_False, Standard_False); f.More() && !touched; f.Next())
        touched = splits.IsBound(f.Value());
    if (!touched) {
      b.Add(out, shell);
      continue;
    }
    TopoDS_Shell made;
    b.MakeShell(made);
    for (TopoDS_Iterator f(shell, Standard_False, Standard_False); f.More(); f.Next()) {
      if (const PlaneSplit* s = splits.Seek(f.Value())) {
        // The faces as the shell holds the one they replace.
        const bool same = f.Value().Orientation() == s->near.Orientation();
        b.Add(made, same ? TopoDS_Shape(s->near) : s->near.Reversed());
        b.Add(made, same ? TopoDS_Shape(s->rest) : s->rest.Reversed());
      } else {
        b.Add(made, f.Value());
      }
    }
    made.Closed(shell.Closed());
    made.Orientation(shell.Orientation());
    b.Add(out, made);
  }
  out.Orientation(solid.Orientation());
  return out;
}

}  // namespace

int SplitLargePlanarNeighbours(TopoDS_Shape& shape, const TopTools_ListOfShape& remove, BRepTools_History& history,
                               std::vector<opencascade::handle<Geom_Curve>>& circles, std::vector<gp_Pnt>& cut_points,
                               std::vector<TopoDS_Shape>& across_pieces) {
  if (!g_split_neighbours.load() || shape.IsNull() || shape.ShapeType() != TopAbs_SOLID || !shape.Location().IsIdentity())
    return 0;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  TopTools_MapOfShape removed, site_edges, seen;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    removed.Add(it.Value());
    for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next()) site_edges.Add(e.Current());
  }
  NCollection_DataMap<TopoDS_Shape, PlaneSplit, TopTools_ShapeMapHasher> splits;
  for (TopTools_MapOfShape::Iterator e(site_edges); e.More(); e.Next()) {
    const TopTools_ListOfShape* faces = edge_faces.Seek(e.Value());
    if (!faces) continue;
    for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next()) {
      if (removed.Contains(f.Value()) || !seen.Add(f.Value())) continue;
      TopTools_IndexedMapOfShape edges;
      TopExp::MapShapes(f.Value(), TopAbs_EDGE, edges);
      if (edges.Extent() < kSplitNeighbourFewestEdges) continue;
      // A face on both sides of one of its edges (a seam) is left whole.
      bool seam = false;
      for (int i = 1; i <= edges.Extent() && !seam; ++i)
        seam = BRep_Tool::IsClosed(TopoDS::Edge(edges(i)), TopoDS::Face(f.Value()));
      if (seam) continue;
      PlaneSplit split;
      if (SplitPlane(TopoDS::Face(f.Value()), site_edges, remove, split)) splits.Bind(f.Value(), split);
    }
  }
  if (splits.IsEmpty()) return 0;
  TopoDS_Shape rebuilt = SplitRebuilt(shape, splits);
  // The outer boundaries' edges the circles cross, cut in the faces across them too; an edge two
  // splits cut leaves the split to the planes whole.
  opencascade::handle<BRepTools_ReShape> reshape;
  TopTools_MapOfShape cut_edges;
  for (NCollection_DataMap<TopoDS_Shape, PlaneSplit, TopTools_ShapeMapHasher>::Iterator it(splits); it.More(); it.Next())
    for (const EdgeCut& c : it.Value().cuts) {
      if (!cut_edges.Add(c.edge)) return 0;
      if (reshape.IsNull()) reshape = new BRepTools_ReShape;
      TopoDS_Compound pieces;
      BRep_Builder b;
      b.MakeCompound(pieces);
      b.Add(pieces, c.first);
      b.Add(pieces, c.second);
      reshape->Replace(c.edge, pieces);
    }
  if (!reshape.IsNull()) {
    rebuilt = reshape->Apply(rebuilt);
    for (NCollection_DataMap<TopoDS_Shape, PlaneSplit, TopTools_ShapeMapHasher>::Iterator it(splits); it.More(); it.Next())
      for (const EdgeCut& c : it.Value().cuts) {
        history.AddModified(c.edge, c.first);
        history.AddModified(c.edge, c.second);
        cut_points.push_back(c.point);
      }
    // The faces across the cut edges, rebuilt with their pieces.
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
      if (splits.IsBound(f.Current())) continue;
      const TopoDS_Shape now = reshape->Value(f.Current());
      if (!now.IsSame(f.Current())) history.AddModified(f.Current(), now);
    }
  }
  for (NCollection_DataMap<TopoDS_Shape, PlaneSplit, TopTools_ShapeMapHasher>::Iterator it(splits); it.More(); it.Next()) {
    history.AddModified(it.Key(), it.Value().near);
    history.AddModified(it.Key(), it.Value().rest);
    circles.push_back(it.Value().circle);
    if (!it.Value().cuts.empty()) {
      across_pieces.push_back(it.Value().near);
      across_pieces.push_back(it.Value().rest);
    }
  }
  shape = rebuilt;
  g_planes_split.fetch_add(splits.Extent());
  return splits.Extent();
}

bool KeepsSplitCircle(const TopoDS_Shape& shape, const std::vector<opencascade::handle<Geom_Curve>>& circles,
                      const std::vector<gp_Pnt>& cut_points) {
  if (circles.empty()) return false;
  if (!cut_points.empty()) {
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= vertices.Extent(); ++i) {
      const TopoDS_Vertex& v = TopoDS::Vertex(vertices(i));
      const gp_Pnt p = BRep_Tool::Pnt(v);
      const double tol = BRep_Tool::Tolerance(v);
      for (const gp_Pnt& c : cut_points)
        if (p.Distance(c) <= tol) return true;
    }
  }
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    TopLoc_Location loc;
    double a = 0, b = 0;
    const opencascade::handle<Geom_Curve> c = BRep_Tool::Curve(TopoDS::Edge(edges(i)), loc, a, b);
    if (!c.IsNull() && std::find(circles.begin(), circles.end(), c) != circles.end()) return true;
  }
  return false;
}

void SplitLargeNeighbours(bool on) { g_split_neighbours.store(on); }
bool SplitsLargeNeighbours() { return g_split_neighbours.load(); }
long PlanesSplitNearSites() { return g_planes_split.load(); }
void SplitAcrossOuterBoundaries(bool on) { g_split_across_outer.store(on); }

}  // namespace kivu::pk::ops::deleting
