#include "pk/ops/NeighbourSplit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Plane.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax22d.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

namespace {

std::atomic<bool> g_split_neighbours{true};
std::atomic<long> g_planes_split{0};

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

struct PlaneSplit {
  TopoDS_Face near, rest;
  opencascade::handle<Geom_Curve> circle;
};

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
    // The face's outer boundary opened by the site: the disc would have to hold the face's rim.
    if (w.Value().IsSame(outer)) return false;
    near_wires.push_back(w.Value());
    extent.Add(pln, w.Value());
  }
  if (near_wires.empty() || other_wires.empty()) return false;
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
                               std::vector<opencascade::handle<Geom_Curve>>& circles) {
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
  const TopoDS_Shape rebuilt = SplitRebuilt(shape, splits);
  for (NCollection_DataMap<TopoDS_Shape, PlaneSplit, TopTools_ShapeMapHasher>::Iterator it(splits); it.More(); it.Next()) {
    history.AddModified(it.Key(), it.Value().near);
    history.AddModified(it.Key(), it.Value().rest);
    circles.push_back(it.Value().circle);
  }
  shape = rebuilt;
  g_planes_split.fetch_add(splits.Extent());
  return splits.Extent();
}

bool KeepsSplitCircle(const TopoDS_Shape& shape, const std::vector<opencascade::handle<Geom_Curve>>& circles) {
  if (circles.empty()) return false;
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

}  // namespace kivu::pk::ops::deleting
