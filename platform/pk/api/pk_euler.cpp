// The local topology edits of the kernel interface over the store edits of ops/EulerOps.
#include "pk/api/pk_euler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "pk/api/pk_internal.h"
#include "pk/api/pk_oldstyle.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/ops/EulerOps.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace {

using namespace kivu::pk;
using store::Tag;
using store::TagList;

store::Session& S() {
  return store::TheSession();
}

PK_ERROR_code_t Need(const char* fn, const void* p, int arg) {
  return p ? PK_ERROR_no_errors : Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, arg);
}

// The body of a topological entity (0 when it has none).
Tag BodyOf(Tag t) {
  return store::PartOf(S(), t);
}

PK_ERROR_code_t SameBody(const char* fn, Tag a, Tag b, int arg) {
  return BodyOf(a) == BodyOf(b) ? PK_ERROR_no_errors : Fail(fn, PK_ERROR_not_in_same_body, b, nullptr, arg);
}

// Runs an edit of the body of `entity` and reports its failure against it. Where the checks are on
// (euler::kCheckAfterEdits), the body's fin rings and loops are checked after a successful edit and
// a broken one ends the program with what is wrong: later walks over it would not end or would
// read records that are gone.
template <class Edit>
PK_ERROR_code_t Edited(const char* fn, Tag entity, Edit edit) {
  const Tag body = BodyOf(entity);
  const PK_ERROR_code_t code = edit();
  if (code) return Fail(fn, code, entity);
  if constexpr (euler::kCheckAfterEdits) {
    if (body && S().Get<store::Body>(body)) {
      const std::string broken = euler::CheckFinRings(S(), body);
      if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken in %s: %s\n", fn, broken.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }
  return PK_ERROR_no_errors;
}

#define EULER_TRY(expr)                         \
  do {                                          \
    if (PK_ERROR_code_t e_ = (expr)) return e_; \
  } while (0)

template <class T>
PK_ERROR_code_t Look(const char* fn, Tag t, int arg) {
  PK_ERROR_code_t err = PK_ERROR_no_errors;
  Lookup<T>(fn, t, &err, arg);
  return err;
}

// The position of a vertex's point; false without one.
bool VertexPosition(Tag vertex, geom::Vec3& p) {
  const store::Vertex* v = S().Get<store::Vertex>(vertex);
  const store::PointEnt* pt = v && v->point ? S().Get<store::PointEnt>(v->point) : nullptr;
  if (!pt || !pt->geom) return false;
  p = pt->geom->Pvec();
  return true;
}

// The largest distance of the edge's vertices from its curve; negative when it cannot be measured.
double VertexDeviation(const store::Edge& e) {
  const store::CurveEnt* ce = e.curve ? S().Get<store::CurveEnt>(e.curve) : nullptr;
  if (!ce || !ce->geom || !ce->geom->IsEvaluable()) return -1.0;
  double worst = 0.0;
  for (Tag v : {e.start, e.end}) {
    if (!v) continue;
    geom::Vec3 p;
    if (!VertexPosition(v, p)) continue;
    double t = 0.0;
    geom::Vec3 q[1];
    if (!ce->geom->Parameterise(p, t) || !ce->geom->Eval(t, 0, q)) return -1.0;
    worst = std::max(worst, geom::Distance(p, q[0]));
  }
  return worst;
}

bool HasFinCurves(Tag edge) {
  for (Tag f : store::EdgeFins(S(), edge))
    if (S().Get<store::Fin>(f)->curve) return true;
  return false;
}

}  // namespace

// ---- Edges and vertices -------------------------------------------------------------------------------

PK_ERROR_code_t PK_EDGE_euler_split(PK_EDGE_t edge, PK_LOGICAL_t at_start, PK_VERTEX_t* new_vertex,
                                    PK_EDGE_t* new_edge) {
  const char* fn = "PK_EDGE_euler_split";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_vertex, 3));
    EULER_TRY(Need(fn, new_edge, 4));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    Tag v = 0, e = 0;
    EULER_TRY(Edited(fn, edge, [&] { return euler::SplitEdge(S(), edge, at_start != PK_LOGICAL_false, &v, &e); }));
    *new_vertex = v;
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_VERTEX_euler_merge_edges(PK_VERTEX_t vertex, PK_EDGE_t edge) {
  const char* fn = "PK_VERTEX_euler_merge_edges";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Vertex>(fn, vertex, 1));
    EULER_TRY(Look<store::Edge>(fn, edge, 2));
    EULER_TRY(SameBody(fn, vertex, edge, 2));
    return Edited(fn, vertex, [&] { return euler::MergeEdges(S(), vertex, edge); });
  });
}

PK_ERROR_code_t PK_EDGE_euler_merge_vertices(PK_EDGE_t edge, PK_VERTEX_t vertex) {
  const char* fn = "PK_EDGE_euler_merge_vertices";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    EULER_TRY(Look<store::Vertex>(fn, vertex, 2));
    EULER_TRY(SameBody(fn, edge, vertex, 2));
    return Edited(fn, edge, [&] { return euler::MergeVertices(S(), edge, vertex); });
  });
}

PK_ERROR_code_t PK_VERTEX_euler_split(PK_VERTEX_t vertex, PK_FIN_t fin_1, PK_FIN_t fin_2, PK_VERTEX_t* new_vertex,
                                      PK_EDGE_t* new_edge) {
  const char* fn = "PK_VERTEX_euler_split";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_vertex, 4));
    EULER_TRY(Need(fn, new_edge, 5));
    EULER_TRY(Look<store::Vertex>(fn, vertex, 1));
    EULER_TRY(Look<store::Fin>(fn, fin_1, 2));
    EULER_TRY(Look<store::Fin>(fn, fin_2, 3));
    EULER_TRY(SameBody(fn, vertex, fin_1, 2));
    EULER_TRY(SameBody(fn, vertex, fin_2, 3));
    Tag v = 0, e = 0;
    EULER_TRY(Edited(fn, vertex, [&] { return euler::SplitVertex(S(), vertex, fin_1, fin_2, &v, &e); }));
    *new_vertex = v;
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_VERTEX_euler_delete(PK_VERTEX_t vertex) {
  const char* fn = "PK_VERTEX_euler_delete";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Vertex>(fn, vertex, 1));
    return Edited(fn, vertex, [&] { return euler::DeleteVertex(S(), vertex); });
  });
}

// ---- Edges and faces --------------------------------------------------------------------------------------

PK_ERROR_code_t PK_LOOP_euler_make_edge_face(PK_LOOP_t loop, PK_FIN_t fin_1, PK_FIN_t fin_2, PK_FACE_t* new_face,
                                             PK_EDGE_t* new_edge) {
  const char* fn = "PK_LOOP_euler_make_edge_face";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_face, 4));
    EULER_TRY(Need(fn, new_edge, 5));
    EULER_TRY(Look<store::Loop>(fn, loop, 1));
    EULER_TRY(Look<store::Fin>(fn, fin_1, 2));
    EULER_TRY(Look<store::Fin>(fn, fin_2, 3));
    Tag f = 0, e = 0;
    EULER_TRY(Edited(fn, loop, [&] { return euler::MakeEdgeFace(S(), loop, fin_1, fin_2, &f, &e); }));
    *new_face = f;
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_euler_delete_with_face(PK_EDGE_t edge, PK_LOGICAL_t sense) {
  const char* fn = "PK_EDGE_euler_delete_with_face";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    return Edited(fn, edge, [&] { return euler::DeleteEdgeWithFace(S(), edge, sense != PK_LOGICAL_false, false); });
  });
}

PK_ERROR_code_t PK_EDGE_euler_delete_ring_face(PK_EDGE_t edge, PK_LOGICAL_t sense) {
  const char* fn = "PK_EDGE_euler_delete_ring_face";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    return Edited(fn, edge, [&] { return euler::DeleteEdgeWithFace(S(), edge, sense != PK_LOGICAL_false, true); });
  });
}

PK_ERROR_code_t PK_LOOP_euler_make_edge(PK_LOOP_t loop, PK_FIN_t fin, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge) {
  const char* fn = "PK_LOOP_euler_make_edge";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_vertex, 3));
    EULER_TRY(Need(fn, new_edge, 4));
    EULER_TRY(Look<store::Loop>(fn, loop, 1));
    EULER_TRY(Look<store::Fin>(fn, fin, 2));
    Tag v = 0, e = 0;
    EULER_TRY(Edited(fn, loop, [&] { return euler::MakeEdge(S(), loop, fin, &v, &e); }));
    *new_vertex = v;
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_euler_delete_make_loop(PK_EDGE_t edge, PK_LOGICAL_t sense, PK_LOOP_t* new_loop) {
  const char* fn = "PK_EDGE_euler_delete_make_loop";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_loop, 3));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    Tag l = 0;
    EULER_TRY(Edited(fn, edge, [&] { return euler::DeleteMakeLoop(S(), edge, sense != PK_LOGICAL_false, &l); }));
    *new_loop = l;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_LOOP_euler_make_face(PK_LOOP_t loop, PK_FACE_t* new_face) {
  const char* fn = "PK_LOOP_euler_make_face";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_face, 2));
    EULER_TRY(Look<store::Loop>(fn, loop, 1));
    Tag f = 0;
    EULER_TRY(Edited(fn, loop, [&] { return euler::MakeFaceFromLoop(S(), loop, &f); }));
    *new_face = f;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_LOOP_euler_delete_make_edge(PK_LOOP_t loop_1, PK_FIN_t fin_1, PK_LOOP_t loop_2, PK_FIN_t fin_2,
                                               PK_EDGE_t* new_edge) {
  const char* fn = "PK_LOOP_euler_delete_make_edge";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_edge, 5));
    EULER_TRY(Look<store::Loop>(fn, loop_1, 1));
    EULER_TRY(Look<store::Fin>(fn, fin_1, 2));
    EULER_TRY(Look<store::Loop>(fn, loop_2, 3));
    EULER_TRY(Look<store::Fin>(fn, fin_2, 4));
    EULER_TRY(SameBody(fn, loop_1, loop_2, 3));
    Tag e = 0;
    EULER_TRY(Edited(fn, loop_1, [&] { return euler::DeleteMakeEdge(S(), loop_1, fin_1, loop_2, fin_2, &e); }));
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_euler_slit(PK_EDGE_t edge, PK_LOGICAL_t sense, PK_FACE_t* new_face, PK_EDGE_t* new_edge) {
  const char* fn = "PK_EDGE_euler_slit";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_face, 3));
    EULER_TRY(Need(fn, new_edge, 4));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    Tag f = 0, e = 0;
    EULER_TRY(Edited(fn, edge, [&] { return euler::Slit(S(), edge, sense != PK_LOGICAL_false, &f, &e); }));
    *new_face = f;
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_euler_unslit(PK_FACE_t face, PK_EDGE_t edge) {
  const char* fn = "PK_FACE_euler_unslit";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Face>(fn, face, 1));
    EULER_TRY(Look<store::Edge>(fn, edge, 2));
    EULER_TRY(SameBody(fn, face, edge, 2));
    return Edited(fn, face, [&] { return euler::Unslit(S(), face, edge); });
  });
}

PK_ERROR_code_t PK_EDGE_euler_close_zip(PK_EDGE_t edge_1, PK_EDGE_t edge_2) {
  const char* fn = "PK_EDGE_euler_close_zip";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge_1, 1));
    EULER_TRY(Look<store::Edge>(fn, edge_2, 2));
    EULER_TRY(SameBody(fn, edge_1, edge_2, 2));
    return Edited(fn, edge_1, [&] { return euler::CloseZip(S(), edge_1, edge_2); });
  });
}

PK_ERROR_code_t PK_EDGE_euler_open_zip(PK_EDGE_t edge, PK_FIN_t fin, PK_VERTEX_t* new_vertex, PK_EDGE_t* new_edge) {
  const char* fn = "PK_EDGE_euler_open_zip";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, new_vertex, 3));
    EULER_TRY(Need(fn, new_edge, 4));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    EULER_TRY(Look<store::Fin>(fn, fin, 2));
    EULER_TRY(SameBody(fn, edge, fin, 2));
    Tag v = 0, e = 0;
    EULER_TRY(Edited(fn, edge, [&] { return euler::OpenZip(S(), edge, fin, &v, &e); }));
    *new_vertex = v;
    *new_edge = e;
    return PK_ERROR_no_errors;
  });
}

// ---- Edge deletion
// ------------------------------------------------------------------------------------------

void PK_EDGE_delete_o_init(PK_EDGE_delete_o_t* options) {
  if (!options) return;
  options->o_t_version = 2;
  options->update = PK_local_op_default_c;
}

PK_ERROR_code_t PK_EDGE_delete(int n_edges, const PK_EDGE_t* edges, const PK_EDGE_delete_o_t* options) {
  const char* fn = "PK_EDGE_delete";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    if (n_edges < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 1);
    if (n_edges > 0) EULER_TRY(Need(fn, edges, 2));
    if (options && (options->o_t_version < 1 || options->o_t_version > 2))
      return Fail(fn, PK_ERROR_bad_option_data, 0, nullptr, 3);
    if (options && options->update != PK_local_op_default_c) return Fail(fn, PK_ERROR_bad_token, 0, nullptr, 3);
    std::unordered_set<Tag> seen;
    for (int i = 0; i < n_edges; ++i) {
      EULER_TRY(Look<store::Edge>(fn, edges[i], 2));
      if (!seen.insert(edges[i]).second) return Fail(fn, PK_ERROR_duplicate_tags, edges[i], nullptr, 2);
      if (S().PartitionOf(edges[i]) != S().PartitionOf(edges[0]))
        return Fail(fn, PK_ERROR_mixed_partitions, edges[i], nullptr, 2);
    }
    if (n_edges == 0) return PK_ERROR_no_errors;
    // All or none: a mark of the partition brings every edge back when one cannot go.
    store::Session& s = S();
    return kivu::pk::ops::UnderMark(s, s.PartitionOf(edges[0]), [&]() -> PK_ERROR_code_t {
      for (int i = 0; i < n_edges; ++i)
        if (const PK_ERROR_code_t code = Edited(fn, edges[i], [&] { return euler::DeleteEdge(s, edges[i]); }))
          return code;
      return PK_ERROR_no_errors;
    });
  });
}

// ---- Direction and precision
// ----------------------------------------------------------------------------------

PK_ERROR_code_t PK_EDGE_reverse(PK_EDGE_t edge) {
  const char* fn = "PK_EDGE_reverse";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    return Edited(fn, edge, [&] { return euler::ReverseEdge(S(), edge); });
  });
}

PK_ERROR_code_t PK_EDGE_propagate_orientation(PK_EDGE_t edge) {
  const char* fn = "PK_EDGE_propagate_orientation";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    store::Session& s = S();
    // Walk the chain both ways from the edge; each step must leave from the vertex the last edge
    // reached. Bounded by the number of edges of the body.
    const std::size_t limit = s.Get<store::Body>(s.Get<store::Edge>(edge)->body)->edges.size() + 1;
    std::unordered_set<Tag> done{edge};
    std::vector<Tag> flips;
    for (int way = 0; way < 2; ++way) {
      const store::Edge* e0 = s.Get<store::Edge>(edge);
      Tag at = way == 0 ? e0->end : e0->start;
      for (std::size_t n = 0; at && n < limit; ++n) {
        const std::vector<Tag> here = euler::EdgesAt(s, at);
        if (here.size() != 2) break;
        Tag next = 0;
        for (Tag e : here)
          if (!done.count(e)) next = e;
        if (!next) break;
        done.insert(next);
        const store::Edge* ne = s.Get<store::Edge>(next);
        // Forwards the next edge must start where we are, backwards end there.
        const bool runs_on = way == 0 ? ne->start == at : ne->end == at;
        if (!runs_on) flips.push_back(next);
        const Tag far = ne->start == at ? ne->end : ne->start;
        at = far;
      }
    }
    // Reversals are checked first so that an edge whose curve cannot be reversed changes nothing.
    if (flips.empty()) return PK_ERROR_no_errors;
    return kivu::pk::ops::UnderMark(s, s.PartitionOf(edge), [&]() -> PK_ERROR_code_t {
      for (Tag e : flips)
        if (const PK_ERROR_code_t code = Edited(fn, e, [&] { return euler::ReverseEdge(s, e); })) return code;
      return PK_ERROR_no_errors;
    });
  });
}

PK_ERROR_code_t PK_EDGE_set_precision(PK_EDGE_t edge, double precision) {
  const char* fn = "PK_EDGE_set_precision";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    if (!std::isfinite(precision) || !(precision > 0.0)) return Fail(fn, PK_ERROR_bad_value, edge, nullptr, 2);
    const bool accurate = precision <= S().precision();
    if (accurate && HasFinCurves(edge)) return Fail(fn, PK_ERROR_bad_value, edge, nullptr, 2);
    S().Mut<store::Edge>(edge)->tolerance = accurate ? 0.0 : precision;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_reset_precision(PK_EDGE_t edge, PK_EDGE_reset_prec_t* result) {
  const char* fn = "PK_EDGE_reset_precision";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    EULER_TRY(Need(fn, result, 2));
    EULER_TRY(Look<store::Edge>(fn, edge, 1));
    const store::Edge& e = *S().Get<store::Edge>(edge);
    if (e.tolerance == 0.0) {
      *result = PK_EDGE_reset_prec_ok_c;
      return PK_ERROR_no_errors;
    }
    const double d = VertexDeviation(e);
    if (d < 0.0 || d > S().precision() || HasFinCurves(edge)) {
      *result = PK_EDGE_reset_prec_not_reset_c;
      return PK_ERROR_no_errors;
    }
    S().Mut<store::Edge>(edge)->tolerance = 0.0;
    *result = PK_EDGE_reset_prec_ok_c;
    return PK_ERROR_no_errors;
  });
}

void PK_EDGE_repair_o_init(PK_EDGE_repair_o_t* options) {
  if (!options) return;
  options->o_t_version = 3;
  options->have_max_tolerance = PK_LOGICAL_false;
  options->max_tolerance = 0.0;
  options->repair_fin_curves = PK_LOGICAL_false;
  options->reset_precision = PK_LOGICAL_true;
}

PK_ERROR_code_t PK_EDGE_repair(int n_edges, const PK_EDGE_t* edges, const PK_EDGE_repair_o_t* options,
                               PK_TOPOL_track_r_t* tracking) {
  const char* fn = "PK_EDGE_repair";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    EULER_TRY(CheckStarted(fn));
    if (n_edges < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 1);
    if (n_edges > 0) EULER_TRY(Need(fn, edges, 2));
    PK_EDGE_repair_o_t o;
    PK_EDGE_repair_o_init(&o);
    if (options) {
      if (options->o_t_version < 1 || options->o_t_version > 3)
        return Fail(fn, PK_ERROR_bad_option_data, 0, nullptr, 3);
      o = *options;
    }
    if (o.have_max_tolerance && (!std::isfinite(o.max_tolerance) || !(o.max_tolerance > 0.0)))
      return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
    if (o.repair_fin_curves) return Fail(fn, PK_ERROR_unsupported_operation, 0, nullptr, 3);
    for (int i = 0; i < n_edges; ++i) EULER_TRY(Look<store::Edge>(fn, edges[i], 2));
    const double precision = S().precision();
    std::vector<Tag> changed;
    for (int i = 0; i < n_edges; ++i) {
      const store::Edge& e = *S().Get<store::Edge>(edges[i]);
      const double d = VertexDeviation(e);
      if (d < 0.0) continue;
      double tol = e.tolerance;
      if (d > precision) {
        // Just beyond the distance found, so that the vertices are within it.
        const double need = d * (1.0 + 1e-6);
        if (o.have_max_tolerance && need > o.max_tolerance) continue;
        tol = std::max(tol, need);
      } else if (o.reset_precision && tol > 0.0 && !HasFinCurves(edges[i])) {
        tol = 0.0;
      }
      if (tol == e.tolerance) continue;
      S().Mut<store::Edge>(edges[i])->tolerance = tol;
      if (std::find(changed.begin(), changed.end(), edges[i]) == changed.end()) changed.push_back(edges[i]);
    }
    if (tracking) {
      tracking->n_track_records = static_cast<int>(changed.size());
      tracking->track_records = AllocArray<PK_TOPOL_track_record_t>(changed.size());
      for (std::size_t i = 0; i < changed.size(); ++i) {
        PK_TOPOL_track_record_t& r = tracking->track_records[i];
        r.track = PK_TOPOL_track_modify_c;
        r.n_original_topols = r.n_product_topols = 1;
        r.original_topols = AllocArray<PK_TOPOL_t>(1);
        r.product_topols = AllocArray<PK_TOPOL_t>(1);
        r.original_topols[0] = r.product_topols[0] = changed[i];
      }
    }
    return PK_ERROR_no_errors;
  });
}

// ---- Old-style routines
// ------------------------------------------------------------------------------------------

namespace {

bool Parallel(const geom::Vec3& a, const geom::Vec3& b) {
  return geom::Norm(geom::Cross(a, b)) <= 1e-9 * std::max(1.0, geom::Norm(a) * geom::Norm(b));
}

// Two curves with the same point set (lines along one line, circles on one circle, else what ENEQGE
// calls the same geometry).
bool SameCurve(Tag a, Tag b) {
  if (!a || !b) return false;
  if (a == b) return true;
  const store::CurveEnt* ca = S().Get<store::CurveEnt>(a);
  const store::CurveEnt* cb = S().Get<store::CurveEnt>(b);
  if (!ca || !cb || !ca->geom || !cb->geom) return false;
  const double tol = S().precision();
  const auto* la = dynamic_cast<const geom::Line*>(ca->geom.get());
  const auto* lb = dynamic_cast<const geom::Line*>(cb->geom.get());
  if (la && lb) {
    const geom::Vec3 d = lb->Data().pvec - la->Data().pvec;
    const geom::Vec3 off = d - la->Data().direction * geom::Dot(d, la->Data().direction);
    return Parallel(la->Data().direction, lb->Data().direction) && geom::Norm(off) <= tol;
  }
  const auto* ra = dynamic_cast<const geom::Circle*>(ca->geom.get());
  const auto* rb = dynamic_cast<const geom::Circle*>(cb->geom.get());
  if (ra && rb)
    return geom::Distance(ra->Data().centre, rb->Data().centre) <= tol &&
           Parallel(ra->Data().normal, rb->Data().normal) && std::fabs(ra->Data().radius - rb->Data().radius) <= tol;
  int equal = 0, ifail = 0;
  const int ta = a, tb = b;
  ENEQGE(&ta, &tb, &equal, &ifail);
  return ifail == 0 && equal == 1;
}

// Two faces that lie on one surface with their normals the same way.
bool SameSurfaceSide(const store::Face& f, const store::Face& g) {
  if (!f.surface || !g.surface) return false;
  if (f.surface == g.surface) return f.positive == g.positive;
  const store::SurfaceEnt* sf = S().Get<store::SurfaceEnt>(f.surface);
  const store::SurfaceEnt* sg = S().Get<store::SurfaceEnt>(g.surface);
  if (!sf || !sg || !sf->geom || !sg->geom) return false;
  const auto* pf = dynamic_cast<const geom::Plane*>(sf->geom.get());
  const auto* pg = dynamic_cast<const geom::Plane*>(sg->geom.get());
  if (pf && pg) {
    const geom::Vec3 nf = pf->Data().normal * (f.positive ? 1.0 : -1.0);
    const geom::Vec3 ng = pg->Data().normal * (g.positive ? 1.0 : -1.0);
    const double off = geom::Dot(pg->Data().pvec - pf->Data().pvec, geom::Normalized(pf->Data().normal));
    return Parallel(nf, ng) && geom::Dot(nf, ng) > 0.0 && std::fabs(off) <= S().precision();
  }
  int equal = 0, ifail = 0;
  const int ta = f.surface, tb = g.surface;
  ENEQGE(&ta, &tb, &equal, &ifail);
  return ifail == 0 && equal == 1 && f.positive == g.positive;
}

// Merges an edge out when its two faces are one surface seen the same way; true when it went.
bool MergeEdgeOut(Tag edge) {
  const TagList fins = store::EdgeFins(S(), edge);
  if (fins.size() != 2) return false;
  const store::Face* f = S().Get<store::Face>(S().Get<store::Loop>(S().Get<store::Fin>(fins[0])->loop)->face);
  const store::Face* g = S().Get<store::Face>(S().Get<store::Loop>(S().Get<store::Fin>(fins[1])->loop)->face);
  if (f->tag == g->tag || !SameSurfaceSide(*f, *g)) return false;
  return euler::DeleteEdgeWithFace(S(), edge, !S().Get<store::Fin>(fins[0])->positive, false) == PK_ERROR_no_errors;
}

// Merges the two edges at a vertex into one when they lie on one curve; true when it went.
bool MergeVertexOut(Tag vertex) {
  const std::vector<Tag> at = euler::EdgesAt(S(), vertex);
  if (at.size() != 2) return false;
  if (!SameCurve(S().Get<store::Edge>(at[0])->curve, S().Get<store::Edge>(at[1])->curve)) return false;
  return euler::MergeEdges(S(), vertex, at[0]) == PK_ERROR_no_errors;
}

}  // namespace

void MERGEN(const int* entity, int* ifail) {
  int code = PK_ERROR_no_errors;
  try {
    if (!entity) {
      code = PK_ERROR_null_arg_address;
    } else if (!S().started()) {
      code = PK_ERROR_not_started;
    } else {
      const Tag t = *entity;
      const PK_CLASS_t cls = S().ClassOfTag(t);
      if (cls == PK_CLASS_null)
        code = PK_ERROR_not_an_entity;
      else if (cls == PK_CLASS_edge)
        MergeEdgeOut(t);
      else if (cls == PK_CLASS_vertex)
        MergeVertexOut(t);
      else if (cls == PK_CLASS_body) {
        const store::Body* b = S().Get<store::Body>(t);
        const std::size_t limit = b->edges.size() + b->vertices.size() + 1;
        std::size_t steps = 0;
        for (Tag e : TagList(b->edges))
          if (S().Get<store::Edge>(e) && ++steps <= limit) MergeEdgeOut(e);
        for (Tag v : TagList(S().Get<store::Body>(t)->vertices))
          if (S().Get<store::Vertex>(v) && ++steps <= limit) MergeVertexOut(v);
      } else if (cls != PK_CLASS_face) {
        code = PK_ERROR_wrong_entity;
      }
    }
  } catch (const std::bad_alloc&) {
    code = PK_ERROR_memory_full;
  } catch (...) {
    code = PK_ERROR_internal_error;
  }
  if (ifail) *ifail = code;
}

void NEGENT(const int* body, int* ifail) {
  int code = PK_ERROR_no_errors;
  try {
    if (!body)
      code = PK_ERROR_null_arg_address;
    else if (!S().started())
      code = PK_ERROR_not_started;
    else if (S().ClassOfTag(*body) == PK_CLASS_null)
      code = PK_ERROR_not_an_entity;
    else if (!S().Get<store::Body>(*body))
      code = PK_ERROR_wrong_entity;
    else
      euler::NegateBody(S(), *body);
  } catch (const std::bad_alloc&) {
    code = PK_ERROR_memory_full;
  } catch (...) {
    code = PK_ERROR_internal_error;
  }
  if (ifail) *ifail = code;
}

void DLORPH(const int* type, int* ifail) {
  int code = PK_ERROR_no_errors;
  try {
    if (!type) {
      code = PK_ERROR_null_arg_address;
    } else if (!S().started()) {
      code = PK_ERROR_not_started;
    } else if (*type != KI_orphan_first_c && *type != KI_orphan_second_c) {
      code = PK_ERROR_bad_value;
    } else {
      store::Session& s = S();
      store::Partition* p = s.FindPartition(s.current_partition());
      if (p && *type == KI_orphan_second_c) {
        for (Tag part : TagList(p->state.parts))
          if (s.Get<store::Body>(part)) euler::DropUnusedGeometry(s, part);
      } else if (p) {
        // Orphan geometry that no record of the partition refers to (attributes that it owns go with
        // it); repeated so that geometry used only by deleted orphans goes too.
        for (std::size_t round = 0, n = p->state.orphans.size() + 1; round < n; ++round) {
          std::unordered_set<Tag> used;
          for (auto& [tag, rec] : p->state.records) {
            if (std::holds_alternative<store::Attrib>(*rec)) continue;
            store::Record copy = *rec;
            store::ForEachTagRef(copy, [&, self = tag](Tag& t) {
              if (t != self) used.insert(t);
            });
          }
          TagList gone;
          for (Tag g : p->state.orphans)
            if (!used.count(g) && s.Find(g)) gone.push_back(g);
          if (gone.empty()) break;
          for (Tag g : gone) {
            const TagList attribs = store::HeaderOf(*s.Find(g)).attribs;
            for (Tag a : attribs) store::DeleteAttrib(s, a);
            std::erase(p->state.orphans, g);
            s.Erase(g);
          }
        }
      }
    }
  } catch (const std::bad_alloc&) {
    code = PK_ERROR_memory_full;
  } catch (...) {
    code = PK_ERROR_internal_error;
  }
  if (ifail) *ifail = code;
}
