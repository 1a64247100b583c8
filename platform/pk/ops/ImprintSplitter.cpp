// The imprint's use of OCCT's splitters: faces split along section edges by OCCT's face splitter, the
// general-fuse splitter built over a target and tools, and the test that tells tools surely apart from
// faces lying in one plane.
#include "pk/ops/ImprintSteps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <Precision.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

std::atomic<long> g_section_runs{0};
std::atomic<long> g_local_splits{0};

// Splits `faces` (of the body in `map`, all its faces when empty) along the edges of `section`, each
// edge on the face it was found on, and brings the result back into the body.
PK_ERROR_code_t SplitAlong(const char* fn, Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& faces,
                           const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts, Added& added) {
  if (cuts.empty()) return PK_ERROR_no_errors;
  const TagList edges_before = BodyEdges(body), faces_before = BodyFaces(body);
  const store::Body* b0 = store::TheSession().Get<store::Body>(body);
  const std::set<Tag> vertices_before(b0->vertices.begin(), b0->vertices.end());
  try {
    // The split runs as a guarded call on the caller's own conversion: given up, it keeps the shapes,
    // and the imprint fails without touching them again.
    auto splitting = std::make_shared<BRepFeat_SplitShape>(map.shape);
    BRepFeat_SplitShape& split = *splitting;
    int added_cuts = 0;
    for (const auto& [edge, face] : cuts)
      if (faces.IsEmpty() || faces.Contains(face)) {
        split.Add(edge, face);
        ++added_cuts;
      }
    if (added_cuts == 0) return PK_ERROR_no_errors;
    OperationBudget budget("imprint split");
    BuildGuarded(budget, "imprint split", splitting);
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!split.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the faces could not be split");
    TopTools_ListOfShape arguments;
    arguments.Append(map.shape);
    BRepTools_History history(arguments, split);
    bridge::FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = &history;
    o.merge_faces = false;
    Tag out = 0;
    const bridge::Status st = bridge::ShapeToBody(store::TheSession(), split.Shape(), o, out);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  NewEdgesAndFaces(body, edges_before, faces_before, added.edges, added.faces);
  for (Tag v : store::TheSession().Get<store::Body>(body)->vertices)
    if (!vertices_before.count(v)) added.vertices.push_back(v);
  return PK_ERROR_no_errors;
}

namespace {

// Whether a face of the shape lies on a B-surface or a Bezier surface.
bool HasFreeFormFace(const TopoDS_Shape& shape) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const GeomAbs_SurfaceType type = BRepAdaptor_Surface(TopoDS::Face(ex.Current()), false).GetType();
    if (type == GeomAbs_BSplineSurface || type == GeomAbs_BezierSurface) return true;
  }
  return false;
}

}  // namespace

// The section edges of `target` (faces of the body in `map`) with `tool`, each with its face.
PK_ERROR_code_t SectionCuts(const char* fn, Tag body, const TopoDS_Shape& target, const TopoDS_Shape& tool,
                            std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts) {
  g_section_runs.fetch_add(1);
  try {
    // Guarded as the split is.
    auto sectioning = std::make_shared<BRepAlgoAPI_Section>(target, tool, false);
    BRepAlgoAPI_Section& section = *sectioning;
    section.ComputePCurveOn1(true);
    // OCCT checks how far each section curve strays from a face's surface through the curve's p-curve
    // on it where it has one, else by projecting points of the curve onto the surface. On a B-surface
    // each projection searches the whole surface: on a thread's flank, a B-surface winding round the
    // axis, a plane through the axis cuts the flank once a turn, and the checks grew with the square
    // of the turns (a shaft threaded over 16 turns spent 16 s on them, a flank of 64 turns ran out of
    // the budget). With p-curves on the tool's free-form faces too, the checks read them; only the
    // cuts on the target are used.
    section.ComputePCurveOn2(HasFreeFormFace(tool));
    section.Approximation(true);
    section.SetRunParallel(false);
    OperationBudget budget("imprint section");
    BuildGuarded(budget, "imprint section", sectioning);
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!section.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the bodies could not be intersected");
    for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
      TopoDS_Shape face;
      if (section.HasAncestorFaceOn1(ex.Current(), face)) cuts.emplace_back(TopoDS::Edge(ex.Current()), TopoDS::Face(face));
    }
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  return PK_ERROR_no_errors;
}

// The OCCT edge of a curve over a record interval.
PK_ERROR_code_t CurveEdge(const char* fn, PK_CURVE_t curve, PK_INTERVAL_t interval, TopoDS_Edge& edge) {
  PK_ERROR_code_t err = 0;
  auto c = CurveArg(fn, curve, &err, 2);
  if (!c) return err;
  const double t0 = interval.value[0], t1 = interval.value[1];
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0)) return Fail(fn, PK_ERROR_bad_value, curve, "the interval is empty", 3);
  const geom::OcctCurveCache& oc = geom::OcctCurve(*c);
  if (oc.curve.IsNull()) return Fail(fn, PK_ERROR_unsupported_operation, curve, "the curve cannot be imprinted", 2);
  double a = oc.map.ToOcct(t0), b = oc.map.ToOcct(t1);
  if (a > b) std::swap(a, b);
  try {
    BRepBuilderAPI_MakeEdge me(oc.curve, a, b);
    if (!me.IsDone()) return Fail(fn, PK_ERROR_bad_value, curve, "no edge can be made of the curve over the interval", 3);
    edge = me.Edge();
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_bad_value, curve, e.GetMessageString(), 3);
  }
  return PK_ERROR_no_errors;
}

// The general-fuse splitter of `argument` along `edges`, built under the imprint's budget (without
// p-curves of its own on the argument's faces when they all lie on planes); false when the budget ran
// out before it was done. It runs as a guarded call on the caller's own conversion: given up, it
// keeps the shapes, and the imprint fails without touching them again.
bool BuildSplitter(const TopoDS_Shape& argument, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                   std::shared_ptr<Splitter>& made) {
  made = std::make_shared<Splitter>();
  Splitter& splitter = *made;
  TopTools_ListOfShape args, tools;
  args.Append(argument);
  for (const TopoDS_Edge& e : edges) tools.Append(e);
  splitter.SetArguments(args);
  splitter.SetTools(tools);
  if (fuzzy > 0.0) splitter.SetFuzzyValue(fuzzy);
  splitter.SetRunParallel(false);
  splitter.SetToFillHistory(true);
  splitter.LeavePlanePCurves(AllFacesOnPlanes(argument));
  OperationBudget budget("imprint");
  BuildGuarded(budget, "imprint", made);
  return !budget.Fired();
}

// Whether the splitter surely finds nothing of `edge` on the face, although their boxes meet: the
// face lies on a plane (a B-surface too when it lies exactly in one), the edge lies in that plane
// within its tolerance (a line through its ends, a circle or an ellipse through its centre and
// square to the normal, a B-curve through its poles), no box of the face's edges meets the edge's
// box (`edge_box`; the face's edge boxes in `face_edge_boxes`, all grown as by `grown_box`), and a
// point of the edge lies outside the face. The edge then keeps farther from the face's boundary than
// both tolerances everywhere and its projection onto the plane stays on one side of that boundary,
// outside the face: no vertex, edge or face interference of the splitter's can arise with the face.
// Planar sheets round many outlines have large faces whose boxes reach over the small ones beside
// them, which the splitter would otherwise look at and hand back unchanged.
//
// `outside` tells whether a vertex is one of a tool edge already known to lie outside the face and
// away from its boundary in the same way (its box, grown by its vertices' tolerances, misses the
// face's box or every box of its edges). An edge at such a vertex that keeps away from the boundary
// too is outside without being classified: the two edges' ends lie within the vertex's tolerance of
// it, which both boxes keep from the boundary, so the two edges lie on one side of it. An outline's
// edges run on from one another, and the classifier of a face round many outlines is costly.
bool SurelyApartInPlane(const TopoDS_Face& face, const std::vector<Bnd_Box>& face_edge_boxes,
                        const TopoDS_Edge& edge, const Bnd_Box& edge_box,
                        const std::function<bool(const TopoDS_Shape&)>& outside) {
  gp_Pln plane;
  {
    TopLoc_Location loc;
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(face, loc);
    if (surface.IsNull()) return false;
    if (auto p = opencascade::handle<Geom_Plane>::DownCast(surface)) {
      plane = p->Pln();
      if (!loc.IsIdentity()) plane.Transform(loc.Transformation());
    } else if (!ExactPlaneOfBSurfaceFace(face, plane)) {
      return false;
    }
  }
  for (const Bnd_Box& b : face_edge_boxes)
    if (!b.IsOut(edge_box)) return false;
  // An edge without a curve of its own is left to the splitter.
  double first = 0, last = 0;
  if (BRep_Tool::Degenerated(edge) || BRep_Tool::Curve(edge, first, last).IsNull()) return false;
  const double tol = BRep_Tool::Tolerance(edge);
  const gp_Dir& normal = plane.Axis().Direction();
  BRepAdaptor_Curve curve(edge);
  const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
  if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
  auto in_plane = [&](const gp_Pnt& p) { return plane.Distance(p) <= tol; };
  switch (curve.GetType()) {
    case GeomAbs_Line:
      if (!in_plane(curve.Value(t0)) || !in_plane(curve.Value(t1))) return false;
      break;
    case GeomAbs_Circle: {
      const gp_Circ c = curve.Circle();
      if (!in_plane(c.Location()) || !c.Axis().Direction().IsParallel(normal, Precision::Angular())) return false;
      break;
    }
    case GeomAbs_Ellipse: {
      const gp_Elips e = curve.Ellipse();
      if (!in_plane(e.Location()) || !e.Axis().Direction().IsParallel(normal, Precision::Angular())) return false;
      break;
    }
    case GeomAbs_BSplineCurve: {
      const opencascade::handle<Geom_BSplineCurve> b = curve.BSpline();
      if (b.IsNull()) return false;
      for (int i = 1; i <= b->NbPoles(); ++i)
        if (!in_plane(b->Pole(i))) return false;
      break;
    }
    default:
      return false;
  }
  // The point's parameters on the face's own surface, for the classifier in those parameters.
  const gp_Pnt mid = curve.Value(0.5 * (t0 + t1));
  GeomAPI_ProjectPointOnSurf onto(mid, BRep_Tool::Surface(face));
  if (!onto.IsDone() || onto.NbPoints() == 0 || onto.LowerDistance() > tol) return false;
  for (TopoDS_Iterator vi(edge, false, false); vi.More(); vi.Next())
    if (outside(vi.Value())) return true;
  double u = 0, v = 0;
  onto.LowerDistanceParameters(u, v);
  BRepClass_FaceClassifier classifier(face, gp_Pnt2d(u, v), Precision::Confusion());
  return classifier.State() == TopAbs_OUT;
}

// Whether `shape` or a shape anywhere inside it (a face's wires, edges and vertices) is one of
// `shapes`, walked child by child: the faces left out of a local split are all looked through.
// `held` holds the shapes' TShapes: only a shape on one of those can be one of them, so the map,
// which hashes each shape's location too, is asked about those alone.
bool HoldsAny(const TopoDS_Shape& shape, const TopTools_MapOfShape& shapes,
              const std::unordered_set<const TopoDS_TShape*>& held) {
  if (held.count(shape.TShape().get()) && shapes.Contains(shape)) return true;
  for (TopoDS_Iterator it(shape); it.More(); it.Next())
    if (HoldsAny(it.Value(), shapes, held)) return true;
  return false;
}

}  // namespace kivu::pk::ops::imprinting
