// Imprinting: faces split along the curves where another body, other faces or a curve meet them
// (OCCT's section and face splitting, or the general-fuse splitter for curves), and an edge split at a
// point (in the store directly). The body keeps its shape; untouched faces and edges keep their tags
// and attributes, a split one its tag on one piece.
#include "pk/ops/ImprintPathSteps.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRep_Builder.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

// The imprint of a target (faces of body a, all when empty) with a tool (faces of body b, all when
// empty), step by step: the bodies' shapes, an outline added directly inside one face, the section
// curves or lying edges of each body, and each body split along them, by a direct road where one
// serves.
class BodyImprint {
 public:
  BodyImprint(const char* fn, Tag a, const TagList& a_faces, Tag b, const TagList& b_faces)
      : fn_(fn), s_(store::TheSession()), a_(a), b_(b), a_faces_(a_faces), b_faces_(b_faces) {}

  PK_ERROR_code_t Run(bool target_too, bool both_ways, Added& on_a, Added& on_b);

 private:
  PK_ERROR_code_t Convert();
  bool AddOutlineDirectly(bool both_ways, Added& on_a, Added& on_b, PK_ERROR_code_t& result);
  PK_ERROR_code_t FindCuts(bool target_too, bool both_ways);
  PK_ERROR_code_t Split(Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& set,
                        const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts,
                        const std::vector<TopoDS_Edge>& lying, Added& added);
  bool AddPathsDirectly(Tag body, const TopTools_MapOfShape& set, EdgesOnce& body_edges,
                        const std::vector<TopoDS_Edge>& lying, const std::vector<TopoDS_Edge>& rest, Added& added,
                        PK_ERROR_code_t& result);
  bool PlanSplitPath(Tag body, const TopTools_MapOfShape& set, const std::vector<TopoDS_Edge>& lying,
                     SplitPathPlan& plan, bool& budget_out);

  const char* fn_;
  store::Session& s_;
  const Tag a_, b_;
  const TagList &a_faces_, &b_faces_;
  bridge::ShapeMap ma_, mb_;
  TopTools_MapOfShape a_set_, b_set_;
  TopoDS_Shape ta_, tb_;  // the faces imprinted of each body
  // Faces on B-surfaces lying exactly in the plane of all the others are looked at on that plane.
  TopoDS_Shape pa_, pb_;
  TopTools_DataMapOfShapeShape stood_in_;
  // The faces' boxes, made once for all the questions below.
  FaceBoxes boxes_;
  bool coplanar_ = false;
  std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> cuts_a_, cuts_b_;
  std::vector<TopoDS_Edge> lying_a_, lying_b_;
};

// The faces of the shape `faces` names, in a compound (the whole shape when none is named), each
// added to `set`.
TopoDS_Shape FacesPart(const bridge::ShapeMap& m, const TagList& faces, TopTools_MapOfShape& set) {
  if (faces.empty()) return m.shape;
  TopoDS_Compound c;
  BRep_Builder bb;
  bb.MakeCompound(c);
  for (Tag f : faces) {
    const TopoDS_Shape sh = m.ShapeOf(f);
    if (sh.IsNull()) continue;
    bb.Add(c, sh);
    set.Add(sh);
  }
  return c;
}

PK_ERROR_code_t BodyImprint::Run(bool target_too, bool both_ways, Added& on_a, Added& on_b) {
  if (a_ == b_) return Fail(fn_, PK_ERROR_bad_value, a_, "a body cannot be imprinted with itself");
  if (PK_ERROR_code_t e = Convert()) return e;
  coplanar_ = AllFacesOnOnePlane(ta_, tb_) || PlaneStandIns(ta_, tb_, pa_, pb_, &stood_in_);
  if (coplanar_ && target_too && ImprintDirectPaths()) {
    PK_ERROR_code_t result = PK_ERROR_no_errors;
    if (AddOutlineDirectly(both_ways, on_a, on_b, result)) return result;
  }
  if (PK_ERROR_code_t e = FindCuts(target_too, both_ways)) return e;
  // The tool is split only in the target's partition: with edges to imprint on a tool of another
  // partition the imprint fails before either body is split.
  if (s_.PartitionOf(b_) != s_.PartitionOf(a_) && (!cuts_b_.empty() || !lying_b_.empty()))
    return Fail(fn_, PK_ERROR_mixed_partitions, b_, "the bodies lie in different partitions");
  return UnderMark(s_, s_.PartitionOf(a_), [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t e = Split(a_, ma_, a_set_, cuts_a_, lying_a_, on_a);
    if (!e && s_.PartitionOf(b_) == s_.PartitionOf(a_)) e = Split(b_, mb_, b_set_, cuts_b_, lying_b_, on_b);
    return e;
  });
}

// The bodies' shapes, and the faces imprinted of each.
PK_ERROR_code_t BodyImprint::Convert() {
  bridge::Status st = bridge::BodyToShape(s_, a_, ma_);
  if (!st.ok()) return Fail(fn_, st.code, a_, st.message.c_str());
  st = bridge::BodyToShape(s_, b_, mb_);
  if (!st.ok()) return Fail(fn_, st.code, b_, st.message.c_str());
  ta_ = FacesPart(ma_, a_faces_, a_set_);
  tb_ = FacesPart(mb_, b_faces_, b_set_);
  pa_ = ta_;
  pb_ = tb_;
  return PK_ERROR_no_errors;
}

// A tool outline lying inside one face of the target, added without the splitter; true, with the
// imprint's `result`, when it is (or when the search ran out of budget).
bool BodyImprint::AddOutlineDirectly(bool both_ways, Added& on_a, Added& on_b, PK_ERROR_code_t& result) {
  InteriorOutline outline;
  bool budget_out = false;
  // Outlines of lines and conics are looked at on the faces themselves, outlines with B-curve edges
  // on the plane stand-ins too.
  const bool b_curve_tool = ToolHasBCurveEdges(b_);
  const TopTools_DataMapOfShapeShape no_stand_ins;
  if (b_curve_tool ? FindInteriorOutline(b_, ma_, mb_, stood_in_.IsEmpty() ? ta_ : pa_, stood_in_.IsEmpty() ? tb_ : pb_,
                                         stood_in_, boxes_, outline, budget_out)
                   : FindInteriorOutline(b_, ma_, mb_, ta_, tb_, no_stand_ins, boxes_, outline, budget_out)) {
    // Loops of the target inside the outline lie in the tool's face: imprinted both ways, the tool
    // is split along them as the splitter's road splits it.
    std::vector<TopoDS_Edge> lying_tool;
    if (both_ways && !outline.enclosed.empty() && !EdgesLyingOn(pb_, pa_, boxes_, lying_tool)) {
      result = Fail(fn_, PK_ERROR_operation_failed, b_, kBudgetSpentMessage);
      return true;
    }
    result = UnderMark(s_, s_.PartitionOf(a_), [&]() -> PK_ERROR_code_t {
      AddInteriorOutline(a_, mb_, outline, on_a);
      ++made_directly;
      if (lying_tool.empty()) return PK_ERROR_no_errors;
      if (s_.PartitionOf(b_) != s_.PartitionOf(a_))
        return Fail(fn_, PK_ERROR_mixed_partitions, b_, "the bodies lie in different partitions");
      return ImprintEdges(fn_, b_, mb_, lying_tool, 0.0, on_b);
    });
    return true;
  }
  if (!budget_out) return false;
  result = Fail(fn_, PK_ERROR_operation_failed, a_, kBudgetSpentMessage);
  return true;
}

// Each body's section curves with the other or, lying in one plane with it, the other's edges that
// lie in its faces.
PK_ERROR_code_t BodyImprint::FindCuts(bool target_too, bool both_ways) {
  if (target_too) {
    if (!coplanar_)
      if (PK_ERROR_code_t e = SectionCuts(fn_, a_, ta_, tb_, cuts_a_)) return e;
    if (cuts_a_.empty() && !EdgesLyingOn(pa_, pb_, boxes_, lying_a_))
      return Fail(fn_, PK_ERROR_operation_failed, a_, kBudgetSpentMessage);
  }
  if (both_ways) {
    if (!coplanar_)
      if (PK_ERROR_code_t e = SectionCuts(fn_, b_, tb_, ta_, cuts_b_)) return e;
    if (cuts_b_.empty() && !EdgesLyingOn(pb_, pa_, boxes_, lying_b_))
      return Fail(fn_, PK_ERROR_operation_failed, b_, kBudgetSpentMessage);
  }
  return PK_ERROR_no_errors;
}

// Each body is split either along its section curves or, lying in one plane with the other, along
// the other's edges that lie in its faces: those it has already left out, by a direct road where one
// serves.
PK_ERROR_code_t BodyImprint::Split(Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& set,
                                   const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts,
                                   const std::vector<TopoDS_Edge>& lying, Added& added) {
  if (!cuts.empty() || lying.empty()) return SplitAlong(fn_, body, map, set, cuts, added);
  if (!ImprintDirectPaths()) return ImprintEdges(fn_, body, map, lying, 0.0, added);
  EdgesOnce body_edges(map.shape);
  const std::vector<TopoDS_Edge> rest = WithoutPresentEdges(body_edges, lying);
  // A path across one face of the target between two of its vertices is added directly.
  if (&map == &ma_ && !rest.empty()) {
    PK_ERROR_code_t result = PK_ERROR_no_errors;
    if (AddPathsDirectly(body, set, body_edges, lying, rest, added, result)) return result;
  }
  if (rest.empty()) return PK_ERROR_no_errors;
  return ImprintEdges(fn_, body, map, rest, 0.0, added);
}

// One path, two paths between two loops of one face, or a path after target edges split at tool
// vertices, added without the splitter; true, with the imprint's `result`, when one is (or when the
// planning ran out of budget).
bool BodyImprint::AddPathsDirectly(Tag body, const TopTools_MapOfShape& set, EdgesOnce& body_edges,
                                   const std::vector<TopoDS_Edge>& lying, const std::vector<TopoDS_Edge>& rest,
                                   Added& added, PK_ERROR_code_t& result) {
  // Tool lines along rows of the target's edges leave it as it is: the rest is imprinted.
  const std::vector<TopoDS_Edge> across = WithoutRowsAlongEdges(body_edges, rest);
  PathAcross path;
  bool budget_out = false;
  if (FindPathAcross(body, mb_, across, path) && PlanPathAcross(ma_, mb_, pa_, boxes_, path, budget_out)) {
    AddPathAcross(body, path, added);
    ++made_directly;
    return true;
  }
  if (budget_out) {
    result = Fail(fn_, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    return true;
  }
  // Two paths between two loops of one face.
  TwoPathsAcross two;
  if (FindTwoPaths(body, mb_, across, two) && PlanTwoPathsAcross(ma_, mb_, pa_, boxes_, two, budget_out)) {
    AddTwoPathsAcross(body, two, added);
    ++made_directly;
    return true;
  }
  if (budget_out) {
    result = Fail(fn_, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    return true;
  }
  // Target edges split at tool vertices lying inside them, then a path across a face: planned on the
  // body with the edges split, then made in the order the splitter's import makes it.
  SplitPathPlan plan;
  if (!pa_.IsSame(ta_) || !FindEdgeSplits(body, ma_, mb_, body_edges, rest, plan.splits) ||
      !OnePathAfterSplits(mb_, rest, plan.splits))
    return false;
  if (PlanSplitPath(body, set, lying, plan, budget_out)) {
    AddSplitPath(body, plan, added);
    ++made_directly;
    return true;
  }
  if (!budget_out) return false;
  result = Fail(fn_, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
  return true;
}

// The split path planned on the body with its edges split on trial, always rolled back: the pieces
// are made again in the import's order.
bool BodyImprint::PlanSplitPath(Tag body, const TopTools_MapOfShape& set, const std::vector<TopoDS_Edge>& lying,
                                SplitPathPlan& plan, bool& budget_out) {
  bool planned = false;
  UnderMark(s_, s_.PartitionOf(body), [&]() -> PK_ERROR_code_t {
    for (const EdgeSplitAt& at : plan.splits) {
      const auto [v, piece] = SplitTargetEdge(body, at);
      plan.trial_vertex.push_back(v);
      plan.trial_piece.push_back(piece);
    }
    bridge::ShapeMap now;
    if (!bridge::BodyToShape(s_, body, now).ok()) return PK_ERROR_operation_failed;
    TopoDS_Shape target = now.shape;
    if (!set.IsEmpty()) {
      TopoDS_Compound c;
      BRep_Builder bb;
      bb.MakeCompound(c);
      for (Tag f : a_faces_)
        if (const TopoDS_Shape sh = now.ShapeOf(f); !sh.IsNull()) bb.Add(c, sh);
      target = c;
    }
    EdgesOnce split_edges(now.shape);
    const std::vector<TopoDS_Edge> left = WithoutPresentEdges(split_edges, lying);
    planned = !left.empty() && FindPathAcross(body, mb_, left, plan.path) &&
              PlanPathAcross(now, mb_, target, boxes_, plan.path, budget_out) && plan.path.enclosed.empty() &&
              OrderSplitPath(body, mb_, plan);
    return PK_ERROR_operation_failed;
  });
  return planned;
}

}  // namespace

// Imprints target (faces of body a, all when empty) with tool (faces of body b, all when empty), and
// the tool with the target when both_ways. On failure both bodies are left as they were.
PK_ERROR_code_t ImprintBodies(const char* fn, Tag a, const TagList& a_faces, Tag b, const TagList& b_faces,
                              bool target_too, bool both_ways, Added& on_a, Added& on_b) {
  return BodyImprint(fn, a, a_faces, b, b_faces).Run(target_too, both_ways, on_a, on_b);
}

}  // namespace kivu::pk::ops::imprinting
