// The imprint's entries: the options and results of imprinting bodies, faces and curves, the edge
// split at a point, and the checks of their arguments.
#include "pk/ops/ImprintPathSteps.h"

#include <algorithm>
#include <cmath>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepTools_History.hxx>
#include <Precision.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

using namespace kivu::pk;
using namespace kivu::pk::ops;
using namespace kivu::pk::ops::imprinting;

extern "C" {

void PK_imprint_o_init(PK_imprint_o_t* o) {
  if (!o) return;
  *o = PK_imprint_o_t{};
  o->o_t_version = 3;
  o->imprint_target = PK_LOGICAL_true;
  o->target_edges = PK_imprint_first_c;
  o->target_faces = PK_imprint_second_c;
  o->tool_edges = PK_imprint_first_c;
  o->tool_faces = PK_imprint_second_c;
}

void PK_BODY_imprint_o_init(PK_BODY_imprint_o_t* o) {
  if (!o) return;
  *o = PK_BODY_imprint_o_t{};
  o->o_t_version = 5;
  o->imprint_target = PK_LOGICAL_true;
  o->target_edges = PK_imprint_first_c;
  o->target_faces = PK_imprint_second_c;
  o->tool_edges = PK_imprint_first_c;
  o->tool_faces = PK_imprint_second_c;
  o->imprint_kind = PK_imprint_body_last_c;
}

void PK_BODY_imprint_cus_normal_o_init(PK_BODY_imprint_cus_normal_o_t* o) {
  if (!o) return;
  *o = PK_BODY_imprint_cus_normal_o_t{};
  o->o_t_version = 6;
  o->first_kind = PK_imprint_first_c;
  o->second_kind = PK_imprint_normal_second_c;
  o->third_kind = PK_imprint_normal_third_c;
  o->last_kind = PK_imprint_normal_last_c;
}

PK_ERROR_code_t PK_imprint_r_f(PK_imprint_r_t* r) {
  if (!r) return PK_ERROR_no_errors;
  PK_MEMORY_free(r->target_edges);
  PK_MEMORY_free(r->tool_edges);
  PK_MEMORY_free(r->target_faces);
  PK_MEMORY_free(r->tool_faces);
  *r = PK_imprint_r_t{};
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_imprint_faces(int n_targets, const PK_FACE_t targets[], int n_tools, const PK_FACE_t tools[],
                                      const PK_imprint_o_t* options, PK_imprint_r_t* result) {
  static const char* fn = "PK_FACE_imprint_faces";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_imprint_o_t o;
    PK_imprint_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 3, 5)) return e;
      o = *options;
      if (o.target_edges != PK_imprint_first_c || o.target_faces != PK_imprint_second_c ||
          o.tool_edges != PK_imprint_first_c || o.tool_faces != PK_imprint_second_c)
        return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 5);
    }
    Tag a = 0, b = 0;
    TagList fa, fb;
    if (PK_ERROR_code_t e = FacesOfOneBody(fn, n_targets, targets, a, fa, 2)) return e;
    if (PK_ERROR_code_t e = FacesOfOneBody(fn, n_tools, tools, b, fb, 4)) return e;
    Added on_a, on_b;
    if (PK_ERROR_code_t e = ImprintBodies(fn, a, fa, b, fb, o.imprint_target, o.imprint_tool, on_a, on_b)) return e;
    HandOutResult(on_a, on_b, result);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_imprint_body(PK_BODY_t target, PK_BODY_t tool, const PK_BODY_imprint_o_t* options,
                                     PK_imprint_r_t* result) {
  static const char* fn = "PK_BODY_imprint_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_BODY_imprint_o_t o;
    PK_BODY_imprint_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 5, 3)) return e;
      o = *options;
      if (o.target_edges != PK_imprint_first_c || o.target_faces != PK_imprint_second_c ||
          o.tool_edges != PK_imprint_first_c || o.tool_faces != PK_imprint_second_c ||
          o.imprint_kind != PK_imprint_body_last_c || !std::isfinite(o.tolerance) || o.tolerance < 0.0)
        return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 3);
    }
    if (PK_ERROR_code_t e = BodyArg(fn, target, 1)) return e;
    if (PK_ERROR_code_t e = BodyArg(fn, tool, 2)) return e;
    Added on_a, on_b;
    if (PK_ERROR_code_t e = ImprintBodies(fn, target, {}, tool, {}, o.imprint_target, o.imprint_tool, on_a, on_b)) return e;
    HandOutResult(on_a, on_b, result);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_imprint_curve(PK_BODY_t body, PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_new_edges,
                                      PK_EDGE_t** new_edges, int* n_new_vertices, PK_VERTEX_t** new_vertices) {
  static const char* fn = "PK_BODY_imprint_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (PK_ERROR_code_t e = BodyArg(fn, body, 1)) return e;
    TopoDS_Edge edge;
    if (PK_ERROR_code_t e = CurveEdge(fn, curve, interval, edge)) return e;
    Added added;
    if (PK_ERROR_code_t e = ImprintEdge(fn, body, edge, added)) return e;
    if (added.edges.empty()) return Fail(fn, PK_ERROR_operation_failed, body, "the curve lies on no face of the body");
    HandOut(added.edges, n_new_edges, new_edges);
    HandOut(added.vertices, n_new_vertices, new_vertices);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_imprint_curve(PK_FACE_t face, PK_CURVE_t curve, PK_INTERVAL_t interval, int* n_new_edges,
                                      PK_EDGE_t** new_edges, int* n_new_faces, PK_FACE_t** new_faces) {
  static const char* fn = "PK_FACE_imprint_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err, 1);
    if (!f) return err;
    const Tag body = f->body;
    TopoDS_Edge edge;
    if (PK_ERROR_code_t e = CurveEdge(fn, curve, interval, edge)) return e;
    Added added;
    if (PK_ERROR_code_t e = ImprintEdge(fn, body, edge, added)) return e;
    if (added.edges.empty()) return Fail(fn, PK_ERROR_operation_failed, face, "the curve does not lie on the face");
    // The face first, then the faces split off it.
    TagList faces;
    if (store::TheSession().Get<store::Face>(face)) faces.push_back(face);
    for (Tag t : added.pieces) faces.push_back(t);
    HandOut(added.edges, n_new_edges, new_edges);
    HandOut(faces, n_new_faces, new_faces);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_imprint_cus_normal(PK_BODY_t body, int n_curves, const PK_CURVE_t curves[],
                                           const PK_INTERVAL_t intervals[], double tolerance,
                                           const PK_BODY_imprint_cus_normal_o_t* options,
                                           PK_TOPOL_track_r_t* tracking) {
  static const char* fn = "PK_BODY_imprint_cus_normal";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_BODY_imprint_cus_normal_o_t o;
    PK_BODY_imprint_cus_normal_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 6, 6)) return e;
      o = *options;
      if (o.first_kind != PK_imprint_first_c || o.second_kind != PK_imprint_normal_second_c ||
          o.third_kind != PK_imprint_normal_third_c || o.last_kind != PK_imprint_normal_last_c ||
          !std::isfinite(o.max_distance) || o.max_distance < 0.0)
        return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 6);
    }
    if (PK_ERROR_code_t e = BodyArg(fn, body, 1)) return e;
    if (n_curves < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no curves given", 2);
    if (!curves || !intervals) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    if (!std::isfinite(tolerance) || tolerance < 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "the tolerance is negative", 5);
    store::Session& s = store::TheSession();
    std::vector<TopoDS_Edge> edges;
    for (int i = 0; i < n_curves; ++i) {
      TopoDS_Edge e;
      if (PK_ERROR_code_t err = CurveEdge(fn, curves[i], intervals[i], e)) return err;
      edges.push_back(e);
    }
    bridge::ShapeMap map;
    const bridge::Status st = bridge::BodyToShape(s, body, map);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
    // The projections of all the curves go to the splitter together, so that curves which meet end to
    // end close their loop on the face; an end within the tolerance of another or of an edge of the
    // face meets it there.
    std::vector<TopoDS_Edge> cuts;
    // The projection takes no progress range: the budget is polled before each curve.
    OperationBudget budget("curve projection");
    const double max_distance = o.max_distance > 0.0 ? o.max_distance : std::max(10.0 * tolerance, 1e-6);
    // On a body in one plane (B-surface faces lying exactly in it too) a conic standing upright in a
    // plane that holds the normal is known to project onto a path that runs back over itself: refused
    // before any projection.
    gp_Pln plane;
    if (OnePlaneOf(map.shape, true, plane))
      for (int i = 0; i < n_curves; ++i)
        if (FoldsInProjection(edges[i], plane, max_distance))
          return Fail(fn, PK_ERROR_operation_failed, body, "the curve's projection turns back on itself");
    const double projection_tolerance = std::max(tolerance, 1e-6);
    // Curves asked for with no tolerance that all lie in the plane of a body in one plane need no
    // projection: they are imprinted where they lie, exactly, as a face imprint imprints the edges
    // of its tool that lie in the target's faces.
    const bool lying = tolerance == 0.0 && ImprintDirectPaths() && OnePlaneOf(map.shape, false, plane) &&
                       std::all_of(edges.begin(), edges.end(),
                                   [&](const TopoDS_Edge& e) { return LiesInPlane(e, plane, Precision::Confusion()); });
    if (lying) {
      // Edges the body has already, and edges given twice, leave the body as it is.
      EdgesOnce body_edges(map.shape);
      cuts = WithoutRepeats(WithoutPresentEdges(body_edges, edges));
      ++made_directly;
      if (cuts.empty()) return PK_ERROR_no_errors;
    }
    const bool exact = !lying && ImprintDirectPaths() &&
                       ExactPlanarProjections(map.shape, edges, max_distance, projection_tolerance, cuts);
    if (exact) ++made_directly;
    try {
      for (int i = 0; i < n_curves && !exact && !lying; ++i) {
        if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        BRepAlgo_NormalProjection proj(map.shape);
        proj.Add(edges[i]);
        proj.SetParams(projection_tolerance, 1e-2, GeomAbs_C2, 14, 16);
        // Only faces the curve lies on (within the tolerance, or the distance the options allow).
        proj.SetMaxDistance(max_distance);
        proj.Build();
        if (!proj.IsDone()) continue;
        for (TopExp_Explorer ex(proj.Projection(), TopAbs_EDGE); ex.More(); ex.Next()) {
          const TopoDS_Shape& face = proj.Couple(TopoDS::Edge(ex.Current()));
          if (face.IsNull() || face.ShapeType() != TopAbs_FACE) continue;
          cuts.push_back(TopoDS::Edge(ex.Current()));
        }
      }
    } catch (const Standard_Failure& e) {
      return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
    }
    if (cuts.empty()) return Fail(fn, PK_ERROR_operation_failed, body, "no curve projects onto the body");
    Added added;
    // OCCT's projection of a curve that folds back or collapses can give the splitter a path with no
    // length, which comes back as a loop with no edge, or a body the store cannot hold: the split body
    // is checked before it is kept, and a bad one refused with the body as it was.
    const int vertex_loops = VertexLoops(s, body);
    if (PK_ERROR_code_t e = UnderMark(s, s.PartitionOf(body), [&]() -> PK_ERROR_code_t {
          const double fuzzy = tolerance > ops::Precision() ? tolerance : 0.0;
          PK_ERROR_code_t split_error = PK_ERROR_no_errors;
          TopoDS_Shape loop_result;
          opencascade::handle<BRepTools_History> loop_history = new BRepTools_History;
          if (exact && ImprintProjectedLoopsDirectly() &&
              LoopInsideSheetFace(map.shape, cuts, fuzzy, loop_result, *loop_history)) {
            ++loops_made_directly;
            if (PK_ERROR_code_t err = BringBack(fn, body, map, loop_result, loop_history.get(), added)) return err;
          } else if (fuzzy == 0.0 && PlanarSplit(fn, body, map, cuts, added, split_error)) {
            if (split_error) return split_error;
          } else if (PK_ERROR_code_t err = ImprintEdges(fn, body, map, cuts, fuzzy, added)) {
            return err;
          }
          const std::string why = store::CheckBodyStructure(s, body);
          if (!why.empty()) return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
          if (VertexLoops(s, body) > vertex_loops)
            return Fail(fn, PK_ERROR_operation_failed, body, "the projection gives a loop with no edge");
          return PK_ERROR_no_errors;
        }))
      return e;
    if (tracking) {
      *tracking = PK_TOPOL_track_r_t{};
      tracking->n_track_records = 1;
      tracking->track_records = AllocArray<PK_TOPOL_track_record_t>(1);
      PK_TOPOL_track_record_t& r = tracking->track_records[0];
      r.track = PK_TOPOL_track_create_c;
      const TagList originals(curves, curves + n_curves);
      HandOut(originals, &r.n_original_topols, &r.original_topols);
      HandOut(added.edges, &r.n_product_topols, &r.product_topols);
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_imprint_point(PK_EDGE_t edge, PK_POINT_t point, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge) {
  static const char* fn = "PK_EDGE_imprint_point";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    store::Session& s = store::TheSession();
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err, 1);
    if (!e) return err;
    const store::PointEnt* p = Lookup<store::PointEnt>(fn, point, &err, 2);
    if (!p) return err;
    if (!p->geom) return Fail(fn, PK_ERROR_missing_geom, point, nullptr, 2);
    if (!e->curve) return Fail(fn, PK_ERROR_missing_geom, edge, "the edge has no curve", 1);
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(e->curve);
    if (!ce || !ce->geom || !ce->geom->IsEvaluable()) return Fail(fn, PK_ERROR_missing_geom, edge, "the edge has no curve", 1);
    const TagList fins = store::EdgeFins(s, edge);
    for (Tag f : fins)
      if (s.Get<store::Fin>(f)->curve)
        return Fail(fn, PK_ERROR_unsupported_operation, edge, "tolerant edges are not split here", 1);
    const geom::Vec3 at = p->geom->Pvec();
    const auto& curve = *ce->geom;
    double t = 0.0;
    geom::Vec3 on;
    const double tol = std::max(ops::Precision(), e->tolerance) * 10.0;
    if (!curve.Parameterise(at, t) || !curve.Eval(t, 0, &on) || geom::Distance(on, at) > tol)
      return Fail(fn, PK_ERROR_not_on_geom, point, "the point does not lie on the edge's curve", 2);
    auto position = [&](Tag v) { return s.Get<store::PointEnt>(s.Get<store::Vertex>(v)->point)->geom->Pvec(); };
    if (e->start && (geom::Distance(position(e->start), at) <= tol || geom::Distance(position(e->end), at) <= tol))
      return Fail(fn, PK_ERROR_bad_value, point, "the point is at an end of the edge", 2);
    if (e->start) {
      // The point must lie inside the edge: its parameter between those of the ends, in the edge's
      // direction along the curve.
      double t0 = 0.0, t1 = 0.0;
      if (!curve.Parameterise(position(e->start), t0) || !curve.Parameterise(position(e->end), t1))
        return Fail(fn, PK_ERROR_eval_failure, edge, "the edge's ends are not on its curve", 1);
      if (!curve.IsPositive()) std::swap(t0, t1);
      const geom::ParamInfo pi = curve.Param();
      if (pi.periodic) {
        // Brought into one turn from t0 by whole periods, without stepping (a loop of steps would
        // not end for a period of no length, nor for parameters far from the range).
        const double period = pi.range.Length();
        if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(t) || !std::isfinite(t0) || !std::isfinite(t1))
          return Fail(fn, PK_ERROR_eval_failure, edge, "the edge's curve has no usable period", 1);
        if (t1 <= t0) t1 += (std::floor((t0 - t1) / period) + 1.0) * period;
        if (t1 <= t0) t1 += period;
        t = t0 + std::fmod(t - t0, period);
        if (t < t0) t += period;
        if (t >= t0 + period) t -= period;
      }
      if (!(t > t0 && t < t1)) return Fail(fn, PK_ERROR_not_on_geom, point, "the point lies on the curve outside the edge", 2);
    }
    const Tag body = e->body;
    store::Builder b(s, s.PartitionOf(body));
    const Tag vertex = b.Vertex(body, b.Point(body, p->geom));
    Tag second = 0;
    if (!e->start) {
      // A ring edge becomes a closed edge starting and ending at the point.
      store::Edge* me = s.Mut<store::Edge>(edge);
      me->start = vertex;
      me->end = vertex;
    } else {
      std::vector<std::pair<Tag, Tag>> copies;
      const Tag old_end = e->end;
      const Tag curve_copy = CopyGeometryInto(b, body, e->curve, copies);
      second = b.Edge(body, vertex, old_end, curve_copy);
      s.Mut<store::Edge>(second)->tolerance = s.Get<store::Edge>(edge)->tolerance;
      s.Mut<store::Edge>(edge)->end = vertex;
      AddPartnerFins(s, b, fins, second);
    }
    if (new_vertex) *new_vertex = vertex;
    if (new_edge) *new_edge = second;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
