#include "pk/ops/PlanarSheetBoolean.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Wire.hxx>

#include "pk/ops/Budget.h"
#include "pk/ops/PlanarArrangement.h"
#include "pk/ops/PlanarSheet2d.h"
#include "pk/ops/PlanarSheetFreeCurve.h"

namespace kivu::pk::ops {

namespace planar_sheet {

std::atomic<long> g_run{0}, g_unions{0}, g_subtractions{0};

// The line or circle an input edge runs on, placed.
Handle(Geom_Curve) CurveOf(const TopoDS_Edge& edge) {
  TopLoc_Location loc;
  double first = 0.0, last = 0.0;
  Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, loc, first, last);
  while (!curve.IsNull() && curve->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
    curve = Handle(Geom_TrimmedCurve)::DownCast(curve)->BasisCurve();
  if (curve.IsNull()) return curve;
  if (curve->DynamicType() != STANDARD_TYPE(Geom_Line) && curve->DynamicType() != STANDARD_TYPE(Geom_Circle))
    return Handle(Geom_Curve)();
  if (!loc.IsIdentity()) curve = Handle(Geom_Curve)::DownCast(curve->Transformed(loc.Transformation()));
  return curve;
}

// The shapes of the union from its arrangement: faces on their first input face's surface, the input faces
// that are faces of the union as they were, the input edges that are edges of it whole with the
// vertices the arrangement gave their ends, and new edges on their lines and circles elsewhere. A vertex
// made at a crossing takes the looser tolerance of the edges through it, one made of points apart the
// tolerance that holds them all.
bool BuildUnion(const Arrangement& arr, const std::vector<Face2>& faces, const std::vector<TopoDS_Face>& shapes,
                const Plane2& plane, bool reversed, PlanarUnion& out) {
  BRep_Builder bb;
  // Each vertex: the input vertex it stands at, or one made at the crossing.
  std::vector<TopoDS_Vertex> vertices(arr.vertices.size());
  const auto vertex = [&](int v) -> const TopoDS_Vertex& {
    if (vertices[v].IsNull()) {
      const ArrangedPoint& p = arr.vertices[v];
      // A vertex made of points apart is one of its own, grown to hold the edges ending at them.
      if (p.face >= 0 && !p.grown) {
        const TopoDS_Edge& e = TopoDS::Edge(faces[p.face].shapes[p.edge]);
        vertices[v] = p.end == 0 ? TopExp::FirstVertex(e, true) : TopExp::LastVertex(e, true);
        vertices[v].Orientation(TopAbs_FORWARD);
      }
      if (vertices[v].IsNull()) bb.MakeVertex(vertices[v], plane.At(p.at), std::max(p.tol, kSmallestTolerance));
    }
    return vertices[v];
  };
  TopoDS_Compound all;
  bb.MakeCompound(all);
  out.history = new BRepTools_History;
  for (const ArrangedFace& af : arr.faces) {
    if (af.same_as >= 0) {
      bb.Add(all, shapes[af.same_as]);
      continue;
    }
    // Beside a face left as it was (an edge of it in the face's loops), OCCT's merging of redundant
    // topology may leave split the pieces of several faces it would merge elsewhere, its edges and
    // vertices kept as they are: not decided here.
    for (const std::vector<ArrangedEdge>& loop : af.loops)
      for (const ArrangedEdge& ae : loop)
        if (ae.fixed && af.sources.size() > 1) return false;
    // On the surface of its first input face, as a split face keeps its face's surface (the bodies'
    // writer merges faces of one surface that share an edge).
    const int source = af.sources.front();
    TopLoc_Location loc;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(shapes[source], loc);
    const Handle(Geom_Plane) on = Handle(Geom_Plane)::DownCast(surface);
    if (on.IsNull()) return false;
    gp_Pln pln = on->Pln();
    if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
    const gp_XYZ normal = pln.Position().XDirection().XYZ().Crossed(pln.Position().YDirection().XYZ());
    // The loops run anticlockwise about the target's normal: on a surface facing the other way they
    // go in reversed.
    const bool facing = normal.Dot(plane.Normal()) > 0.0;
    TopoDS_Face face;
    bb.MakeFace(face, surface, loc, BRep_Tool::Tolerance(shapes[source]));
    for (const std::vector<ArrangedEdge>& loop : af.loops) {
      TopoDS_Wire wire;
      bb.MakeWire(wire);
      for (const ArrangedEdge& ae : loop) {
        const TopoDS_Edge& input = TopoDS::Edge(faces[ae.face].shapes[ae.edge]);
        TopoDS_Edge edge;
        if (ae.whole) {
          // The input edge itself, when its vertices are the arrangement's.
          const TopoDS_Vertex& v0 = vertex(ae.along ? ae.v0 : ae.v1);
          const TopoDS_Vertex& v1 = vertex(ae.along ? ae.v1 : ae.v0);
          if (TopExp::FirstVertex(input, true).IsSame(v0) && TopExp::LastVertex(input, true).IsSame(v1))
            edge = ae.along ? input : TopoDS::Edge(input.Reversed());
        }
        if (edge.IsNull() && ae.geom.free) {
          // On the free curve the input edge lies on, over the parameters of the stretch, along the
          // curve's sense or against it.
          const FreeCurve2& free = *ae.geom.free;
          const double u1 = ae.geom.u0 + ae.geom.dir * ae.geom.length;
          const bool with = ae.geom.dir > 0.0;
          const double t0 = free.Param(std::min(ae.geom.u0, u1)), t1 = free.Param(std::max(ae.geom.u0, u1));
          if (!(t1 > t0)) return false;
          BRepBuilderAPI_MakeEdge mk(free.Curve(), vertex(with ? ae.v0 : ae.v1), vertex(with ? ae.v1 : ae.v0), t0, t1);
          if (!mk.IsDone()) return false;
          edge = mk.Edge();
          if (!with) edge.Reverse();
        } else if (edge.IsNull()) {
          // On the input edge's own line or circle, along its sense or against it.
          const Handle(Geom_Curve) curve = CurveOf(input);
          if (curve.IsNull()) return false;
          bool with = true;
          if (ae.geom.arc) {
            const Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(curve);
            with = (circle->Axis().Direction().XYZ().Dot(plane.Normal()) > 0.0) == (ae.geom.sweep > 0.0);
          } else {
            const gp_Dir along = Handle(Geom_Line)::DownCast(curve)->Lin().Direction();
            with = along.XYZ().Dot(plane.X()) * (ae.geom.b.x - ae.geom.a.x) +
                       along.XYZ().Dot(plane.Y()) * (ae.geom.b.y - ae.geom.a.y) >
                   0.0;
          }
          if (ae.geom.full) {
            BRepBuilderAPI_MakeEdge mk(curve);
            if (!mk.IsDone()) return false;
            edge = mk.Edge();
          } else {
            BRepBuilderAPI_MakeEdge mk(curve, vertex(with ? ae.v0 : ae.v1), vertex(with ? ae.v1 : ae.v0));
            if (!mk.IsDone()) return false;
            edge = mk.Edge();
          }
          if (!with) edge.Reverse();
        }
        bb.Add(wire, edge);
      }
      wire.Closed(true);
      bb.Add(face, facing ? wire : TopoDS::Wire(wire.Reversed()));
    }
    if (reversed == facing) face.Reverse();
    for (int src : af.sources) out.history->AddModified(shapes[src], face);
    bb.Add(all, face);
  }
  for (int t : arr.gone) out.history->Remove(shapes[t]);
  out.shape = all;
  return true;
}

}  // namespace planar_sheet

std::vector<int> PlanarFacesAgainstTools(const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  using namespace planar_sheet;
  TopExp_Explorer first(target, TopAbs_FACE);
  if (!first.More()) return {};
  TopLoc_Location loc;
  const TopoDS_Face& face = TopoDS::Face(first.Current());
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, loc);
  if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return {};
  gp_Pln pln = Handle(Geom_Plane)::DownCast(surface)->Pln();
  if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
  const Plane2 plane(pln.Position());
  Bodies2 b;
  if (!FacesOf(target, plane, b.target, b)) return {};
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    if (!FacesOf(it.Value(), plane, b.tools, b)) return {};
  if (b.tolerance > kLargestTolerance) return {};
  const double tol = std::max(b.tolerance, kSmallestTolerance);
  if (b.off > tol) return {};
  const Judge judge(tol);
  // Edges too short to tell their ends apart from their middles.
  for (const std::vector<Face2>* faces : {&b.target, &b.tools})
    for (const Face2& f : *faces)
      for (const Edge2& e : f.edges)
        if (e.length < judge.Near()) return {};
  // The target's faces are one side of the tools' boundary or the other when no edge of that boundary
  // enters them; an edge between two tool faces lies inside the tools.
  for (const Face2& tool : b.tools)
    for (const Edge2& e : tool.edges)
      if (!e.inner)
        for (const Face2& f : b.target)
          if (judge.EdgeIntoFace(e, f) != Reach::Apart) return {};
  std::vector<int> sides;
  for (const Face2& f : b.target) {
    bool inside = false;
    if (!judge.InsideOf(f, b.tools, inside)) return {};
    sides.push_back(inside ? 1 : -1);
  }
  return sides;
}

PlanarSubtraction PlanarSubtractionWithoutCrossing(const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  if (!PlanarSheetBooleans()) return PlanarSubtraction::Undecided;
  const std::vector<int> sides = PlanarFacesAgainstTools(target, tools);
  if (sides.empty()) return PlanarSubtraction::Undecided;
  // Faces on both sides: some go, some stay, and the boolean writes what stays.
  if (std::all_of(sides.begin(), sides.end(), [](int s) { return s > 0; })) return PlanarSubtraction::Empty;
  if (std::all_of(sides.begin(), sides.end(), [](int s) { return s < 0; })) return PlanarSubtraction::Unchanged;
  return PlanarSubtraction::Undecided;
}

namespace planar_sheet {

// The union of the sheets, or with `subtract` the target less the tools, computed in the plane.
bool Arranged(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, bool subtract, OperationBudget& budget,
              PlanarUnion& out) {
  TopExp_Explorer first(target, TopAbs_FACE);
  if (!first.More()) return false;
  const TopoDS_Face& face = TopoDS::Face(first.Current());
  TopLoc_Location loc;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, loc);
  if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
  gp_Pln pln = Handle(Geom_Plane)::DownCast(surface)->Pln();
  if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
  const Plane2 plane(pln.Position());
  Bodies2 b;
  std::vector<Face2>& faces = b.target;
  if (!FacesOf(target, plane, faces, b)) return Refuse("the target's faces cannot be read in the plane");
  const size_t target_faces = faces.size();
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    if (!FacesOf(it.Value(), plane, faces, b)) return Refuse("a tool's faces cannot be read in the plane");
  // Each edge is judged by its own tolerance (read with it, at most kLargestEdgeTolerance); the
  // largest of all bounds how far the planes and curves may stand off the target's plane.
  const double tol = std::max(b.tolerance, kSmallestTolerance);
  if (b.off > tol) return Refuse("the faces stand %.3g off the plane at tolerance %.3g", b.off, tol);
  std::vector<TopoDS_Face> shapes;
  for (TopExp_Explorer ex(target, TopAbs_FACE); ex.More(); ex.Next()) shapes.push_back(TopoDS::Face(ex.Current()));
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_FACE); ex.More(); ex.Next())
      shapes.push_back(TopoDS::Face(ex.Current()));
  if (shapes.size() != faces.size()) return false;
  // Every face one way about the plane's normal: the union's faces go that way too.
  double target_area = 0.0;
  int sense = 0;
  for (size_t f = 0; f < faces.size(); ++f) {
    const double a = TwiceArea(faces[f]);
    const int s = a > 0.0 ? 1 : a < 0.0 ? -1 : 0;
    if (s == 0 || (sense != 0 && s != sense)) return Refuse("faces turn opposite ways");
    sense = s;
    if (f < target_faces) target_area += std::abs(a);
  }
  const Judge judge(tol);
  Arrangement arr;
  const auto expired = [&] { return budget.Expired(); };
  if (!(subtract ? ArrangeSubtraction(faces, target_faces, judge, expired, arr, b.off)
                 : ArrangeUnion(faces, target_faces, judge, expired, arr, b.off)))
    return false;
  // Faces of a result over free curves come in an order of the arrangement's own, which OCCT's
  // boolean does not keep there: only results of one face are written.
  bool any_free = false;
  for (const Face2& f : faces)
    for (const Edge2& e : f.edges) any_free = any_free || e.free;
  if (any_free && arr.faces.size() > 1) return Refuse("%zu faces over free curves", arr.faces.size());
  // A union (or what is left of a subtraction) as large as the target whose boundary leaves the
  // target's edges cannot be right, or stands on slivers the boolean would measure otherwise.
  double union_area = 0.0;
  for (const ArrangedFace& af : arr.faces) union_area += af.twice_area;
  if (!arr.on_first && std::abs(union_area - target_area) <= 1e-6 * std::max(union_area, target_area))
    return Refuse("a result as large as the target off its edges");
  PlanarUnion made;
  made.tools_inside = arr.on_first;
  try {
    if (!BuildUnion(arr, faces, shapes, plane, sense < 0, made)) return Refuse("the faces cannot be built");
  } catch (const Standard_Failure&) {
    return Refuse("an edge OCCT would not make");  // the boolean decides
  }
  out = made;
  return true;
}

}  // namespace planar_sheet

bool PlanarSheetUnion(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, OperationBudget& budget,
                      PlanarUnion& out) {
  if (!PlanarSheetUnions() || !planar_sheet::Arranged(target, tools, false, budget, out)) return false;
  ++planar_sheet::g_unions;
  return true;
}

bool PlanarSheetSubtraction(const TopoDS_Shape& target, const TopTools_ListOfShape& tools, OperationBudget& budget,
                            PlanarUnion& out) {
  if (!PlanarSheetSubtractions() || !planar_sheet::Arranged(target, tools, true, budget, out)) return false;
  ++planar_sheet::g_subtractions;
  return true;
}

bool SheetsInOnePlane(const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  constexpr double kApart = 1e-7, kAngle = 1e-12;
  bool have_plane = false;
  gp_Pln plane;
  const auto on_plane = [&](const TopoDS_Shape& shape) {
    bool any = false;
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      TopLoc_Location loc;
      const Handle(Geom_Surface)& surface = BRep_Tool::Surface(TopoDS::Face(ex.Current()), loc);
      if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
      gp_Pln pln = Handle(Geom_Plane)::DownCast(surface)->Pln();
      if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
      any = true;
      if (!have_plane) {
        plane = pln;
        have_plane = true;
        continue;
      }
      // Parallel within OCCT's angular precision, which the intersection of planes goes by.
      if (pln.Axis().Direction().XYZ().Crossed(plane.Axis().Direction().XYZ()).Modulus() > kAngle ||
          plane.Distance(pln.Location()) > kApart)
        return false;
    }
    return any;
  };
  if (!on_plane(target)) return false;
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    if (!on_plane(it.Value())) return false;
  return true;
}

bool& PlanarSheetGlue() {
  static bool on = true;
  return on;
}

bool& PlanarSheetGlueVerify() {
  static bool verify = [] {
    const char* v = std::getenv("KIVU_PLANAR_GLUE_VERIFY");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return verify;
}

bool& PlanarSheetBooleans() {
  static bool on = true;
  return on;
}

bool& PlanarSheetBooleanVerify() {
  static bool verify = [] {
    const char* v = std::getenv("KIVU_PLANAR_BOOLEAN_VERIFY");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return verify;
}

bool& PlanarSheetUnions() {
  static bool on = true;
  return on;
}

bool& PlanarSheetUnionVerify() {
  static bool verify = [] {
    const char* v = std::getenv("KIVU_PLANAR_UNION_VERIFY");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return verify;
}

long PlanarSheetUnionsRun() { return planar_sheet::g_unions.load(); }

bool& PlanarSheetSubtractions() {
  static bool on = true;
  return on;
}

bool& PlanarSheetSubtractionVerify() {
  static bool verify = [] {
    const char* v = std::getenv("KIVU_PLANAR_SUBTRACT_VERIFY");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return verify;
}

long PlanarSheetSubtractionsRun() { return planar_sheet::g_subtractions.load(); }

long PlanarSheetBooleansRun() { return planar_sheet::g_run.load(); }

void CountPlanarSheetBoolean() { ++planar_sheet::g_run; }

}  // namespace kivu::pk::ops
