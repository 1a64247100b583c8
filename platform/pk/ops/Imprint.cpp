// Imprinting: faces split along the curves where another body, other faces or a curve meet them
// (OCCT's section and face splitting, or the general-fuse splitter for curves), and an edge split at a
// point (in the store directly). The body keeps its shape; untouched faces and edges keep their tags
// and attributes, a split one its tag on one piece.
#include "pk/ops/ImprintSteps.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRep_Builder.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

// Imprints target (faces of body a, all when empty) with tool (faces of body b, all when empty), and
// the tool with the target when both_ways. On failure both bodies are left as they were.
PK_ERROR_code_t ImprintBodies(const char* fn, Tag a, const TagList& a_faces, Tag b, const TagList& b_faces,
                              bool target_too, bool both_ways, Added& on_a, Added& on_b) {
  store::Session& s = store::TheSession();
  if (a == b) return Fail(fn, PK_ERROR_bad_value, a, "a body cannot be imprinted with itself");
  bridge::ShapeMap ma, mb;
  bridge::Status st = bridge::BodyToShape(s, a, ma);
  if (!st.ok()) return Fail(fn, st.code, a, st.message.c_str());
  st = bridge::BodyToShape(s, b, mb);
  if (!st.ok()) return Fail(fn, st.code, b, st.message.c_str());
  auto part = [](const bridge::ShapeMap& m, const TagList& faces, TopTools_MapOfShape& set) -> TopoDS_Shape {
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
  };
  TopTools_MapOfShape a_set, b_set;
  const TopoDS_Shape ta = part(ma, a_faces, a_set), tb = part(mb, b_faces, b_set);
  std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> cuts_a, cuts_b;
  std::vector<TopoDS_Edge> lying_a, lying_b;
  // Faces on B-surfaces lying exactly in the plane of all the others are looked at on that plane.
  TopoDS_Shape pa = ta, pb = tb;
  TopTools_DataMapOfShapeShape stood_in;
  // The faces' boxes, made once for all the questions below.
  FaceBoxes boxes;
  const bool coplanar = AllFacesOnOnePlane(ta, tb) || PlaneStandIns(ta, tb, pa, pb, &stood_in);
  if (coplanar && target_too && ImprintDirectPaths()) {
    InteriorOutline outline;
    bool budget_out = false;
    // Outlines of lines and conics are looked at on the faces themselves, outlines with B-curve edges
    // on the plane stand-ins too.
    const bool b_curve_tool = ToolHasBCurveEdges(b);
    const TopTools_DataMapOfShapeShape no_stand_ins;
    if (b_curve_tool ? FindInteriorOutline(b, ma, mb, stood_in.IsEmpty() ? ta : pa, stood_in.IsEmpty() ? tb : pb,
                                           stood_in, boxes, outline, budget_out)
                     : FindInteriorOutline(b, ma, mb, ta, tb, no_stand_ins, boxes, outline, budget_out)) {
      // Loops of the target inside the outline lie in the tool's face: imprinted both ways, the tool
      // is split along them as the splitter's road splits it.
      std::vector<TopoDS_Edge> lying_tool;
      if (both_ways && !outline.enclosed.empty() && !EdgesLyingOn(pb, pa, boxes, lying_tool))
        return Fail(fn, PK_ERROR_operation_failed, b, kBudgetSpentMessage);
      return UnderMark(s, s.PartitionOf(a), [&]() -> PK_ERROR_code_t {
        AddInteriorOutline(a, mb, outline, on_a);
        ++made_directly;
        if (lying_tool.empty()) return PK_ERROR_no_errors;
        if (s.PartitionOf(b) != s.PartitionOf(a))
          return Fail(fn, PK_ERROR_mixed_partitions, b, "the bodies lie in different partitions");
        return ImprintEdges(fn, b, mb, lying_tool, 0.0, on_b);
      });
    }
    if (budget_out) return Fail(fn, PK_ERROR_operation_failed, a, kBudgetSpentMessage);
  }
  if (target_too) {
    if (!coplanar)
      if (PK_ERROR_code_t e = SectionCuts(fn, a, ta, tb, cuts_a)) return e;
    if (cuts_a.empty() && !EdgesLyingOn(pa, pb, boxes, lying_a))
      return Fail(fn, PK_ERROR_operation_failed, a, kBudgetSpentMessage);
  }
  if (both_ways) {
    if (!coplanar)
      if (PK_ERROR_code_t e = SectionCuts(fn, b, tb, ta, cuts_b)) return e;
    if (cuts_b.empty() && !EdgesLyingOn(pb, pa, boxes, lying_b))
      return Fail(fn, PK_ERROR_operation_failed, b, kBudgetSpentMessage);
  }
  // Each body is split either along its section curves or, lying in one plane with the other, along
  // the other's edges that lie in its faces.
  auto split = [&](Tag body, const bridge::ShapeMap& map, const TopTools_MapOfShape& set,
                   const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>>& cuts,
                   const std::vector<TopoDS_Edge>& lying, Added& added) -> PK_ERROR_code_t {
    if (!cuts.empty() || lying.empty()) return SplitAlong(fn, body, map, set, cuts, added);
    if (ImprintDirectPaths()) {
      EdgesOnce body_edges(map.shape);
      const std::vector<TopoDS_Edge> rest = WithoutPresentEdges(body_edges, lying);
      // A path across one face of the target between two of its vertices is added directly.
      if (&map == &ma && !rest.empty()) {
        // Tool lines along rows of the target's edges leave it as it is: the rest is imprinted.
        const std::vector<TopoDS_Edge> across = WithoutRowsAlongEdges(body_edges, rest);
        PathAcross path;
        bool budget_out = false;
        if (FindPathAcross(body, mb, across, path) && PlanPathAcross(ma, mb, pa, boxes, path, budget_out)) {
          AddPathAcross(body, path, added);
          ++made_directly;
          return PK_ERROR_no_errors;
        }
        if (budget_out) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        // Two paths between two loops of one face.
        TwoPathsAcross two;
        if (FindTwoPaths(body, mb, across, two) && PlanTwoPathsAcross(ma, mb, pa, boxes, two, budget_out)) {
          AddTwoPathsAcross(body, two, added);
          ++made_directly;
          return PK_ERROR_no_errors;
        }
        if (budget_out) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        // Target edges split at tool vertices lying inside them, then a path across a face: planned
        // on the body with the edges split, then made in the order the splitter's import makes it.
        SplitPathPlan plan;
        if (pa.IsSame(ta) && FindEdgeSplits(body, ma, mb, body_edges, rest, plan.splits) &&
            OnePathAfterSplits(mb, rest, plan.splits)) {
          bool planned = false;
          UnderMark(s, s.PartitionOf(body), [&]() -> PK_ERROR_code_t {
            for (const EdgeSplitAt& at : plan.splits) {
              const auto [v, piece] = SplitTargetEdge(body, at);
              plan.trial_vertex.push_back(v);
              plan.trial_piece.push_back(piece);
            }
            bridge::ShapeMap now;
            if (!bridge::BodyToShape(s, body, now).ok()) return PK_ERROR_operation_failed;
            TopoDS_Shape target = now.shape;
            if (!set.IsEmpty()) {
              TopoDS_Compound c;
              BRep_Builder bb;
              bb.MakeCompound(c);
              for (Tag f : a_faces)
                if (const TopoDS_Shape sh = now.ShapeOf(f); !sh.IsNull()) bb.Add(c, sh);
              target = c;
            }
            EdgesOnce split_edges(now.shape);
            const std::vector<TopoDS_Edge> left = WithoutPresentEdges(split_edges, lying);
            planned = !left.empty() && FindPathAcross(body, mb, left, plan.path) &&
                      PlanPathAcross(now, mb, target, boxes, plan.path, budget_out) && plan.path.enclosed.empty() &&
                      OrderSplitPath(body, plan);
            // Always rolled back: the pieces are made again below in the import's order.
            return PK_ERROR_operation_failed;
          });
          if (planned) {
            AddSplitPath(body, plan, added);
            ++made_directly;
            return PK_ERROR_no_errors;
          }
          if (budget_out) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        }
      }
      if (rest.empty()) return PK_ERROR_no_errors;
      return ImprintEdges(fn, body, map, rest, 0.0, added);
    }
    return ImprintEdges(fn, body, map, lying, 0.0, added);
  };
  // The tool is split only in the target's partition: with edges to imprint on a tool of another
  // partition the imprint fails before either body is split.
  if (s.PartitionOf(b) != s.PartitionOf(a) && (!cuts_b.empty() || !lying_b.empty()))
    return Fail(fn, PK_ERROR_mixed_partitions, b, "the bodies lie in different partitions");
  return UnderMark(s, s.PartitionOf(a), [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t e = split(a, ma, a_set, cuts_a, lying_a, on_a);
    if (!e && s.PartitionOf(b) == s.PartitionOf(a)) e = split(b, mb, b_set, cuts_b, lying_b, on_b);
    return e;
  });
}

}  // namespace kivu::pk::ops::imprinting
