// Constant-radius blends on marked edges: the marks, and the fix that makes them with OCCT's fillet
// algorithm, rebuilding the body in place from the algorithm's history.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools_History.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>
#pragma GCC diagnostic pop

#include "pk/api/pk_euler.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/PartOps.h"

namespace {

using namespace kivu::pk;
using store::Tag;

store::Session& S() {
  return store::TheSession();
}

// Blend marks by edge tag. A session started again hands out tags from 1: marks of the old one go.
std::map<Tag, double>& Marks() {
  static std::map<Tag, double> marks;
  if (!marks.empty() && S().PeekNextTag() <= marks.rbegin()->first) marks.clear();
  return marks;
}

}  // namespace

extern "C" {

void PK_EDGE_set_blend_constant_o_init(PK_EDGE_set_blend_constant_o_t* options) {
  if (options) options->o_t_version = 1;
}

PK_ERROR_code_t PK_EDGE_set_blend_constant(int n_edges, const PK_EDGE_t* edges, double radius,
                                           const PK_EDGE_set_blend_constant_o_t* options, int* n_blend_edges,
                                           PK_EDGE_t** blend_edges) {
  static const char* fn = "PK_EDGE_set_blend_constant";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_edges < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 1);
    if (n_edges > 0 && !edges) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
    if (!std::isfinite(radius) || !(radius > 0.0))
      return Fail(fn, PK_ERROR_bad_value, 0, "the radius is not positive", 3);
    if (options && options->o_t_version != 1) return Fail(fn, PK_ERROR_bad_option_data, 0, nullptr, 4);
    for (int i = 0; i < n_edges; ++i) {
      PK_ERROR_code_t err = 0;
      if (!Lookup<store::Edge>(fn, edges[i], &err, 2)) return err;
    }
    std::vector<PK_EDGE_t> marked;
    for (int i = 0; i < n_edges; ++i) {
      if (store::EdgeFins(S(), edges[i]).size() != 2) continue;
      Marks()[edges[i]] = radius;
      if (std::find(marked.begin(), marked.end(), edges[i]) == marked.end()) marked.push_back(edges[i]);
    }
    HandOut(marked, n_blend_edges, blend_edges);
    return PK_ERROR_no_errors;
  });
}

void PK_BODY_fix_blends_o_init(PK_BODY_fix_blends_o_t* options) {
  if (!options) return;
  options->o_t_version = 1;
  options->angle = M_PI / 36.0;
  options->tolerance = 1e-5;
}

PK_ERROR_code_t PK_BODY_fix_blends(PK_BODY_t body, const PK_BODY_fix_blends_o_t* options, int* n_blends,
                                   PK_FACE_t** blends, PK_blend_fault_t* fault, PK_EDGE_t* fault_edge) {
  static const char* fn = "PK_BODY_fix_blends";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_BODY_fix_blends_o_t o;
    PK_BODY_fix_blends_o_init(&o);
    if (options) {
      if (options->o_t_version != 1) return Fail(fn, PK_ERROR_bad_option_data, 0, nullptr, 2);
      o = *options;
    }
    if (!std::isfinite(o.tolerance) || !(o.tolerance > 0.0) || !std::isfinite(o.angle) || !(o.angle > 0.0))
      return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 2);
    PK_ERROR_code_t err = 0;
    if (!Lookup<store::Body>(fn, body, &err, 1)) return err;
    store::Session& s = S();
    std::vector<std::pair<Tag, double>> marked;
    for (const auto& [edge, r] : Marks()) {
      const store::Edge* e = s.Get<store::Edge>(edge);
      if (e && e->body == body) marked.emplace_back(edge, r);
    }
    std::vector<Tag> made;
    auto answer = [&](PK_blend_fault_t f, Tag edge) {
      if (fault) *fault = f;
      if (fault_edge) *fault_edge = edge;
      HandOut(made, n_blends, blends);
      return PK_ERROR_no_errors;
    };
    if (marked.empty()) return answer(PK_blend_fault_no_fault_c, 0);
    bridge::ShapeMap map;
    bridge::Status st = bridge::BodyToShape(s, body, map);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
    const store::Body* b = s.Get<store::Body>(body);
    const std::unordered_set<Tag> old_faces(b->faces.begin(), b->faces.end());
    try {
      BRepFilletAPI_MakeFillet fillet(map.shape);
      for (const auto& [edge, r] : marked) {
        auto it = map.edges.find(edge);
        if (it == map.edges.end() || it->second.empty()) return answer(PK_blend_fault_failed_c, edge);
        for (const TopoDS_Edge& oe : it->second) fillet.Add(r, oe);
      }
      fillet.Build();
      if (!fillet.IsDone()) return answer(PK_blend_fault_failed_c, marked.front().first);
      const TopoDS_Shape result = fillet.Shape();
      if (!BRepCheck_Analyzer(result).IsValid()) return answer(PK_blend_fault_failed_c, marked.front().first);
      // The body is rebuilt in place through the fillet's history, so that what it did not touch keeps
      // its tags.
      TopTools_ListOfShape arguments;
      arguments.Append(map.shape);
      opencascade::handle<BRepTools_History> history = new BRepTools_History(arguments, fillet);
      bridge::FromShapeOptions from;
      from.partition = s.PartitionOf(body);
      from.replace = body;
      from.old_map = &map;
      from.history = history.get();
      Tag rebuilt = 0;
      st = bridge::ShapeToBody(s, result, from, rebuilt);
    } catch (const Standard_Failure&) {
      return answer(PK_blend_fault_failed_c, marked.front().first);
    }
    if (!st.ok()) return answer(PK_blend_fault_failed_c, marked.front().first);
    for (Tag f : s.Get<store::Body>(body)->faces)
      if (!old_faces.count(f)) made.push_back(f);
    for (const auto& m : marked) Marks().erase(m.first);
    return answer(PK_blend_fault_no_fault_c, 0);
  });
}

}  // extern "C"
