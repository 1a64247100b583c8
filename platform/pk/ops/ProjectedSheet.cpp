// The parallel projection of a face onto a plane, made exactly from its loops. A parallel projection
// onto a plane is an affine map: a line goes to a line (or a point, along the direction), a circle or
// an ellipse to an ellipse (a circle when it faces the direction), and a B-curve to the B-curve of its
// projected poles with the same knots and weights. When the face's normals all lie on one side of the
// plane the map is one to one on the face, so the face's projection is the region its projected
// boundary bounds: the projected loop enclosing the others is the outer one, the rest are holes. Edges
// used twice by the face (seams) and edges that collapse to a point bound nothing there and are left
// out; what is left must close into loops that meet nowhere else.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include "pk/api/pk_internal.h"
#include "pk/api/pk_sweep.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/PlaneProjectedCurve.h"
#include "pk/ops/ShapeCache.h"

namespace kivu::pk::ops {

namespace {

// The plane of the projection and its frame (x, y, normal right-handed).
struct Projection {
  gp_Pln plane;
  gp_Vec normal, x, y;
  gp_Pnt origin;

  explicit Projection(const gp_Pln& p)
      : plane(p),
        normal(p.Axis().Direction()),
        x(p.Position().XDirection()),
        y(p.Position().YDirection()),
        origin(p.Location()) {}

  gp_Pnt Foot(const gp_Pnt& p) const { return p.Translated(normal * -gp_Vec(origin, p).Dot(normal)); }
  gp_Vec Flat(const gp_Vec& v) const { return v - normal * v.Dot(normal); }
  double U(const gp_Pnt& p) const { return gp_Vec(origin, p).Dot(x); }
  double V(const gp_Pnt& p) const { return gp_Vec(origin, p).Dot(y); }
};

// One projected edge: its curve over [first, last], the indices of the model vertices at its start
// and end, and the edge's tolerance.
struct Projected {
  opencascade::handle<Geom_Curve> curve;
  double first = 0.0, last = 0.0;
  int start = 0, end = 0;
  double tolerance = 0.0;
};

// The projection of the ellipse c + a cos t + b sin t (a and b already flattened) as a conic of the
// same parameter shifted by `shift`: a circle when its two semi-axes come out equal. False when it
// folds onto a segment.
bool ProjectedConic(const gp_Pnt& c, gp_Vec a, gp_Vec b, const gp_Vec& normal, opencascade::handle<Geom_Curve>& out,
                    double& shift) {
  const double scale = std::max(a.Magnitude(), b.Magnitude());
  if (!(scale > 0.0) || !(std::fabs(a.Crossed(b).Dot(normal)) > 1e-9 * scale * scale)) return false;
  // The parameter at which the conjugate semi-diameters become the principal semi-axes.
  shift = 0.5 * std::atan2(2.0 * a.Dot(b), a.SquareMagnitude() - b.SquareMagnitude());
  gp_Vec major = a * std::cos(shift) + b * std::sin(shift);
  gp_Vec minor = b * std::cos(shift) - a * std::sin(shift);
  if (major.Magnitude() < minor.Magnitude()) {
    const gp_Vec turned = minor;
    minor = -major;
    major = turned;
    shift += M_PI / 2.0;
  }
  const double ra = major.Magnitude(), rb = minor.Magnitude();
  const gp_Dir xd(major), yd(minor);
  const gp_Ax2 frame(c, xd.Crossed(yd), xd);
  if (ra - rb <= 1e-12 * ra)
    out = new Geom_Circle(gp_Circ(frame, ra));
  else
    out = new Geom_Ellipse(gp_Elips(frame, ra, rb));
  return true;
}

// The projection of the edge's curve. `collapsed` when it has no length there (an edge along the
// direction); false when the curve is of a kind the projection does not take or folds.
bool ProjectCurve(const TopoDS_Edge& edge, const Projection& p, Projected& out, bool& collapsed) {
  collapsed = false;
  double first = 0.0, last = 0.0;
  TopLoc_Location loc;
  opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, loc, first, last);
  if (curve.IsNull() || !(last > first)) return false;
  if (!loc.IsIdentity()) curve = opencascade::handle<Geom_Curve>::DownCast(curve->Transformed(loc.Transformation()));
  const double tol = std::max(BRep_Tool::Tolerance(edge), Precision::Confusion());
  out.tolerance = tol;
  const GeomAdaptor_Curve adaptor(curve, first, last);
  switch (adaptor.GetType()) {
    case GeomAbs_Line: {
      const gp_Pnt a = p.Foot(curve->Value(first)), b = p.Foot(curve->Value(last));
      const double length = a.Distance(b);
      if (!(length > 10.0 * tol)) {
        collapsed = true;
        return true;
      }
      out.curve = new Geom_Line(a, gp_Dir(gp_Vec(a, b)));
      out.first = 0.0;
      out.last = length;
      return true;
    }
    case GeomAbs_Circle:
    case GeomAbs_Ellipse: {
      gp_Ax2 frame;
      double ra = 0.0, rb = 0.0;
      if (adaptor.GetType() == GeomAbs_Circle) {
        frame = adaptor.Circle().Position();
        ra = rb = adaptor.Circle().Radius();
      } else {
        frame = adaptor.Ellipse().Position();
        ra = adaptor.Ellipse().MajorRadius();
        rb = adaptor.Ellipse().MinorRadius();
      }
      double shift = 0.0;
      const gp_Vec a = p.Flat(gp_Vec(frame.XDirection()) * ra), b = p.Flat(gp_Vec(frame.YDirection()) * rb);
      if (!ProjectedConic(p.Foot(frame.Location()), a, b, p.normal, out.curve, shift)) {
        // A conic in a plane holding the direction runs along a line there, at R cos(t - phi) from
        // its centre's foot: an arc that does not turn back inside (t - phi a multiple of pi)
        // projects onto the segment between its ends' feet.
        const gp_Vec& longer = a.Magnitude() >= b.Magnitude() ? a : b;
        if (!(longer.Magnitude() > 10.0 * tol)) {
          collapsed = true;
          return true;
        }
        const gp_Vec along = longer / longer.Magnitude();
        const double phi = std::atan2(b.Dot(along), a.Dot(along)), margin = 1e-9;
        if (phi + std::ceil((first + margin - phi) / M_PI) * M_PI < last - margin) return false;
        const gp_Pnt s0 = p.Foot(curve->Value(first)), s1 = p.Foot(curve->Value(last));
        const double length = s0.Distance(s1);
        if (!(length > 10.0 * tol)) return false;
        out.curve = new Geom_Line(s0, gp_Dir(gp_Vec(s0, s1)));
        out.first = 0.0;
        out.last = length;
        return true;
      }
      out.first = first - shift;
      out.last = last - shift;
      return true;
    }
    case GeomAbs_BSplineCurve:
    case GeomAbs_BezierCurve:
    case GeomAbs_Parabola:
    case GeomAbs_Hyperbola: {
      opencascade::handle<Geom_BSplineCurve> b;
      double size = 0.0;
      if (!ProjectBCurveOntoPlane(curve, first, last, p.plane, Precision::Infinite(), b, size)) return false;
      // The curve lies in its poles' hull: poles all within reach of one another, a point.
      if (!(size > 10.0 * tol)) {
        collapsed = true;
        return true;
      }
      if (TurnsBack(*b, size)) return false;
      out.curve = b;
      out.first = b->FirstParameter();
      out.last = b->LastParameter();
      return true;
    }
    default:
      return false;
  }
}

int Root(std::vector<int>& parent, int i) {
  while (parent[static_cast<size_t>(i)] != i) i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
  return i;
}

// The signed area (about the plane's normal) that a closed chain of projected edges bounds, each run
// forward or reversed, from points along each curve.
double ChainArea(const std::vector<Projected>& edges, const std::vector<std::pair<int, bool>>& chain,
                 const Projection& p) {
  std::vector<gp_Pnt> points;
  for (const auto& [i, forward] : chain) {
    const Projected& e = edges[static_cast<size_t>(i)];
    const int n = GeomAdaptor_Curve(e.curve).GetType() == GeomAbs_Line ? 1 : 64;
    for (int k = 0; k < n; ++k) {
      const double f = static_cast<double>(k) / n;
      const double t = forward ? e.first + (e.last - e.first) * f : e.last - (e.last - e.first) * f;
      points.push_back(e.curve->Value(t));
    }
  }
  double twice = 0.0;
  for (size_t k = 0; k < points.size(); ++k) {
    const gp_Pnt& a = points[k];
    const gp_Pnt& b = points[(k + 1) % points.size()];
    twice += p.U(a) * p.V(b) - p.U(b) * p.V(a);
  }
  return 0.5 * twice;
}

// True when the closed chain of projected edges, run anticlockwise about the plane's normal
// (`anticlockwise` when the chain itself runs so), is a polygon of straight edges so clearly convex
// that no check of the face it bounds can find fault with it: every corner turns left by an angle
// whose sine is at least a tenth, the turns add up to one full turn (the polygon goes round once),
// and every edge is longer, and every corner farther from every edge not through it, than a
// thousand times the largest tolerance of the points (`widest`). Its edges then meet only at their
// shared corners, by far more than any tolerance, and the wire bounds the finite region inside it.
bool ClearConvexPolygon(const std::vector<Projected>& edges, const std::vector<std::pair<int, bool>>& chain,
                        bool anticlockwise, const Projection& p, double widest) {
  const size_t n = chain.size();
  if (n < 3) return false;
  // The corners in the plane's coordinates, each the start of its edge as run along the chain.
  std::vector<double> u(n), v(n);
  for (size_t k = 0; k < n; ++k) {
    const auto& [i, forward] = chain[k];
    const Projected& e = edges[static_cast<size_t>(i)];
    if (e.curve.IsNull() || e.curve->DynamicType() != STANDARD_TYPE(Geom_Line)) return false;
    const gp_Pnt start = e.curve->Value(forward ? e.first : e.last);
    u[k] = p.U(start);
    v[k] = p.V(start);
  }
  const double margin = 1e3 * widest, sign = anticlockwise ? 1.0 : -1.0;
  double turning = 0.0;
  for (size_t k = 0; k < n; ++k) {
    const size_t b = (k + 1) % n, c = (k + 2) % n;
    const double ax = u[b] - u[k], ay = v[b] - v[k], bx = u[c] - u[b], by = v[c] - v[b];
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (!(la > margin) || !(lb > margin)) return false;
    const double cross = sign * (ax * by - ay * bx), dot = ax * bx + ay * by;
    if (!(cross >= 0.1 * la * lb)) return false;
    turning += std::atan2(cross, dot);
    // The corners off this edge (from corner k to corner b).
    for (size_t j = 0; j < n; ++j) {
      if (j == k || j == b) continue;
      const double wx = u[j] - u[k], wy = v[j] - v[k];
      const double t = std::clamp((wx * ax + wy * ay) / (la * la), 0.0, 1.0);
      if (!(std::hypot(wx - t * ax, wy - t * ay) > margin)) return false;
    }
  }
  return std::fabs(turning - 2.0 * M_PI) < 1e-6;
}

// The planar face of the face's projection; false, with the reason, when it cannot be made exactly.
bool ProjectFaceExactly(const TopoDS_Face& face, const Projection& p, TopoDS_Face& out, const char*& why) {
  OperationBudget budget("exact face projection");
  // The face's edges with the number of times its loops use them.
  TopTools_IndexedMapOfShape vertices;
  std::vector<TopoDS_Edge> edges;
  std::vector<int> uses;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    size_t k = 0;
    while (k < edges.size() && !edges[k].IsSame(e)) ++k;
    if (k == edges.size()) {
      edges.push_back(e);
      uses.push_back(0);
    }
    ++uses[k];
  }
  std::vector<Projected> projected;
  std::vector<std::pair<int, int>> collapsedEnds;
  for (size_t k = 0; k < edges.size(); ++k) {
    if (budget.Expired()) {
      why = kBudgetSpentMessage;
      return false;
    }
    const TopoDS_Edge& e = edges[k];
    if (BRep_Tool::Degenerated(e) || uses[k] > 1) continue;
    TopoDS_Vertex a, b;
    // The vertices at the curve's first and last parameters, whatever the edge's orientation.
    TopExp::Vertices(e, a, b, false);
    if (a.IsNull() || b.IsNull()) {
      why = "an edge has no vertices";
      return false;
    }
    Projected q;
    bool collapsed = false;
    if (!ProjectCurve(e, p, q, collapsed)) {
      why = "an edge's curve cannot be projected exactly";
      return false;
    }
    q.start = vertices.Add(a) - 1;
    q.end = vertices.Add(b) - 1;
    if (collapsed)
      collapsedEnds.emplace_back(q.start, q.end);
    else
      projected.push_back(q);
  }
  if (projected.empty()) {
    why = "the face's boundary projects onto nothing";
    return false;
  }
  // Vertices joined by collapsed edges become one point.
  std::vector<int> parent(static_cast<size_t>(vertices.Extent()));
  std::iota(parent.begin(), parent.end(), 0);
  for (const auto& [a, b] : collapsedEnds) parent[static_cast<size_t>(Root(parent, a))] = Root(parent, b);
  for (Projected& q : projected) {
    q.start = Root(parent, q.start);
    q.end = Root(parent, q.end);
  }
  // Every point ends exactly two projected edges (a ring edge both of its own ends).
  std::vector<std::vector<int>> at(parent.size());
  for (size_t i = 0; i < projected.size(); ++i) {
    at[static_cast<size_t>(projected[i].start)].push_back(static_cast<int>(i));
    at[static_cast<size_t>(projected[i].end)].push_back(static_cast<int>(i));
  }
  for (size_t v = 0; v < at.size(); ++v)
    if (!at[v].empty() && at[v].size() != 2) {
      why = "the projected loops meet at a vertex";
      return false;
    }
  // The points: the foot of the vertex, with a tolerance reaching the projected curves' ends.
  BRep_Builder bb;
  std::vector<TopoDS_Vertex> points(parent.size());
  // The largest tolerance of the points (each reaches at least its edges' tolerances).
  double widest = Precision::Confusion();
  for (size_t v = 0; v < parent.size(); ++v) {
    if (at[v].empty()) continue;
    const gp_Pnt foot = p.Foot(BRep_Tool::Pnt(TopoDS::Vertex(vertices(static_cast<int>(v) + 1))));
    double reach = Precision::Confusion();
    for (int i : at[v]) {
      const Projected& q = projected[static_cast<size_t>(i)];
      reach = std::max(reach, q.tolerance);
      if (q.start == static_cast<int>(v)) reach = std::max(reach, 1.01 * foot.Distance(q.curve->Value(q.first)));
      if (q.end == static_cast<int>(v)) reach = std::max(reach, 1.01 * foot.Distance(q.curve->Value(q.last)));
    }
    bb.MakeVertex(points[v], foot, reach);
    widest = std::max(widest, reach);
  }
  std::vector<TopoDS_Edge> made(projected.size());
  for (size_t i = 0; i < projected.size(); ++i) {
    const Projected& q = projected[i];
    TopoDS_Edge e;
    bb.MakeEdge(e, q.curve, q.tolerance);
    bb.Add(e, points[static_cast<size_t>(q.start)].Oriented(TopAbs_FORWARD));
    bb.Add(e, points[static_cast<size_t>(q.end)].Oriented(TopAbs_REVERSED));
    bb.Range(e, q.first, q.last);
    made[i] = e;
  }
  // The closed chains, each edge run forward or reversed.
  std::vector<std::vector<std::pair<int, bool>>> chains;
  std::vector<char> used(projected.size(), 0);
  for (size_t s = 0; s < projected.size(); ++s) {
    if (used[s]) continue;
    std::vector<std::pair<int, bool>> chain;
    int edge = static_cast<int>(s);
    bool forward = true;
    const int home = projected[s].start;
    while (true) {
      used[static_cast<size_t>(edge)] = 1;
      chain.emplace_back(edge, forward);
      const Projected& q = projected[static_cast<size_t>(edge)];
      const int next = forward ? q.end : q.start;
      if (next == home) break;
      const std::vector<int>& there = at[static_cast<size_t>(next)];
      const int other = there[0] == edge ? there[1] : there[0];
      if (used[static_cast<size_t>(other)]) {
        why = "a projected loop does not close";
        return false;
      }
      edge = other;
      forward = projected[static_cast<size_t>(other)].start == next;
    }
    chains.push_back(std::move(chain));
  }
  // The outer loop encloses the most; it runs anticlockwise about the normal, the holes clockwise.
  std::vector<double> areas;
  size_t outer = 0;
  for (size_t c = 0; c < chains.size(); ++c) {
    areas.push_back(ChainArea(projected, chains[c], p));
    if (std::fabs(areas[c]) > std::fabs(areas[outer])) outer = c;
  }
  const auto wire = [&](size_t c, bool anticlockwise) {
    TopoDS_Wire w;
    bb.MakeWire(w);
    for (const auto& [i, forward] : chains[c])
      bb.Add(w, forward ? made[static_cast<size_t>(i)] : TopoDS::Edge(made[static_cast<size_t>(i)].Reversed()));
    w.Closed(true);
    if ((areas[c] > 0.0) != anticlockwise) w.Reverse();
    return w;
  };
  for (double a : areas)
    if (!(std::fabs(a) > 0.0)) {
      why = "a projected loop bounds no area";
      return false;
    }
  // One clear convex polygon (ClearConvexPolygon): its face is made as the face maker makes it, a
  // plane face holding the wire, but without the maker's test of the point at infinity (it lies
  // outside the anticlockwise wire, which then stays as it is) and without the check below (which
  // finds such a face valid).
  if (chains.size() == 1 && collapsedEnds.empty() &&
      ClearConvexPolygon(projected, chains[0], areas[0] > 0.0, p, widest)) {
    TopoDS_Face face;
    bb.MakeFace(face, new Geom_Plane(p.plane), Precision::Confusion());
    bb.NaturalRestriction(face, true);
    bb.Add(face, wire(0, true));
    bb.NaturalRestriction(face, false);
    if (budget.Expired()) {
      why = kBudgetSpentMessage;
      return false;
    }
    out = face;
    return true;
  }
  BRepBuilderAPI_MakeFace mf(p.plane, wire(outer, true), true);
  if (!mf.IsDone()) {
    why = "the projected outer loop bounds no face";
    return false;
  }
  for (size_t c = 0; c < chains.size(); ++c)
    if (c != outer) mf.Add(wire(c, false));
  if (!mf.IsDone()) {
    why = "a projected hole cannot be added";
    return false;
  }
  if (budget.Expired()) {
    why = kBudgetSpentMessage;
    return false;
  }
  // The loops must neither cross nor lie outside the outer one: the normals of the face lie on both
  // sides of the plane otherwise.
  const TopoDS_Face result = mf.Face();
  if (!BRepCheck_Analyzer(result).IsValid()) {
    why = "the projected loops cross or lie outside each other";
    return false;
  }
  out = result;
  return true;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec3;

extern "C" {

PK_ERROR_code_t PK_FACE_make_projected_sheet(PK_FACE_t face, PK_VECTOR_t point, PK_VECTOR1_t direction,
                                             PK_BODY_t* sheet) {
  static const char* fn = "PK_FACE_make_projected_sheet";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!sheet) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
    *sheet = 0;
    PK_ERROR_code_t err = 0;
    store::Session& s = store::TheSession();
    const store::Face* f = Lookup<store::Face>(fn, face, &err, 1);
    if (!f) return err;
    const Vec3 d = ToVec(direction), o = ToVec(point);
    if (!IsFinite(d) || !IsFinite(o) || geom::Norm(d) < 1e-12)
      return Fail(fn, PK_ERROR_bad_value, 0, "the direction has no length", 3);
    bridge::Status st;
    const std::shared_ptr<const bridge::ShapeMap> map = SharedBodyShape(s, f->body, st);
    if (!map) return Fail(fn, st.code, f->body, st.message.c_str(), 1);
    const TopoDS_Shape shape = map->ShapeOf(face);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
      return Fail(fn, PK_ERROR_operation_failed, face, "the face has no shape");
    const Projection p(gp_Pln(gp_Pnt(o.x, o.y, o.z), gp_Dir(d.x, d.y, d.z)));
    TopoDS_Face projected;
    const char* why = nullptr;
    try {
      if (!ProjectFaceExactly(TopoDS::Face(shape), p, projected, why))
        return Fail(fn, PK_ERROR_operation_failed, face, why);
    } catch (const Standard_Failure& e) {
      return Fail(fn, PK_ERROR_operation_failed, face, e.GetMessageString());
    }
    Tag body = 0;
    const bridge::Status made = bridge::ShapeToBody(s, projected, bridge::FromShapeOptions{}, body);
    if (!made.ok()) return Fail(fn, made.code, face, made.message.c_str());
    *sheet = body;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
