// Curves projected along the normal onto a body lying in one plane, exactly: lines and circles moved,
// other curves through their poles; with the tests that keep a projection from folding or leaving the
// plane.
#include "pk/ops/ImprintSteps.h"

#include <algorithm>
#include <cmath>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

// The projection of an open edge along the normal of `plane` as the B-curve whose poles are the feet
// of the edge's curve's poles (its B-curve form over the edge: exact for conics too). False when a
// pole lies farther than `max_distance` from the plane (the curve, inside its poles' hull, then may
// too), or when the projection has no length (a curve along the normal), closes or folds back.
bool ProjectedBCurve(const TopoDS_Edge& edge, const gp_Pln& plane, double max_distance, TopoDS_Edge& projected) {
  double first = 0.0, last = 0.0;
  TopLoc_Location loc;
  opencascade::handle<Geom_Curve> curve = BRep_Tool::Curve(edge, loc, first, last);
  if (curve.IsNull() || !(last > first)) return false;
  if (!loc.IsIdentity()) curve = opencascade::handle<Geom_Curve>::DownCast(curve->Transformed(loc.Transformation()));
  opencascade::handle<Geom_BSplineCurve> b;
  double size = 0.0;
  if (!ProjectBCurveOntoPlane(curve, first, last, plane, max_distance, b, size)) return false;
  const double tol = std::max(BRep_Tool::Tolerance(edge), Precision::Confusion());
  if (!(size > 100.0 * tol)) return false;
  // A curve whose plane holds the normal may fold back on itself in the projection, or close: its
  // projection's tangent turns back somewhere between samples, or its ends meet. An arc seen edge on
  // up to where its tangent lies along the normal projects onto a segment whose tangent vanishes at
  // that end only: it does not fold.
  if (!(b->Value(b->FirstParameter()).Distance(b->Value(b->LastParameter())) > 100.0 * tol)) return false;
  if (TurnsBack(*b, size)) return false;
  BRepBuilderAPI_MakeEdge me(b, b->FirstParameter(), b->LastParameter());
  if (!me.IsDone()) return false;
  projected = TopoDS::Edge(me.Edge().Oriented(edge.Orientation()));
  return true;
}
}  // namespace

// The plane all the faces of `body` lie on, when they have one (faces on planes of OCCT's, or with
// `bsurfaces` on B-surfaces lying exactly in a plane too, parallel and within their tolerance of the
// first).
bool OnePlaneOf(const TopoDS_Shape& body, bool bsurfaces, gp_Pln& plane) {
  bool have = false;
  for (TopExp_Explorer fx(body, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face face = TopoDS::Face(fx.Current());
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return false;
    const GeomAdaptor_Surface adaptor(surface);
    gp_Pln p;
    if (adaptor.GetType() == GeomAbs_Plane)
      p = adaptor.Plane();
    else if (!bsurfaces || !ExactPlaneOfBSurfaceFace(face, p))
      return false;
    const double tol = std::max(BRep_Tool::Tolerance(face), Precision::Confusion());
    if (!have) {
      plane = p;
      have = true;
    } else if (!p.Axis().IsParallel(plane.Axis(), Precision::Angular()) || plane.Distance(p.Location()) > tol) {
      return false;
    }
  }
  return have;
}

// True when the edge is an arc of a circle or an ellipse whose plane holds the normal of `plane`, and
// its projection along that normal turns back on itself at a point of the arc within `max_distance`
// of the plane. Such an arc projects onto a segment of the line where the two planes meet, at the
// distance R cos(t - phi) along it from the centre's foot: it turns back where t - phi is a multiple
// of pi inside the arc (a whole circle always does). OCCT's projection of it runs forth and
// back over one path, which the splitter cannot make into a face's loop.
bool FoldsInProjection(const TopoDS_Edge& edge, const gp_Pln& plane, double max_distance) {
  const BRepAdaptor_Curve curve(edge);
  gp_Ax2 position;
  double a = 0.0, b = 0.0;
  if (curve.GetType() == GeomAbs_Circle) {
    position = curve.Circle().Position();
    a = b = curve.Circle().Radius();
  } else if (curve.GetType() == GeomAbs_Ellipse) {
    position = curve.Ellipse().Position();
    a = curve.Ellipse().MajorRadius();
    b = curve.Ellipse().MinorRadius();
  } else {
    return false;
  }
  const gp_Dir normal = plane.Axis().Direction();
  if (std::fabs(position.Direction().Dot(normal)) > Precision::Angular()) return false;
  // The line the projection runs along.
  const gp_Vec along = gp_Vec(position.Direction()).Crossed(gp_Vec(normal));
  const double ca = a * gp_Vec(position.XDirection()).Dot(along), cb = b * gp_Vec(position.YDirection()).Dot(along);
  const double phi = std::atan2(cb, ca);
  const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
  const double margin = Precision::Angular();
  for (double t = phi + std::ceil((t0 + margin - phi) / M_PI) * M_PI; t < t1 - margin; t += M_PI) {
    const double h = gp_Vec(plane.Location(), curve.Value(t)).Dot(gp_Vec(normal));
    if (std::fabs(h) <= max_distance) return true;
  }
  return false;
}

// Counts the loops of the body's faces made of one fin with no edge (a loop about a vertex).
int VertexLoops(const store::Session& s, Tag body) {
  int n = 0;
  for (Tag f : s.Get<store::Body>(body)->faces)
    for (Tag l : s.Get<store::Face>(f)->loops) {
      const store::Loop* loop = s.Get<store::Loop>(l);
      const store::Fin* fin = loop ? s.Get<store::Fin>(loop->first_fin) : nullptr;
      n += fin && !fin->edge;
    }
  return n;
}

// Whether the edge's curve lies in the plane within `within`: a line by its ends, a circle by its
// centre and axis, a B-curve by its poles (the curve lies in their hull); other curves are not
// known to.
bool LiesInPlane(const TopoDS_Edge& edge, const gp_Pln& plane, double within) {
  const gp_Dir normal = plane.Axis().Direction();
  const auto off = [&](const gp_Pnt& p) { return std::fabs(gp_Vec(plane.Location(), p).Dot(gp_Vec(normal))); };
  const BRepAdaptor_Curve curve(edge);
  switch (curve.GetType()) {
    case GeomAbs_Line:
      return off(curve.Value(curve.FirstParameter())) <= within && off(curve.Value(curve.LastParameter())) <= within;
    case GeomAbs_Circle:
      return off(curve.Circle().Location()) <= within &&
             curve.Circle().Axis().Direction().IsParallel(normal, Precision::Angular());
    case GeomAbs_BSplineCurve: {
      const opencascade::handle<Geom_BSplineCurve> b = curve.BSpline();
      for (int i = 1; i <= b->NbPoles(); ++i)
        if (off(b->Pole(i)) > within) return false;
      return true;
    }
    default:
      return false;
  }
}

// The normal projections of curves onto a body whose faces all lie in one plane, made exactly: a line
// parallel to the plane, or a circle about an axis along its normal, projects onto the curve moved
// along the normal; a leaning line onto the line between its ends' feet; any other curve onto the
// B-curve on its poles' feet. True, with the projected edges appended to `projected`, only when every
// edge is open, within `max_distance` of the plane, projects onto a path that neither closes nor
// folds back, on another curve than the edges it meets (but for the lines in a row below), and its
// projection lies in the faces along its whole length, meeting the body's edges at its ends only;
// otherwise false and `projected` untouched, and OCCT projects with the 3D tolerance `tolerance`.
//
// OCCT keeps a line lying within that tolerance of the plane as it is, and approximates one farther
// off by a B-curve, of degree one over the line's parameters with its poles at the ends' feet. Such
// a B-curve meeting a kept line on one line stays an edge of its own in the store, where two lines
// would be joined: there the line standing off the plane is projected onto that B-curve too.
bool ExactPlanarProjections(const TopoDS_Shape& body, const std::vector<TopoDS_Edge>& edges, double max_distance,
                            double tolerance, std::vector<TopoDS_Edge>& projected) {
  gp_Pln plane;
  if (!OnePlaneOf(body, false, plane) || edges.empty()) return false;
  const gp_Dir normal = plane.Axis().Direction();
  std::vector<TopoDS_Edge> moved;
  // For each line, how OCCT surely projects it, from the largest distance of the points it samples
  // along the line: kept as it is when both ends lie within half the tolerance of the plane, or
  // approximated by a B-curve when an end lies a hundred times the tolerance off it (the distance
  // then passes the tolerance on all the line but its last hundredth towards the other end).
  enum class LineFate { kNotSure, kKept, kApproximated };
  std::vector<LineFate> fates;
  auto fate = [&](double h0, double h1) {
    const double farthest = std::max(std::fabs(h0), std::fabs(h1));
    if (farthest <= 0.5 * tolerance) return LineFate::kKept;
    if (farthest > 100.0 * tolerance) return LineFate::kApproximated;
    return LineFate::kNotSure;
  };
  for (const TopoDS_Edge& edge : edges) {
    // A closed curve's projection by OCCT keeps its vertex, where a moved circle would come back as
    // a ring.
    if (BRep_Tool::IsClosed(edge) || TopExp::FirstVertex(edge).IsSame(TopExp::LastVertex(edge))) return false;
    const BRepAdaptor_Curve curve(edge);
    gp_Pnt on;
    if (curve.GetType() == GeomAbs_Line) {
      if (std::fabs(curve.Line().Direction().Dot(normal)) > Precision::Angular()) {
        // A line leaning to the plane projects onto the line through its ends' projections.
        const gp_Pnt ends[2] = {curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
        gp_Pnt foot[2];
        for (int k = 0; k < 2; ++k) {
          const double h = gp_Vec(plane.Location(), ends[k]).Dot(gp_Vec(normal));
          if (!(std::fabs(h) <= max_distance)) return false;
          foot[k] = ends[k].Translated(gp_Vec(normal) * -h);
        }
        const double tol = std::max(BRep_Tool::Tolerance(edge), Precision::Confusion());
        if (!(foot[0].Distance(foot[1]) > 100.0 * tol)) return false;
        BRepBuilderAPI_MakeEdge me(foot[0], foot[1]);
        if (!me.IsDone()) return false;
        moved.push_back(TopoDS::Edge(me.Edge().Oriented(edge.Orientation())));
        fates.push_back(fate(gp_Vec(plane.Location(), ends[0]).Dot(gp_Vec(normal)),
                             gp_Vec(plane.Location(), ends[1]).Dot(gp_Vec(normal))));
        continue;
      }
      on = curve.Line().Location();
    } else if (curve.GetType() == GeomAbs_Circle &&
               curve.Circle().Axis().Direction().IsParallel(normal, Precision::Angular())) {
      on = curve.Circle().Location();
    } else {
      // Any other curve (a circle about a leaning axis, an ellipse, a B-curve) projects onto the
      // B-curve whose poles are the feet of its own: the projection is affine.
      TopoDS_Edge e;
      if (!ProjectedBCurve(edge, plane, max_distance, e)) return false;
      moved.push_back(e);
      fates.push_back(LineFate::kNotSure);
      continue;
    }
    const double height = gp_Vec(plane.Location(), on).Dot(gp_Vec(normal));
    if (!(std::fabs(height) <= max_distance)) return false;
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(normal) * -height);
    moved.push_back(TopoDS::Edge(BRepBuilderAPI_Transform(edge, shift, true).Shape()));
    fates.push_back(curve.GetType() == GeomAbs_Line ? fate(height, height) : LineFate::kNotSure);
  }
  // Edges end to end on one curve are joined where the result comes back into the store (two half
  // circles into a ring), where OCCT's projections of them stay apart: such edges go to OCCT, but
  // for a line OCCT keeps next to a line it approximates, which is projected onto its B-curve here.
  for (size_t i = 0; i < moved.size(); ++i)
    for (size_t j = i + 1; j < moved.size(); ++j) {
      const double tol = 100.0 * std::max(BRep_Tool::Tolerance(moved[i]), BRep_Tool::Tolerance(moved[j]));
      bool touch = false;
      for (const TopoDS_Vertex& a : {TopExp::FirstVertex(moved[i]), TopExp::LastVertex(moved[i])})
        for (const TopoDS_Vertex& b : {TopExp::FirstVertex(moved[j]), TopExp::LastVertex(moved[j])})
          touch = touch || BRep_Tool::Pnt(a).Distance(BRep_Tool::Pnt(b)) <= tol;
      if (!touch || !OnOneCurve(moved[i], moved[j], false, tol)) continue;
      size_t off = 0;
      if (fates[i] == LineFate::kKept && fates[j] == LineFate::kApproximated)
        off = j;
      else if (fates[i] == LineFate::kApproximated && fates[j] == LineFate::kKept)
        off = i;
      else
        return false;
      if (!ProjectedBCurve(edges[off], plane, max_distance, moved[off])) return false;
    }
  TopoDS_Compound tool;
  BRep_Builder bb;
  bb.MakeCompound(tool);
  for (const TopoDS_Edge& e : moved) bb.Add(tool, e);
  std::vector<TopoDS_Edge> lying;
  FaceBoxes boxes;
  if (!EdgesLyingOn(body, tool, boxes, lying) || lying.size() != moved.size()) return false;
  // Lying in the faces at its sample points, an edge may still cross a hole between them: it meets
  // the body's edges at its ends only.
  // Each is measured against the body's edges whose boxes come within its tolerance of its box only:
  // an edge farther off cannot hold a point that near, and the extrema between curves are costly
  // (between B-curves most of all), so an outline of many edges is not measured against every edge
  // of a large sheet. An edge with no box is measured always.
  std::vector<std::pair<TopoDS_Shape, Bnd_Box>> body_edges;
  TopTools_MapOfShape seen;
  for (TopExp_Explorer ex(body, TopAbs_EDGE); ex.More(); ex.Next())
    if (seen.Add(ex.Current())) {
      Bnd_Box box;
      BRepBndLib::Add(ex.Current(), box, false);
      body_edges.emplace_back(ex.Current(), box);
    }
  OperationBudget budget("projected edges against the body's edges");
  for (const TopoDS_Edge& e : moved) {
    if (budget.Expired()) return false;
    const double tol = 100.0 * BRep_Tool::Tolerance(e);
    Bnd_Box reach;
    BRepBndLib::Add(e, reach, false);
    reach.Enlarge(2.0 * tol);
    TopoDS_Compound near;
    bb.MakeCompound(near);
    bool any = false;
    for (const auto& [edge, box] : body_edges)
      if (box.IsVoid() || reach.IsVoid() || !box.IsOut(reach)) {
        bb.Add(near, edge);
        any = true;
      }
    if (!any) continue;
    BRepExtrema_DistShapeShape dist(e, near);
    if (!dist.IsDone()) return false;
    if (dist.Value() > tol) continue;
    const gp_Pnt ends[2] = {BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e))};
    for (int k = 1; k <= dist.NbSolution(); ++k) {
      const gp_Pnt p = dist.PointOnShape1(k);
      if (p.Distance(ends[0]) > tol && p.Distance(ends[1]) > tol) return false;
    }
  }
  projected.insert(projected.end(), moved.begin(), moved.end());
  return true;
}

PK_ERROR_code_t BodyArg(const char* fn, PK_BODY_t body, int arg) {
  PK_ERROR_code_t err = 0;
  if (!Lookup<store::Body>(fn, body, &err, arg)) return err;
  return PK_ERROR_no_errors;
}

}  // namespace kivu::pk::ops::imprinting
