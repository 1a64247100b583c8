// Edges made on curves and vertices' parameters on them, and OCCT's same-parameter pass over a built
// shape done in place, with the tolerances the edges of planar faces need and the tolerances
// harmonised over the shape.
#include "pk/bridge/ShapePasses.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Curve3D.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Geom2dAdaptor.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ProjLib_ProjectedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeReal.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

TopoDS_Edge CurveEdge(const Handle(Geom_Curve)& curve, double first, double last, double tol) {
  TopoDS_Edge e;
  BRep_Builder().MakeEdge(e);
  const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
  Handle(BRep_Curve3D) c3d = new BRep_Curve3D(curve, TopLoc_Location());
  c3d->SetRange(first, last);
  te->ChangeCurves().Append(c3d);
  te->UpdateTolerance(tol);
  te->Modified(Standard_True);
  return e;
}

double VertexParameter(const TopoDS_Vertex& v, const TopoDS_Edge& e, const TopoDS_Vertex* vertices, size_t n) {
  const TopAbs_Orientation eo = e.Orientation();
  if (eo == TopAbs_FORWARD || eo == TopAbs_REVERSED) {
    bool found = false, rev = false;
    TopAbs_Orientation at = TopAbs_INTERNAL;
    for (size_t i = 0; i < n; ++i) {
      if (!v.IsSame(vertices[i])) continue;
      // The vertex's orientation in the edge itself (the edge taken forward).
      const TopAbs_Orientation own = eo == TopAbs_REVERSED ? TopAbs::Reverse(vertices[i].Orientation())
                                                           : vertices[i].Orientation();
      if (!found) {
        found = true;
        at = own;
      } else {
        rev = eo == TopAbs_REVERSED;
        if (own == v.Orientation()) at = own;
      }
    }
    if (at == TopAbs_FORWARD || at == TopAbs_REVERSED) {
      double first = 0.0, last = 0.0;
      BRep_Tool::Range(e, first, last);
      return (at == TopAbs_FORWARD) != rev ? first : last;
    }
  }
  return BRep_Tool::Parameter(v, e);
}

namespace shape_passes {

namespace {

// The object behind a handle (or pointer) when its class is exactly T, else null: DownCast's answer
// for the OCCT classes asked about here (lines, circles, planes, trimmed curves and surfaces), from
// which no class derives, without its dynamic cast.
template <class T, class B>
const T* Exact(const B* p) {
  return p && p->DynamicType() == STANDARD_TYPE(T) ? static_cast<const T*>(p) : nullptr;
}
template <class T, class B>
const T* Exact(const Handle(B)& h) {
  return Exact<T>(h.get());
}

// Whether a line or circle lies in the plane so closely that the measure below, exact for these
// curves but for rounding, stays far under the edge's tolerance and so cannot raise it. Only the
// distances from the plane are bounded: a line's at its ends, a circle's from its centre and tilt.
bool LiesInPlane(const Handle(Geom_Curve)& c, double first, double last, const gp_Pln& pln, double tol) {
  if (c.IsNull()) return false;
  const Geom_Curve* basis = c.get();
  if (const auto* trimmed = Exact<Geom_TrimmedCurve>(c)) basis = trimmed->BasisCurve().get();
  const gp_XYZ o = pln.Location().XYZ(), n = pln.Axis().Direction().XYZ();
  double off = 0.0, scale = o.Modulus();
  if (const auto* line = Exact<Geom_Line>(basis)) {
    const gp_XYZ p = line->Lin().Location().XYZ(), d = line->Lin().Direction().XYZ();
    const double a = n.Dot(p - o), b = n.Dot(d), reach = std::max(std::fabs(first), std::fabs(last));
    if (!std::isfinite(reach) || std::fabs(b) > 1e-12) return false;
    // A line at a slant to the plane projects with a shorter step: reach * b * b bounds the slip.
    off = std::max(std::fabs(a + first * b), std::fabs(a + last * b)) + reach * b * b;
    scale = std::max(scale, p.Modulus() + reach);
  } else if (const auto* circle = Exact<Geom_Circle>(basis)) {
    const gp_Circ& ci = circle->Circ();
    const gp_XYZ centre = ci.Location().XYZ();
    const double tilt =
        std::hypot(n.Dot(ci.XAxis().Direction().XYZ()), n.Dot(ci.YAxis().Direction().XYZ()));
    if (tilt > 1e-12) return false;
    off = std::fabs(n.Dot(centre - o)) + ci.Radius() * tilt;
    scale = std::max(scale, centre.Modulus() + ci.Radius());
  } else {
    return false;
  }
  return 1.5 * (off + 1e-11 * (1.0 + scale)) < 0.5 * tol;
}

// A planar face's surface as the measure below reads it, found once for all its edges: the surface
// with its location, and the plane itself (the basis of a trimmed surface) when it is one.
struct FacePlane {
  TopLoc_Location loc;  // before `surf`, which is read with it
  Handle(Geom_Surface) surf;
  Handle(Geom_Plane) plane;
  explicit FacePlane(const TopoDS_Face& face) : surf(BRep_Tool::Surface(face, loc)) {
    const Geom_Surface* s = surf.get();
    if (const auto* trimmed = Exact<Geom_RectangularTrimmedSurface>(surf)) s = trimmed->BasisSurface().get();
    if (const auto* p = Exact<Geom_Plane>(s)) plane = p;
  }
};

// The tolerance an edge needs on a planar face where it has no p-curve: its curve projected onto the
// plane and compared with the projection at 24 points, 1.5 times the largest distance, as OCCT's
// same-parameter pass measures it (negative when the edge has a p-curve on the plane, or is a line or
// circle lying in it, which the measure cannot raise).
double ToleranceOnPlane(const TopoDS_Edge& e, const FacePlane& face) {
  const Handle(Geom_Surface)& surf = face.surf;
  const bool plain = face.loc.IsIdentity();
  const TopLoc_Location on_edge =
      plain && e.Location().IsIdentity() ? TopLoc_Location() : face.loc.Predivided(e.Location());
  const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
  for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
    if (it.Value()->IsCurveOnSurface(surf, on_edge)) return -1.0;
  Handle(Geom_Plane) plane = face.plane;
  TopLoc_Location curve_loc;
  double first = 0, last = 0;
  const Handle(Geom_Curve) c3d = BRep_Tool::Curve(e, curve_loc, first, last);
  if (!plain || !curve_loc.IsIdentity()) curve_loc = face.loc.Predivided(curve_loc);
  if (curve_loc.IsIdentity() && !plane.IsNull() &&
      LiesInPlane(c3d, first, last, plane->Pln(), BRep_Tool::Tolerance(e)))
    return -1.0;
  Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(c3d);
  if (!curve_loc.IsIdentity())
    plane = Handle(Geom_Plane)::DownCast(plane->Transformed(curve_loc.Transformation()));
  Handle(GeomAdaptor_Surface) on = new GeomAdaptor_Surface(plane);
  const ProjLib_ProjectedCurve projection(on, curve);
  const Handle(Geom2d_Curve) pc = Geom2dAdaptor::MakeCurve(projection);
  const gp_Pln pln = on->Plane();
  constexpr int kSteps = 23;
  double d2 = 0.0;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = (1.0 / kSteps) * i;
    const double u = first * (1.0 - t) + last * t;
    const gp_Pnt p = curve->Value(u);
    const gp_Pnt2d uv = pc->Value(u);
    const gp_Pnt q = ElSLib::Value(uv.X(), uv.Y(), pln);
    double d = p.SquareDistance(q);
    if (d <= Epsilon(std::max(p.XYZ().SquareModulus(), q.XYZ().SquareModulus()))) d = 0.0;
    d2 = std::max(d2, d);
  }
  return 1.5 * std::sqrt(d2);
}

// A tolerance a vertex or edge is to be raised to, kept when it exceeds the one it has.
void RaiseTo(const TopoDS_Shape& sh, double tol, TopTools_DataMapOfShapeReal& raise) {
  const double have = sh.ShapeType() == TopAbs_VERTEX ? BRep_Tool::Tolerance(TopoDS::Vertex(sh))
                                                      : BRep_Tool::Tolerance(TopoDS::Edge(sh));
  if (tol <= have) return;
  if (double* old = raise.ChangeSeek(sh))
    *old = std::max(*old, tol);
  else
    raise.Bind(sh, tol);
}

// OCCT's harmonisation of tolerances without verification (BRepLib::UpdateTolerances) over a walked
// shape without locations: every edge raised to the tolerances of the faces it bounds, then every
// vertex to the largest tolerance of its edges or, when more, the size of the box round its point and
// the ends of its edges' curves and p-curves at its parameter on each (plus twice the rounding step),
// the vertex and edges taken as they first occur in the shape. Like OCCT's, it updates (and marks
// modified) only the edges and vertices whose tolerance it raises. OCCT finds the edges of each face and
// of each vertex through two indexed maps of the whole shape, hashing every occurrence; here they come
// from the walk and the vertices are told apart by their TShapes.
void HarmoniseTolerances(const ShapeWalk& w) {
  BRep_Builder bb;
  for (const ShapeWalk::FaceUse& f : w.faces) {
    const double tol = BRep_Tool::Tolerance(f.face);
    for (size_t i = f.first; i < f.last; ++i)
      if (tol > BRep_Tool::Tolerance(w.edges[i])) bb.UpdateEdge(w.edges[i], tol);
  }

  // Each vertex as it first occurs, and the occurrences of the edges it bounds, in the walk's order.
  std::vector<const TopoDS_Vertex*> first;
  std::unordered_map<const TopoDS_TShape*, size_t> index;
  index.reserve(w.vertices.size() + w.free_vertices.size());
  std::vector<std::pair<size_t, size_t>> bounds;  // (vertex, edge occurrence)
  bounds.reserve(w.vertices.size());
  for (size_t e = 0; e < w.edges.size(); ++e)
    for (size_t k = w.vertex_begin[e]; k < w.vertex_begin[e + 1]; ++k) {
      const auto [it, added] = index.emplace(w.vertices[k].TShape().get(), first.size());
      if (added) first.push_back(&w.vertices[k]);
      bounds.emplace_back(it->second, e);
    }
  for (const TopoDS_Vertex& v : w.free_vertices)
    if (index.emplace(v.TShape().get(), first.size()).second) first.push_back(&v);
  // Grouped by vertex, keeping the walk's order within each group.
  std::vector<size_t> start(first.size() + 1, 0);
  for (const auto& b : bounds) ++start[b.first + 1];
  for (size_t i = 0; i < first.size(); ++i) start[i + 1] += start[i];
  std::vector<size_t> of_vertex(bounds.size());
  {
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (const auto& b : bounds) of_vertex[fill[b.first]++] = b.second;
  }

  constexpr double kBigTolerance = 1.e10;
  std::vector<const TopoDS_TShape*> seen;
  for (size_t v = 0; v < first.size(); ++v) {
    const TopoDS_Vertex& vertex = *first[v];
    double tol = 0.0;
    Bnd_Box box;
    box.Add(BRep_Tool::Pnt(vertex));
    seen.clear();
    for (size_t k = start[v]; k < start[v + 1]; ++k) {
      const TopoDS_Edge& e = w.edges[of_vertex[k]];
      if (std::find(seen.begin(), seen.end(), e.TShape().get()) != seen.end()) continue;
      seen.push_back(e.TShape().get());
      tol = std::max(tol, BRep_Tool::Tolerance(e));
      if (tol > kBigTolerance) continue;
      if (!BRep_Tool::SameRange(e)) continue;
      const size_t ei = of_vertex[k];
      const double par = VertexParameter(vertex, e, &w.vertices[w.vertex_begin[ei]],
                                         w.vertex_begin[ei + 1] - w.vertex_begin[ei]);
      const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
      for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next()) {
        const Handle(BRep_CurveRepresentation)& cr = it.Value();
        if (cr->IsCurve3D()) {
          const Handle(Geom_Curve)& c = cr->Curve3D();
          if (!c.IsNull()) box.Add(c->Value(par));
        } else if (cr->IsCurveOnSurface()) {
          const Handle(Geom_Surface)& su = cr->Surface();
          gp_Pnt2d uv = cr->PCurve()->Value(par);
          box.Add(su->Value(uv.X(), uv.Y()));
          if (cr->IsCurveOnClosedSurface()) {
            uv = cr->PCurve2()->Value(par);
            box.Add(su->Value(uv.X(), uv.Y()));
          }
        }
      }
    }
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    x1 -= x0;
    y1 -= y0;
    z1 -= z0;
    tol = std::max(tol, std::sqrt(x1 * x1 + y1 * y1 + z1 * z1));
    tol += 2. * Epsilon(tol);
    if (tol > BRep_Tool::Tolerance(vertex)) bb.UpdateVertex(vertex, tol);
  }
}

// OCCT's same-parameter pass over a shape, done in place: every edge not yet same-parameter made so,
// the vertices raised to the tolerances that takes, the edges of planar faces without a p-curve there
// raised to what their projection onto the plane needs, and then the tolerances harmonised over the
// shape. OCCT's own pass over a shape finds the planar faces by laying out every face's parameter
// bounds, which costs more than all the rest on a body of many edges; here the surface alone says it.
// The shape is walked once; a shape with located sub-shapes is explored as OCCT explores it.
void SameParameterShape(const TopoDS_Shape& shape, const ShapeWalk& w) {
  TopTools_DataMapOfShapeReal raise;
  auto same_parameter = [&](const TopoDS_Edge& e) {
    double tol = -1.0;
    BRepLib::SameParameter(e, 1e-7, tol, Standard_True);
    if (tol <= 0.0) return;
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(e, v1, v2);
    if (!v1.IsNull()) RaiseTo(v1, tol, raise);
    if (!v2.IsNull()) RaiseTo(v2, tol, raise);
  };
  auto on_plane = [&](const TopoDS_Face& f) {
    TopLoc_Location loc;
    return GeomAdaptor_Surface(BRep_Tool::Surface(f, loc)).GetType() == GeomAbs_Plane;
  };
  if (w.located) {
    TopTools_MapOfShape done;
    for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
      if (done.Add(ex.Current())) same_parameter(TopoDS::Edge(ex.Current()));
    done.Clear();
    for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
      const TopoDS_Face& f = TopoDS::Face(fx.Current());
      if (!done.Add(f) || !on_plane(f)) continue;
      const FacePlane plane(f);
      for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
        const double tol = ToleranceOnPlane(TopoDS::Edge(ex.Current()), plane);
        if (tol >= 0.0) RaiseTo(ex.Current(), tol, raise);
      }
    }
  } else {
    std::unordered_set<const TopoDS_TShape*> done;
    done.reserve(w.edges.size());
    for (const TopoDS_Edge& e : w.edges)
      if (done.insert(e.TShape().get()).second) same_parameter(e);
    done.clear();
    for (const ShapeWalk::FaceUse& f : w.faces) {
      if (!done.insert(f.face.TShape().get()).second || !on_plane(f.face)) continue;
      const FacePlane plane(f.face);
      for (size_t i = f.first; i < f.last; ++i) {
        const double tol = ToleranceOnPlane(w.edges[i], plane);
        if (tol >= 0.0) RaiseTo(w.edges[i], tol, raise);
      }
    }
  }
  BRep_Builder bb;
  for (TopTools_DataMapIteratorOfDataMapOfShapeReal it(raise); it.More(); it.Next()) {
    if (it.Key().ShapeType() == TopAbs_VERTEX)
      bb.UpdateVertex(TopoDS::Vertex(it.Key()), it.Value());
    else
      bb.UpdateEdge(TopoDS::Edge(it.Key()), it.Value());
  }
  if (w.located)
    BRepLib::UpdateTolerances(shape);
  else
    HarmoniseTolerances(w);
}

}  // namespace

// SameParameterEdges over a walked shape.
void SameParameterWalked(const TopoDS_Shape& shape, const ShapeWalk& w) {
  try {
    SameParameterShape(shape, w);
    return;
  } catch (const Standard_Failure&) {
  }
  BRep_Builder bb;
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(shape, TopAbs_EDGE, edges);
  for (int i = 1; i <= edges.Extent(); ++i) {
    const TopoDS_Edge& e = TopoDS::Edge(edges(i));
    if (BRep_Tool::SameParameter(e)) continue;
    try {
      double vertex_tolerance = -1.0;
      BRepLib::SameParameter(e, 1e-7, vertex_tolerance, true);
      if (vertex_tolerance > 0.0)
        for (TopExp_Explorer vx(e, TopAbs_VERTEX); vx.More(); vx.Next())
          if (BRep_Tool::Tolerance(TopoDS::Vertex(vx.Current())) < vertex_tolerance)
            bb.UpdateVertex(TopoDS::Vertex(vx.Current()), vertex_tolerance);
    } catch (const Standard_Failure&) {
      bb.SameParameter(e, false);
    }
  }
  BRepLib::UpdateTolerances(shape);
}

}  // namespace shape_passes

void SameParameterEdges(const TopoDS_Shape& shape) { shape_passes::SameParameterWalked(shape, shape_passes::ShapeWalk(shape)); }

}  // namespace kivu::pk::bridge
