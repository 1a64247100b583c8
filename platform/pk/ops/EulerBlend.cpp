// Constant-radius blends on marked edges: the marks, and the fix that makes them with OCCT's fillet
// algorithm, rebuilding the body in place from the algorithm's history.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepTools_History.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_ListOfShape.hxx>

#include "pk/api/pk_euler.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OpsCommon.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace {

using namespace kivu::pk;
using store::Tag;

store::Session& S() {
  return store::TheSession();
}

// Blend marks are attributes of a system definition on the marked edges, so that they live in the
// store: a partition mark snapshots them with the body and a roll-back brings them back exactly, and
// they go with the edge when it is deleted. One real field: the radius.
constexpr const char* kBlendMarkName = "KIVU/BLEND_CONSTANT";

Tag BlendMarkDef(store::Session& s) {
  if (const store::AttDef* d = s.FindAttDefByName(kBlendMarkName)) return d->tag;
  store::AttDef def;
  def.name = kBlendMarkName;
  def.type_id = 9000;
  // A split edge keeps the mark on both pieces; a moved or changed edge keeps it as it is.
  def.actions.fill(static_cast<int>(store::AttAction::DoNothing));
  def.actions[static_cast<int>(store::AttEvent::Split)] = static_cast<int>(store::AttAction::Propagate);
  def.legal_owners[static_cast<int>(store::OwnerIndex::Edge)] = true;
  def.field_types = {store::FieldType::Real};
  return s.AddAttDef(std::move(def));
}

// The blend-mark attributes of an edge (none when the definition was never made).
store::TagList MarksOf(const store::Session& s, Tag edge) {
  store::TagList out;
  const store::AttDef* def = s.FindAttDefByName(kBlendMarkName);
  const store::Record* r = s.Find(edge);
  if (!def || !r) return out;
  for (Tag a : store::HeaderOf(*r).attribs) {
    const store::Attrib* at = s.Get<store::Attrib>(a);
    if (at && at->attdef == def->tag) out.push_back(a);
  }
  return out;
}

// The radius an edge is marked with; false when it carries no mark.
bool MarkedRadius(const store::Session& s, Tag edge, double& radius) {
  const store::TagList marks = MarksOf(s, edge);
  if (marks.empty()) return false;
  const store::Attrib* at = s.Get<store::Attrib>(marks.back());
  if (at->fields.empty() || at->fields[0].reals.empty()) return false;
  radius = at->fields[0].reals.front();
  return true;
}

// Marks an edge, replacing any earlier mark.
void MarkEdge(store::Session& s, Tag edge, double radius) {
  for (Tag a : MarksOf(s, edge)) store::DeleteAttrib(s, a);
  store::AttribField f;
  f.type = store::FieldType::Real;
  f.reals = {radius};
  store::Builder b(s, s.PartitionOf(edge));
  b.Attribute(edge, BlendMarkDef(s), {f});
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
      MarkEdge(S(), edges[i], radius);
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
    for (Tag edge : s.Get<store::Body>(body)->edges) {
      double r = 0.0;
      if (MarkedRadius(s, edge, r)) marked.emplace_back(edge, r);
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
      ops::OperationBudget budget("blend");
      fillet.Build(budget.Range());
      if (budget.Fired() || !fillet.IsDone()) return answer(PK_blend_fault_failed_c, marked.front().first);
      const TopoDS_Shape result = fillet.Shape();
      // The analyzer takes no progress range: the budget is polled before it.
      if (budget.Expired() || !BRepCheck_Analyzer(result).IsValid()) return answer(PK_blend_fault_failed_c, marked.front().first);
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
    // The marks are used up: marked edges the fillet kept (none, normally) lose theirs.
    for (const auto& m : marked)
      if (s.Get<store::Edge>(m.first))
        for (Tag a : MarksOf(s, m.first)) store::DeleteAttrib(s, a);
    return answer(PK_blend_fault_no_fault_c, 0);
  });
}

}  // extern "C"
