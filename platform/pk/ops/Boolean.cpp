// Booleans of bodies and the merging of redundant topology. The target and the tools go to OCCT through
// the bridge; OCCT's boolean (and, to merge what it leaves split, its same-domain unifier) runs with
// its history; the result is measured against the bodies before it is believed; then the target is
// rebuilt in place from the result and the history, so that untouched faces keep their tags and
// attributes. A subtraction of sheets in one plane that no tool edge enters is decided without the
// boolean, a union or subtraction of such sheets bounded by lines and arcs is computed in the plane,
// and other booleans of sheets in one plane go to OCCT with its gluing option (PlanarSheetBoolean.h).
// A union of sheets is given only the target's faces that the tools can reach, the others put back
// beside its result (BooleanNearFaces.h).
// The amounts that judge the result measure faces on planes in closed form where that cannot change
// the verdict.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>

#include "pk/api/pk_boolean.h"
#include "pk/api/pk_internal.h"
#include "pk/ops/BooleanJudge.h"
#include "pk/ops/BooleanNearFaces.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/NearTools.h"
#include "pk/ops/PlanarFuse.h"
#include "pk/ops/PlanarSheetBoolean.h"
#include "pk/ops/Redundant.h"
#include "pk/ops/ResultBodies.h"
#include "pk/ops/SolidOrientation.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

using bridge::Status;

struct BooleanRequest {
  BooleanKind kind = BooleanKind::Unite;
  Tag target = 0;
  std::vector<Tag> tools;
  bool allow_disjoint = false;
  bool merge = true;
  bool check = true;
};

// Merges faces on one surface and edges on one curve that OCCT's operations leave split, adding the
// unifier's history to `history`. Only the faces the operation made or changed (those of the result
// that are not faces of `before`) take part, site by site under one operation budget: what the
// operation did not touch stays as it is. `cut_off` says when the budget stopped it.
TopoDS_Shape MergeRedundant(const TopoDS_Shape& shape, Handle(BRepTools_History)& history, const TopoDS_Shape& before,
                            bool& cut_off) {
  TopTools_MapOfShape old, around;
  for (TopExp_Explorer ex(before, TopAbs_FACE); ex.More(); ex.Next()) old.Add(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
    if (!old.Contains(ex.Current())) around.Add(ex.Current());
  if (around.IsEmpty()) return shape;
  OperationBudget budget("merging redundant topology");
  Handle(BRepTools_History) merged;
  const RedundantMerge run = MergeRedundantAround(shape, &around, merged, budget);
  cut_off = run.stopped;
  if (merged.IsNull()) return shape;
  if (history.IsNull())
    history = merged;
  else
    history->Merge(merged);
  return run.shape;
}

// Whether every solid of the shape is closed: each edge bounds faces of the solid exactly twice (a seam
// counts twice for its face; degenerate edges are left out). Much cheaper than OCCT's full shape check,
// and what a boolean that went wrong breaks first.
bool SolidsClosed(const TopoDS_Shape& shape) {
  for (TopExp_Explorer so(shape, TopAbs_SOLID); so.More(); so.Next()) {
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    TopExp::MapShapesAndAncestors(so.Current(), TopAbs_EDGE, TopAbs_FACE, edge_faces);
    for (int i = 1; i <= edge_faces.Extent(); ++i) {
      if (BRep_Tool::Degenerated(TopoDS::Edge(edge_faces.FindKey(i)))) continue;
      if (edge_faces(i).Extent() != 2) return false;
    }
  }
  return true;
}

// The common part of the target with the tools, whose amount is their overlap; false when it cannot
// be computed, with `cut_off` set when the budget stopped it. `filler` is the intersection of the
// same arguments that the boolean itself carried out: the common part is built from it, not
// intersected again. Only an empty or unchanged result waits for the overlap, and neither writes
// anything of the boolean's shapes, which share their split edges and vertices with the common part.
// The common part is built as a guarded call that holds the boolean (`op`, whose filler it reads):
// given up, it keeps both.
bool OverlapShape(const TopoDS_Shape& target, const TopTools_ListOfShape& tools,
                  const std::shared_ptr<BRepAlgoAPI_BooleanOperation>& op, TopoDS_Shape& out, bool& cut_off) {
  OperationBudget budget("boolean overlap");
  struct Overlap {
    std::shared_ptr<BRepAlgoAPI_BooleanOperation> op;
    std::unique_ptr<BRepAlgoAPI_Common> common;
  };
  auto run = std::make_shared<Overlap>();
  run->op = op;
  run->common = std::make_unique<BRepAlgoAPI_Common>(*op->DSFiller());
  TopTools_ListOfShape args;
  args.Append(target);
  run->common->SetArguments(args);
  run->common->SetTools(tools);
  run->common->SetRunParallel(false);
  RunGuarded(budget, "boolean overlap", [run](const Message_ProgressRange& range) { run->common->Build(range); });
  cut_off = cut_off || budget.Fired();
  if (budget.Fired() || !run->common->IsDone() || run->common->HasErrors()) return false;
  out = run->common->Shape();
  return true;
}

// The union of several shapes (the shape itself when there is one); false when it cannot be computed,
// with `cut_off` set when the budget stopped it.
bool UnionShape(const TopTools_ListOfShape& shapes, TopoDS_Shape& out, bool& cut_off) {
  TopTools_ListOfShape first, rest;
  for (TopTools_ListOfShape::Iterator it(shapes); it.More(); it.Next()) (first.IsEmpty() ? first : rest).Append(it.Value());
  if (rest.IsEmpty()) {
    out = first.First();
    return true;
  }
  OperationBudget budget("union of boolean tools");
  auto fuse = std::make_shared<BRepAlgoAPI_Fuse>();
  fuse->SetArguments(first);
  fuse->SetTools(rest);
  fuse->SetRunParallel(false);
  BuildGuarded(budget, "union of boolean tools", fuse);
  cut_off = cut_off || budget.Fired();
  if (budget.Fired() || !fuse->IsDone() || fuse->HasErrors()) return false;
  out = fuse->Shape();
  return true;
}

// Whether the boolean built with the gluing option gave what it gives without: the result and, for
// every face of the arguments, what it became (or itself where it stayed), shape for shape in one
// record so that their sharing counts too. Counted, and any difference told on the standard error,
// once when the process ends.
bool CompareGlued(BRepAlgoAPI_BooleanOperation& glued, BRepAlgoAPI_BooleanOperation& plain,
                  const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  static std::atomic<long> compared{0}, differed{0};
  static const bool told = [] {
    return std::atexit([] {
      std::fprintf(stderr, "sheet booleans in one plane compared with and without gluing: %ld, differing: %ld\n",
                   compared.load(), differed.load());
    }) == 0;
  }();
  (void)told;
  const auto record = [&](BRepAlgoAPI_BooleanOperation& op) {
    BRep_Builder b;
    TopoDS_Compound all;
    b.MakeCompound(all);
    b.Add(all, op.Shape());
    const auto add_faces = [&](const TopoDS_Shape& argument) {
      for (TopExp_Explorer ex(argument, TopAbs_FACE); ex.More(); ex.Next()) {
        TopoDS_Compound became;
        b.MakeCompound(became);
        const TopTools_ListOfShape& modified = op.Modified(ex.Current());
        for (TopTools_ListOfShape::Iterator it(modified); it.More(); it.Next()) b.Add(became, it.Value());
        if (modified.IsEmpty() && !op.IsDeleted(ex.Current()))
          b.Add(became, ex.Current());
        b.Add(all, became);
      }
    };
    add_faces(target);
    for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next()) add_faces(it.Value());
    std::ostringstream out;
    BRepTools::Write(all, out);
    return out.str();
  };
  ++compared;
  if (record(glued) == record(plain)) return true;
  ++differed;
  std::fprintf(stderr, "a sheet boolean in one plane gave another result with the gluing option\n");
  return false;
}

// Compares the union (or subtraction) computed in the plane with the boolean's by area, faces, loops,
// edges and the length of the edges, each counted once; counted, and any difference told on the
// standard error, once when the process ends.
void CompareArranged(const TopoDS_Shape& planar, const TopoDS_Shape& occt, bool subtract) {
  static std::atomic<long> compared[2] = {0, 0}, differed[2] = {0, 0};
  static const bool told = [] {
    return std::atexit([] {
      for (int k = 0; k < 2; ++k)
        if (compared[k].load() > 0)
          std::fprintf(stderr, "sheet %s in one plane compared with the boolean: %ld, differing: %ld\n",
                       k ? "subtractions" : "unions", compared[k].load(), differed[k].load());
    }) == 0;
  }();
  (void)told;
  const int k = subtract ? 1 : 0;
  struct Counts {
    double area = 0.0, length = 0.0;
    int faces = 0, loops = 0, edges = 0;
  };
  const auto count = [](const TopoDS_Shape& shape) {
    Counts c;
    c.area = Amount(shape, false);
    TopTools_IndexedMapOfShape faces, wires, edges;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_WIRE, wires);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    c.faces = faces.Extent();
    c.loops = wires.Extent();
    c.edges = edges.Extent();
    for (int i = 1; i <= edges.Extent(); ++i) {
      GProp_GProps g;
      BRepGProp::LinearProperties(edges(i), g);
      c.length += g.Mass();
    }
    return c;
  };
  ++compared[k];
  const Counts a = count(planar), b = count(occt);
  const double scale = std::max({std::abs(a.area), std::abs(b.area), 1e-300});
  const double lscale = std::max({a.length, b.length, 1e-300});
  if (std::abs(a.area - b.area) <= 1e-9 * scale && std::abs(a.length - b.length) <= 1e-9 * lscale &&
      a.faces == b.faces && a.loops == b.loops && a.edges == b.edges)
    return;
  ++differed[k];
  std::fprintf(stderr,
               "a sheet %s in one plane differs from the boolean's: area %.12g / %.12g, faces %d / %d, loops %d / "
               "%d, edges %d / %d, length %.12g / %.12g\n",
               subtract ? "subtraction" : "union", a.area, b.area, a.faces, b.faces, a.loops, b.loops, a.edges,
               b.edges, a.length, b.length);
}

// Whether the target's box lies apart from the box of every tool, and for a union also the tools'
// boxes from one another (tools that overlap would be united with one another), each box the one of
// the exact geometry (not of a mesh, which may lie inside a curved face) widened by the shape's
// tolerances and a margin well beyond them: the bodies then share no point that OCCT's boolean could
// join, and it would hand every face back untouched.
bool BoxesApart(BooleanKind kind, const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  constexpr double kMargin = 1e-6;
  std::vector<Bnd_Box> boxes;
  const auto add = [&](const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    if (box.IsVoid()) return false;
    box.Enlarge(kMargin);
    boxes.push_back(box);
    return true;
  };
  if (!add(target)) return false;
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next()) {
    if (!add(it.Value())) return false;
    const size_t last = boxes.size() - 1;
    const size_t others = kind == BooleanKind::Unite ? last : 1;
    for (size_t i = 0; i < others; ++i)
      if (!boxes[i].IsOut(boxes[last])) return false;
  }
  return true;
}

// The result of a boolean of bodies that lie apart, as OCCT's boolean gives it: the target and the
// tools side by side for a union, the target for a subtraction, nothing for an intersection.
TopoDS_Shape ResultOfBodiesApart(BooleanKind kind, const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  BRep_Builder b;
  TopoDS_Compound c;
  b.MakeCompound(c);
  if (kind != BooleanKind::Intersect) b.Add(c, target);
  if (kind == BooleanKind::Unite)
    for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next()) b.Add(c, it.Value());
  return c;
}

// Writes a verdict that keeps the target as it was (the tools used up) or leaves nothing.
PK_ERROR_code_t WriteWhole(store::Session& s, const BooleanRequest& rq, BooleanVerdict v,
                           PK_boolean_result_t* verdict_out, std::vector<Tag>& bodies) {
  bodies.clear();
  if (v == BooleanVerdict::Unchanged) {
    for (Tag t : rq.tools) store::DeletePart(s, t);
    bodies.push_back(rq.target);
    *verdict_out = PK_boolean_result_unchanged_c;
  } else {
    store::DeletePart(s, rq.target);
    for (Tag t : rq.tools) store::DeletePart(s, t);
    *verdict_out = PK_boolean_result_empty_c;
  }
  return PK_ERROR_no_errors;
}

// The boolean's roads. `verified` receives what the direct road for sheets in one plane decided
// when it decided and the boolean is to be run anyway to check it (PlanarSheetBooleanVerify).
PK_ERROR_code_t RunBooleanRoads(const char* fn, const BooleanRequest& rq, PK_boolean_result_t* verdict_out,
                                std::vector<Tag>& bodies, PlanarSubtraction& verified) {
  store::Session& s = store::TheSession();
  // Arguments: live bodies, distinct, all solids or all sheets.
  const store::Body* tb = s.Get<store::Body>(rq.target);
  if (!tb) return Fail(fn, s.ClassOfTag(rq.target) ? PK_ERROR_wrong_entity : PK_ERROR_not_an_entity, rq.target);
  if (rq.tools.empty()) return Fail(fn, PK_ERROR_bad_value, 0, "no tool bodies", 2);
  std::set<Tag> seen{rq.target};
  for (Tag t : rq.tools) {
    const store::Body* b = s.Get<store::Body>(t);
    if (!b) return Fail(fn, s.ClassOfTag(t) ? PK_ERROR_wrong_entity : PK_ERROR_not_an_entity, t, nullptr, 3);
    if (!seen.insert(t).second)
      return Fail(fn, PK_ERROR_duplicate_tags, t, "a tool is the target or is given twice", 3);
    // The result is written into the target's partition and the tools are used up there: a tool of
    // another partition would leave that partition's records and marks out of step.
    if (s.PartitionOf(t) != s.PartitionOf(rq.target))
      return Fail(fn, PK_ERROR_mixed_partitions, t, "a tool lies in another partition than the target", 3);
  }
  const bool solid = tb->body_type == store::BodyType::Solid;
  if (!solid && tb->body_type != store::BodyType::Sheet)
    return Fail(fn, PK_ERROR_unsupported_operation, rq.target, "booleans take solid or sheet bodies");
  if (tb->faces.empty()) return Fail(fn, PK_ERROR_wrong_entity, rq.target, "the target has no faces");
  for (Tag t : rq.tools) {
    const store::Body* b = s.Get<store::Body>(t);
    if (b->body_type != tb->body_type)
      return Fail(fn, PK_ERROR_unsupported_operation, t, "the tools must be of the target's body type", 3);
    if (b->faces.empty()) return Fail(fn, PK_ERROR_wrong_entity, t, "a tool has no faces", 3);
  }

  try {
    bridge::ShapeMap map;
    TopTools_ListOfShape tool_shapes;
    std::vector<bridge::ShapeMap> tool_maps;
    Status st;
    // The bodies' shapes, each converted afresh (a boolean may widen the tolerances of the shapes it
    // is given: a second boolean of the same bodies is given new ones).
    const auto convert = [&]() -> PK_ERROR_code_t {
      map = bridge::ShapeMap();
      tool_shapes.Clear();
      tool_maps.clear();
      st = bridge::BodyToShape(s, rq.target, map);
      if (!st.ok()) return Fail(fn, st.code, rq.target, st.message.c_str());
      tool_maps.reserve(rq.tools.size());
      for (Tag t : rq.tools) {
        tool_maps.emplace_back();
        bridge::ShapeMap& tm = tool_maps.back();
        st = bridge::BodyToShape(s, t, tm);
        if (!st.ok()) return Fail(fn, st.code, t, st.message.c_str());
        tool_shapes.Append(tm.shape);
      }
      return PK_ERROR_no_errors;
    };
    if (PK_ERROR_code_t e = convert()) return e;

    // Bodies that lie apart need no boolean: its result is known, and they share nothing.
    const bool apart = BoxesApart(rq.kind, map.shape, tool_shapes);
    // Nor does a subtraction of sheets in one plane that no tool edge enters: it leaves the target as
    // it was or nothing, and no amount need be measured to know it.
    if (!solid && !apart && rq.kind == BooleanKind::Subtract) {
      const PlanarSubtraction planar = PlanarSubtractionWithoutCrossing(map.shape, tool_shapes);
      if (planar != PlanarSubtraction::Undecided) {
        CountPlanarSheetBoolean();
        if (PlanarSheetBooleanVerify()) {
          verified = planar;
        } else {
          return WriteWhole(s, rq, planar == PlanarSubtraction::Empty ? BooleanVerdict::Empty : BooleanVerdict::Unchanged,
                            verdict_out, bodies);
        }
      }
    }

    OperationBudget budget("boolean");
    Handle(BRepTools_History) history;
    TopoDS_Shape result;
    // A union of sheets in one plane over lines and arcs is computed in the plane: no boolean, and
    // nothing redundant left to merge (it is merged as it is made, so only where merging is asked
    // for). Checked against the boolean, the boolean's result is kept.
    // So is a subtraction of such sheets that the test above left open.
    PlanarUnion planar_union;
    bool planar = false;
    const bool unite = rq.kind == BooleanKind::Unite, subtract = rq.kind == BooleanKind::Subtract;
    if (!solid && !apart && (unite ? PlanarSheetUnions() : subtract && PlanarSheetSubtractions()) && rq.merge &&
        SheetsInOnePlane(map.shape, tool_shapes)) {
      planar = unite ? PlanarSheetUnion(map.shape, tool_shapes, budget, planar_union)
                     : PlanarSheetSubtraction(map.shape, tool_shapes, budget, planar_union);
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
    }
    const bool checked = planar && (unite ? PlanarSheetUnionVerify() : PlanarSheetSubtractionVerify());
    if (checked) planar = false;
    // The boolean, kept with its intersection of the arguments until the result is judged, and the
    // tools it was given. It runs as a guarded call (the pave filler asks its budget only between its
    // intersections) on this call's own conversions of the bodies: given up, it keeps them, and the
    // boolean fails without touching them again.
    std::shared_ptr<BRepAlgoAPI_BooleanOperation> op;
    TopTools_ListOfShape occt_tools = tool_shapes;
    // What the boolean was given of the target: the common part with the tools is built of it.
    TopoDS_Shape overlap_argument = map.shape;
    if (apart) {
      result = ResultOfBodiesApart(rq.kind, map.shape, tool_shapes);
    } else if (planar) {
      result = planar_union.shape;
      history = planar_union.history;
    } else {
      // Sheets whose faces all lie on planes are intersected without p-curves of the stage's own.
      bool on_planes = !solid && AllFacesOnPlanes(map.shape);
      for (TopTools_ListOfShape::Iterator it(tool_shapes); it.More() && on_planes; it.Next())
        on_planes = AllFacesOnPlanes(it.Value());
      // A subtraction of sheets takes only the tool's faces that reach the target: the others cut
      // nothing, and only the target's pieces make its result.
      if (!solid && rq.kind == BooleanKind::Subtract) ToolsNearTarget(map.shape, tool_shapes, occt_tools);
      // Sheets in one plane meet in no curve: the boolean does not look for one.
      const bool glue = on_planes && PlanarSheetGlue() && SheetsInOnePlane(map.shape, occt_tools);
      // A union of sheets is given only the target's faces the tools can reach; the others are put
      // back beside its result when it leaves every edge and vertex they share with those as it was
      // (BooleanNearFaces.h), and the whole target is united otherwise.
      NearFacesUnion part;
      const bool parted =
          !solid && unite && !(glue && PlanarSheetGlueVerify()) && PartForUnion(map.shape, occt_tools, part);
      TopoDS_Shape argument = parted ? part.near : map.shape;
      // Solids that face outward are not asked whether they are inside out (SolidOrientation.h).
      const bool outward = solid && EverySolidOutward(map.shape, tool_shapes);
      const auto make = [&](bool glued) {
        std::shared_ptr<BRepAlgoAPI_BooleanOperation> made;
        const auto planar = [&](auto* operation) {
          operation->LeavePlanePCurves(on_planes);
          made.reset(operation);
        };
        switch (rq.kind) {
          case BooleanKind::Unite: planar(new PlanarFuse<BRepAlgoAPI_Fuse>()); break;
          case BooleanKind::Subtract: planar(new PlanarFuse<BRepAlgoAPI_Cut>()); break;
          case BooleanKind::Intersect: planar(new PlanarFuse<BRepAlgoAPI_Common>()); break;
        }
        TopTools_ListOfShape args;
        args.Append(argument);
        made->SetArguments(args);
        made->SetTools(occt_tools);
        made->SetRunParallel(false);
        if (glued) made->SetGlue(BOPAlgo_GlueShift);
        if (outward) made->SetCheckInverted(false);
        return made;
      };
      op = make(glue);
      BuildGuarded(budget, "boolean", op);
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
      if (parted && (!op->IsDone() || op->HasErrors() || !JointsKept(*op, part))) {
        // The faces left out share what the union changed, or the part could not be united: the whole
        // target is, as given to no boolean before.
        op.reset();
        if (PK_ERROR_code_t e = convert()) return e;
        occt_tools = tool_shapes;
        argument = map.shape;
        op = make(glue);
        BuildGuarded(budget, "boolean", op);
        if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
        part = NearFacesUnion();
      }
      const bool near_only = !part.near.IsNull();
      if (!op->IsDone() || op->HasErrors())
        return Fail(fn, PK_ERROR_operation_failed, rq.target, "the boolean could not be computed");
      if (glue && PlanarSheetGlueVerify()) {
        OperationBudget again("boolean without gluing");
        std::shared_ptr<BRepAlgoAPI_BooleanOperation> plain = make(false);
        // Given up, the second run still works on the arguments the first one's result shares.
        if (BuildGuarded(again, "boolean without gluing", plain) != GuardedEnd::kFinished)
          return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
        if (!again.Fired() && plain->IsDone() && !plain->HasErrors())
          if (!CompareGlued(*op, *plain, argument, occt_tools)) op = std::move(plain);
      }
      history = op->History();
      if (near_only) {
        CountNearFaceUnion();
        result = WithKeptFaces(*op, part);
      } else {
        result = op->Shape();
      }
      overlap_argument = argument;
    }
    // Sheet results come as loose faces: joined into shells first, so that the unifier sees which
    // faces meet.
    if (!solid) result = JoinPieces(ResultPieces(result, false));
    if (rq.merge && !planar && FaceCount(result) > 0) {
      if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
      bool cut_off = false;
      result = MergeRedundant(result, history, map.shape, cut_off);
      if (cut_off) return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
    }

    if (checked) CompareArranged(planar_union.shape, result, subtract);
    std::vector<TopoDS_Shape> pieces = ResultPieces(result, solid);
    // The verdict, from the amounts of the bodies and the result and, where they leave it open, of
    // the target's common part with the tools and of the tools' union (each built once, when first
    // asked for). `err` receives how far each amount may lie from OCCT's integration of it.
    BooleanMeasures m;
    double same_tol = 0.0;
    TopoDS_Shape common_part, tools_union;
    bool common_built = false, common_ok = false, union_built = false, union_ok = false, cut_off = false;
    // Where the areas of sheets miss the range by more than their relative tolerance, the sheets'
    // loose edges may account for it: the allowance they give (measured once, when first needed) is
    // the room of the range checks then. A looser room never turns a sound verdict into a wrong one.
    // Solids keep the relative room: their volumes come out of OCCT within it, and a room of their
    // faces' areas times their tolerances could take a small cut that went missing for none.
    double allowance = -1.0;
    const auto verdict = [&](BooleanMeasures& mm) {
      const BooleanVerdict floor = JudgeBoolean(mm);
      if (floor != BooleanVerdict::Wrong || solid) return floor;
      if (allowance < 0.0) allowance = BooleanTolerancesAllowance(map.shape, tool_shapes, result, solid);
      mm.allowance = allowance;
      return JudgeBoolean(mm);
    };
    const auto judge = [&](SharedAmounts& amounts, BooleanMeasures& err) {
      m = BooleanMeasures();
      m.kind = rq.kind;
      err = BooleanMeasures();
      err.overlap = err.tools_union = 0.0;
      double closed = 0.0;
      const auto measure = [&](const TopoDS_Shape& shape, double& uncertainty) {
        const double a = amounts.Of(shape, solid, &closed);
        uncertainty = kPlaneFaceAreaAgreement * closed;
        return a;
      };
      for (TopTools_ListOfShape::Iterator it(tool_shapes); it.More(); it.Next()) {
        double u = 0.0;
        const double a = measure(it.Value(), u);
        m.tools += a;
        m.largest_tool = std::max(m.largest_tool, a);
        err.tools += u;
        err.largest_tool = std::max(err.largest_tool, u);
      }
      m.target = measure(map.shape, err.target);
      m.result_empty = pieces.empty();
      m.result = measure(result, err.result);
      same_tol = 1e-9 * std::max(m.target, 1e-300);
      m.same_as_target = std::abs(m.result - m.target) <= same_tol && FaceCount(result) == FaceCount(map.shape);
      const BooleanVerdict first = verdict(m);
      if (first != BooleanVerdict::NeedOverlap) return first;
      if (rq.kind == BooleanKind::Intersect) {
        m.overlap = m.result;
        err.overlap = err.result;
      } else if (apart) {
        m.overlap = 0.0;
      } else if (planar && subtract) {
        // What a subtraction takes from the target is what the target has beyond the result.
        m.overlap = std::max(0.0, m.target - m.result);
        err.overlap = err.target + err.result;
      } else if (planar) {
        // The union in the plane knows whether the tools lie inside the target.
        if (!planar_union.tools_inside) return BooleanVerdict::Wrong;
        m.overlap = m.tools_union = m.tools;
        return verdict(m);
      } else {
        if (!common_built) {
          common_ok = OverlapShape(overlap_argument, occt_tools, op, common_part, cut_off);
          common_built = true;
        }
        m.overlap = common_ok ? measure(common_part, err.overlap) : -1.0;
      }
      // An overlap given up may still be at work on the arguments: nothing more is built of them.
      if (cut_off) return BooleanVerdict::Wrong;
      // Tools that overlap one another fill less than their amounts' sum: a union inside the target
      // is judged against what the tools fill together.
      if (m.overlap >= 0.0 && rq.kind == BooleanKind::Unite && rq.tools.size() > 1) {
        if (!union_built) {
          union_ok = UnionShape(tool_shapes, tools_union, cut_off);
          union_built = true;
        }
        m.tools_union = union_ok ? measure(tools_union, err.tools_union) : -1.0;
        if (m.tools_union < 0.0) m.overlap = -1.0;
      }
      return m.overlap < 0.0 ? BooleanVerdict::Wrong : verdict(m);
    };
    // The amounts feed only the verdict: faces on planes bounded by lines and circles are measured in
    // closed form. Where the verdict could turn on the last digits in which that differs from OCCT's
    // integration, the amounts are integrated as OCCT does and judged again.
    BooleanMeasures err;
    SharedAmounts amounts(true);
    BooleanVerdict v = judge(amounts, err);
    const bool closed_form = err.target > 0.0 || err.tools > 0.0 || err.result > 0.0 || err.overlap > 0.0 ||
                             err.tools_union > 0.0;
    if (!cut_off && closed_form && !BooleanJudgementFirm(m, err, same_tol)) {
      SharedAmounts integrated;
      v = judge(integrated, err);
    }
    if (cut_off) return Fail(fn, PK_ERROR_operation_failed, rq.target, kBudgetSpentMessage);
    if (v == BooleanVerdict::Wrong || v == BooleanVerdict::NeedOverlap)
      return Fail(fn, PK_ERROR_operation_failed, rq.target, "the boolean gave a result that does not fit its bodies");
    if (v == BooleanVerdict::Changed && rq.check && solid && !SolidsClosed(result))
      return Fail(fn, PK_ERROR_operation_failed, rq.target, "the boolean gave a solid that is not closed");

    // The target stays exactly as it was, the tools used up, or nothing is left.
    if (v == BooleanVerdict::Unchanged || v == BooleanVerdict::Empty) return WriteWhole(s, rq, v, verdict_out, bodies);
    bodies.clear();
    if (rq.allow_disjoint && pieces.size() > 1) pieces = {JoinPieces(pieces)};
    // The piece holding most of the target's faces keeps the target's tag and comes first.
    const size_t keep = PieceOfOriginal(map, history.get(), pieces);
    if (keep != 0) std::rotate(pieces.begin(), pieces.begin() + static_cast<long>(keep), pieces.begin() + static_cast<long>(keep) + 1);
    st = WritePieces(s, rq.target, map, history.get(), pieces, 0, rq.tools, bodies, tool_maps);
    if (!st.ok()) return Fail(fn, st.code == PK_ERROR_no_errors ? PK_ERROR_operation_failed : st.code, rq.target,
                              st.message.c_str());
    *verdict_out = PK_boolean_result_success_c;
    return PK_ERROR_no_errors;
  } catch (const Standard_Failure& f) {
    return Fail(fn, PK_ERROR_operation_failed, rq.target, f.GetMessageString());
  }
}

PK_ERROR_code_t RunBoolean(const char* fn, const BooleanRequest& rq, PK_boolean_result_t* verdict_out,
                           std::vector<Tag>& bodies) {
  PlanarSubtraction verified = PlanarSubtraction::Undecided;
  const PK_ERROR_code_t e = RunBooleanRoads(fn, rq, verdict_out, bodies, verified);
  if (verified != PlanarSubtraction::Undecided) {
    // How many subtractions were checked and how many differed, told once when the process ends.
    static std::atomic<long> checked{0}, differed{0};
    static const bool told = [] {
      return std::atexit([] {
        std::fprintf(stderr, "sheet subtractions in one plane checked against the boolean: %ld, differing: %ld\n",
                     checked.load(), differed.load());
      }) == 0;
    }();
    (void)told;
    ++checked;
    const bool empty = verified == PlanarSubtraction::Empty;
    const PK_boolean_result_t expected = empty ? PK_boolean_result_empty_c : PK_boolean_result_unchanged_c;
    if (e == PK_ERROR_no_errors && *verdict_out == expected) return e;
    ++differed;
    std::fprintf(stderr,
                 "%s: the direct road for sheets in one plane left the target %s, the boolean gave error %d, "
                 "result %d\n",
                 fn, empty ? "empty" : "unchanged", static_cast<int>(e), e ? -1 : static_cast<int>(*verdict_out));
  }
  return e;
}

PK_ERROR_code_t Simple(const char* fn, BooleanKind kind, PK_BODY_t target, int n_tools, const PK_BODY_t tools[],
                       int* n_bodies, PK_BODY_t** bodies) {
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_tools < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no tool bodies", 2);
    if (!tools) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    BooleanRequest rq;
    rq.kind = kind;
    rq.target = target;
    rq.tools.assign(tools, tools + n_tools);
    PK_boolean_result_t verdict = 0;
    std::vector<Tag> out;
    if (PK_ERROR_code_t e = RunBoolean(fn, rq, &verdict, out)) return e;
    HandOut(out, n_bodies, bodies);
    return PK_ERROR_no_errors;
  });
}

// Merges redundant topology of the body: all of it when `around` is null, else only among the given
// faces and their neighbours. The body is written back only when something merged and the merge left
// its amount as it was.
PK_ERROR_code_t DeleteRedundant(const char* fn, Tag body, const std::vector<Tag>* around) {
  store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return Fail(fn, PK_ERROR_wrong_entity, body);
  if (b->faces.empty()) return PK_ERROR_no_errors;  // nothing that can be redundant
  try {
    bridge::ShapeMap map;
    bridge::Status st = bridge::BodyToShape(s, body, map);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
    // Around faces: only the faces and their neighbours take part; every other face stays as it is.
    TopTools_MapOfShape near;
    if (around) {
      TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
      TopExp::MapShapesAndAncestors(map.shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
      for (Tag f : *around) {
        const TopoDS_Shape face = map.ShapeOf(f);
        if (face.IsNull()) return Fail(fn, PK_ERROR_wrong_entity, f, "the face has no shape");
        near.Add(face);
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
          if (const TopTools_ListOfShape* fl = edge_faces.Seek(ex.Current()))
            for (TopTools_ListOfShape::Iterator it(*fl); it.More(); it.Next()) near.Add(it.Value());
      }
    }
    Handle(BRepTools_History) history;
    OperationBudget budget("merging redundant topology");
    const RedundantMerge run = MergeRedundantAround(map.shape, around ? &near : nullptr, history, budget);
    if (run.stopped) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    const TopoDS_Shape& merged = run.shape;
    if (history.IsNull()) return PK_ERROR_no_errors;  // nothing was redundant
    const bool solid = b->body_type == store::BodyType::Solid;
    // Merging must not change what the body is.
    SharedAmounts amounts;
    const double before = amounts.Of(map.shape, solid), after = amounts.Of(merged, solid);
    if (std::abs(before - after) > 1e-6 * std::max(before, 1e-300))
      return Fail(fn, PK_ERROR_operation_failed, body, "merging the redundant topology changed the body");
    bridge::FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = history.get();
    Tag out = 0;
    st = bridge::ShapeToBody(s, merged, o, out);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
    return PK_ERROR_no_errors;
  } catch (const Standard_Failure& f) {
    return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
  }
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

void PK_BODY_boolean_o_init(PK_BODY_boolean_o_t* options) {
  if (!options) return;
  options->o_t_version = 1;
  options->function = PK_boolean_unite_c;
  options->allow_disjoint = PK_LOGICAL_false;
  options->merge_imprinted = PK_LOGICAL_true;
  options->check_result = PK_LOGICAL_true;
}

PK_ERROR_code_t PK_boolean_r_f(PK_boolean_r_t* results) {
  if (!results) return PK_ERROR_no_errors;
  PK_MEMORY_free(results->bodies);
  results->bodies = nullptr;
  results->n_bodies = 0;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_boolean_2(PK_BODY_t target, int n_tools, const PK_BODY_t tools[],
                                  const PK_BODY_boolean_o_t* options, PK_TOPOL_track_r_t* tracking,
                                  PK_boolean_r_t* results) {
  static const char* fn = "PK_BODY_boolean_2";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!results) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 6);
    if (n_tools < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no tool bodies", 2);
    if (!tools) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    PK_BODY_boolean_o_t o;
    PK_BODY_boolean_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 4)) return e;
      o = *options;
    }
    BooleanRequest rq;
    switch (o.function) {
      case PK_boolean_unite_c: rq.kind = BooleanKind::Unite; break;
      case PK_boolean_subtract_c: rq.kind = BooleanKind::Subtract; break;
      case PK_boolean_intersect_c: rq.kind = BooleanKind::Intersect; break;
      default: return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown boolean function", 4);
    }
    rq.target = target;
    rq.tools.assign(tools, tools + n_tools);
    rq.allow_disjoint = o.allow_disjoint != PK_LOGICAL_false;
    rq.merge = o.merge_imprinted != PK_LOGICAL_false;
    rq.check = o.check_result != PK_LOGICAL_false;
    PK_boolean_result_t verdict = 0;
    std::vector<Tag> out;
    if (PK_ERROR_code_t e = RunBoolean(fn, rq, &verdict, out)) return e;
    if (tracking) {
      tracking->n_track_records = 0;
      tracking->track_records = nullptr;
    }
    results->result = verdict;
    HandOut(out, &results->n_bodies, &results->bodies);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_unite_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t tools[], int* n_bodies,
                                     PK_BODY_t** bodies) {
  return Simple("PK_BODY_unite_bodies", BooleanKind::Unite, target, n_tools, tools, n_bodies, bodies);
}

PK_ERROR_code_t PK_BODY_subtract_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t tools[], int* n_bodies,
                                        PK_BODY_t** bodies) {
  return Simple("PK_BODY_subtract_bodies", BooleanKind::Subtract, target, n_tools, tools, n_bodies, bodies);
}

PK_ERROR_code_t PK_BODY_intersect_bodies(PK_BODY_t target, int n_tools, const PK_BODY_t tools[], int* n_bodies,
                                         PK_BODY_t** bodies) {
  return Simple("PK_BODY_intersect_bodies", BooleanKind::Intersect, target, n_tools, tools, n_bodies, bodies);
}

PK_ERROR_code_t PK_TOPOL_delete_redundant(PK_TOPOL_t topol) {
  static const char* fn = "PK_TOPOL_delete_redundant";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    store::Session& s = store::TheSession();
    const PK_CLASS_t cls = s.ClassOfTag(topol);
    if (cls == PK_CLASS_null) return Fail(fn, PK_ERROR_not_an_entity, topol);
    if (cls != PK_CLASS_body && cls != PK_CLASS_face) return Fail(fn, PK_ERROR_wrong_entity, topol);
    const Tag body = cls == PK_CLASS_body ? topol : s.Get<store::Face>(topol)->body;
    std::vector<Tag> faces;
    if (cls == PK_CLASS_face) faces.push_back(topol);
    return DeleteRedundant(fn, body, cls == PK_CLASS_face ? &faces : nullptr);
  });
}

PK_ERROR_code_t PK_FACE_delete_redundant_around(int n_faces, const PK_FACE_t faces[]) {
  static const char* fn = "PK_FACE_delete_redundant_around";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_faces < 0) return Fail(fn, PK_ERROR_bad_value, 0, "a negative number of faces", 1);
    if (n_faces == 0) return PK_ERROR_no_errors;
    if (!faces) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
    store::Session& s = store::TheSession();
    Tag body = 0;
    std::vector<Tag> list;
    for (int i = 0; i < n_faces; ++i) {
      const PK_CLASS_t cls = s.ClassOfTag(faces[i]);
      if (cls == PK_CLASS_null) return Fail(fn, PK_ERROR_not_an_entity, faces[i], nullptr, 2);
      if (cls != PK_CLASS_face) return Fail(fn, PK_ERROR_wrong_entity, faces[i], nullptr, 2);
      const Tag b = s.Get<store::Face>(faces[i])->body;
      if (body != 0 && b != body) return Fail(fn, PK_ERROR_bad_value, faces[i], "the faces lie in more than one body", 2);
      body = b;
      list.push_back(faces[i]);
    }
    return DeleteRedundant(fn, body, &list);
  });
}

}  // extern "C"
