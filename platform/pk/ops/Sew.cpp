// Sewing sheet bodies along edges that lie within a gap of each other (OCCT's sewing). The sewn sheets
// become one body that keeps the first sheet's tag and, through the sewing's history, the tags and
// attributes of its faces, edges and vertices; the faces of the other sheets keep their attributes. A
// closed result is made a solid.
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "pk/ops/Budget.h"
#include "pk/ops/DeleteSupport.h"

// Checks the options and the sheets, turns each sheet into a shape with a map between shapes and
// tags, and runs one sewing over all of them. It then traces the faces of the result back to their
// inputs, puts inputs that share a piece into one group and builds one shape for each group.
// SewPlan carries the maps and the face origins from the sewing to the later stages. The new
// shapes go into the store only after every group has one, so the earlier failures return before
// that write begins.
KIVU_OCCT_HEADERS_BEGIN
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops {

using namespace deleting;

namespace {

// The last argument given to Fail is the position of the offending parameter in
// PK_BODY_sew_bodies, so 4 here means the options.
PK_ERROR_code_t CheckSewOptions(const char* fn, const PK_BODY_sew_bodies_o_t& o) {
  if (PK_ERROR_code_t e = CheckVersion(fn, o.o_t_version, 7, 4)) return e;
  if (o.allow_non_manifold) return Fail(fn, PK_ERROR_unsupported_operation, 0, "non-manifold sewing is not offered", 4);
  // Each selector accepts just the value that the init function sets, while the pass count may be
  // zero or more.
  const bool known = o.sew_kind == PK_sew_first_c && o.gap_kind == PK_sew_second_c && o.n_passes >= 0 &&
                     o.report_kind == PK_sew_third_c && o.orient_kind == PK_sew_fourth_c && o.merge_kind == PK_sew_last_c;
  if (!known) return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 4);
  return PK_ERROR_no_errors;
}

struct SewPlan {
  std::vector<bridge::ShapeMap> maps;    // one per input body
  bridge::ShapeMap combined;             // every input's sub-shapes, for the tags of the result
  // Keys compare by IsSame, which ignores orientation, so a face that the sewing merely reversed
  // is still found.
  TopTools_DataMapOfShapeInteger origin; // sewn face -> index of the body it came from
};

// The body index of every face of a piece of the sewn shape.
std::set<int> Origins(const TopoDS_Shape& piece, const SewPlan& p) {
  // A face without a recorded origin is skipped here, so an empty set means that no face of the
  // piece is known. The caller treats that as a failure.
  std::set<int> out;
  for (TopExp_Explorer ex(piece, TopAbs_FACE); ex.More(); ex.Next())
    if (const int* i = p.origin.Seek(ex.Current())) out.insert(*i);
  return out;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

void PK_BODY_sew_bodies_o_init(PK_BODY_sew_bodies_o_t* o) {
  if (!o) return;
  *o = PK_BODY_sew_bodies_o_t{};
  o->o_t_version = 7;
  o->allow_disjoint = PK_LOGICAL_false;
  o->allow_non_manifold = PK_LOGICAL_false;
  o->check_result = PK_LOGICAL_false;
  o->sew_kind = PK_sew_first_c;
  o->gap_kind = PK_sew_second_c;
  o->n_passes = 1;
  o->reserved = nullptr;
  o->report_kind = PK_sew_third_c;
  o->orient_kind = PK_sew_fourth_c;
  o->merge_kind = PK_sew_last_c;
}

PK_ERROR_code_t PK_BODY_sew_bodies(int n_bodies, const PK_BODY_t bodies[], double gap_width,
                                   const PK_BODY_sew_bodies_o_t* options, int* n_sewn_bodies,
                                   PK_BODY_t** sewn_bodies, int* n_unsewn_bodies, PK_BODY_t** unsewn_bodies) {
  static const char* fn = "PK_BODY_sew_bodies";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_BODY_sew_bodies_o_t o;
    PK_BODY_sew_bodies_o_init(&o);
    if (options) {
      o = *options;
      if (PK_ERROR_code_t e = CheckSewOptions(fn, o)) return e;
    }
    if (n_bodies < 2) return Fail(fn, PK_ERROR_bad_value, 0, "fewer than two bodies to sew", 1);
    if (!bodies) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
    // NaN compares false with everything and would pass the second test alone, so the finite test
    // is needed as well.
    if (!std::isfinite(gap_width) || gap_width <= 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "the gap is not positive", 3);
    store::Session& s = store::TheSession();
    std::set<Tag> seen;
    Tag partition = 0;
    for (int i = 0; i < n_bodies; ++i) {
      PK_ERROR_code_t err = 0;
      const store::Body* b = Lookup<store::Body>(fn, bodies[i], &err, 2);
      if (!b) return err;
      if (b->body_type != store::BodyType::Sheet) return Fail(fn, PK_ERROR_wrong_entity, bodies[i], "not a sheet body", 2);
      // A body listed twice would be sewn to itself, and later be both the kept body and a deleted
      // one.
      if (!seen.insert(bodies[i]).second) return Fail(fn, PK_ERROR_duplicate_tags, bodies[i], nullptr, 2);
      // The first body sets the partition that the others must match; the write at the end runs
      // under a mark on this one partition.
      if (i == 0) partition = s.PartitionOf(bodies[i]);
      if (s.PartitionOf(bodies[i]) != partition) return Fail(fn, PK_ERROR_mixed_partitions, bodies[i], nullptr, 2);
    }

    SewPlan p;
    p.maps.resize(static_cast<size_t>(n_bodies));
    // The gap is the sewing tolerance. This object must outlive the sewing, because the attribute
    // copy at the end still asks it what each face became.
    BRepBuilderAPI_Sewing sew(gap_width);
    for (int i = 0; i < n_bodies; ++i) {
      const bridge::Status st = bridge::BodyToShape(s, bodies[i], p.maps[i]);
      if (!st.ok()) return Fail(fn, st.code, bodies[i], st.message.c_str());
    }
    TopoDS_Shape sewn;
    BRepTools_History history;
    try {
      // The very shapes held in the maps are added, so that the lookups of modified sub-shapes
      // below can find them.
      for (const auto& m : p.maps) sew.Add(m.shape);
      OperationBudget budget("sewing");
      sew.Perform(budget.Range());
      // A spent budget may leave the sewing half done, so this is tested before the result is
      // read.
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, bodies[0], kBudgetSpentMessage);
      sewn = sew.SewedShape();
      for (int i = 0; i < n_bodies; ++i) {
        const bridge::ShapeMap& m = p.maps[i];
        for (TopTools_DataMapOfShapeInteger::Iterator it(m.tags); it.More(); it.Next()) {
          const TopoDS_Shape& sub = it.Key();
          const TopAbs_ShapeEnum t = sub.ShapeType();
          // The history takes no shells or wires, so other kinds of sub-shape are left out of it.
          if (t != TopAbs_FACE && t != TopAbs_EDGE && t != TopAbs_VERTEX) continue;
          p.combined.tags.Bind(sub, it.Value());
          TopoDS_Shape now = sub;
          if (sew.IsModifiedSubShape(sub)) now = sew.ModifiedSubShape(sub);
          // Only a real replacement of the same kind is recorded. An edge that the sewing turned
          // into a wire, for instance, gets no entry.
          if (!now.IsNull() && !now.IsSame(sub) && now.ShapeType() == t) history.AddModified(sub, now);
          // Unmodified faces are bound too, since they can appear in the result as they were.
          if (t == TopAbs_FACE && !now.IsNull()) p.origin.Bind(now, i);
        }
        for (const auto& [tag, sh] : m.shapes) p.combined.shapes.emplace(tag, sh);
        for (const auto& [tag, es] : m.edges) p.combined.edges.emplace(tag, es);
        for (const auto& [key, use] : m.geometry) p.combined.geometry.emplace(key, use);
      }
    } catch (const Standard_Failure& e) {
      return Fail(fn, PK_ERROR_operation_failed, bodies[0], e.GetMessageString());
    }

    // The pieces of the result (shells, or faces left alone) and the bodies each was sewn from; bodies
    // joined through a piece form one sewn body.
    std::vector<TopoDS_Shape> pieces;
    for (TopExp_Explorer ex(sewn, TopAbs_SHELL); ex.More(); ex.Next()) pieces.push_back(ex.Current());
    // The third argument skips faces inside a shell, so no face is collected twice.
    for (TopExp_Explorer ex(sewn, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) pieces.push_back(ex.Current());
    std::vector<int> parent(static_cast<size_t>(n_bodies));
    std::iota(parent.begin(), parent.end(), 0);
    // Finds the root of a body's group, and shortens the path on the way by pointing entries at
    // their grandparents.
    auto find = [&](int a) {
      while (parent[a] != a) a = parent[a] = parent[parent[a]];
      return a;
    };
    std::vector<std::set<int>> origins;
    for (const TopoDS_Shape& piece : pieces) {
      origins.push_back(Origins(piece, p));
      // Every face of the result must come from a sheet: nothing may be lost on the way back.
      if (origins.back().empty())
        return Fail(fn, PK_ERROR_operation_failed, bodies[0], "the sewing made a face of no sheet");
      const std::set<int>& o2 = origins.back();
      // With three bodies and a piece made from 0 and 2, parent[2] becomes 0. Bodies 0 and 2 then
      // form a group and body 1 stays alone.
      for (int i : o2) parent[find(i)] = find(*o2.begin());
    }
    std::map<int, std::vector<int>> groups;  // root -> bodies, in input order
    for (int i = 0; i < n_bodies; ++i) groups[find(i)].push_back(i);
    std::vector<std::vector<int>> sewn_groups;
    TagList unsewn;
    for (int i = 0; i < n_bodies; ++i) {
      const auto& g = groups[find(i)];
      // Reports a group once, at its lowest index. The root cannot serve for this, as it need not
      // be the lowest: pieces {0,3} and then {2,3} give root 2 for the group 0, 2, 3, which is
      // reported at 0.
      if (g.front() != i) continue;
      if (g.size() > 1) sewn_groups.push_back(g);
      else unsewn.push_back(bodies[i]);
    }
    // An empty sewing result also ends here, because without pieces every body stays in a group of
    // its own.
    if (sewn_groups.empty()) return Fail(fn, PK_ERROR_operation_failed, bodies[0], "no two bodies could be sewn");
    // Only groups of two or more count. A sheet that joined nothing does not fail the call, but is
    // handed out as unsewn.
    if (sewn_groups.size() > 1 && !o.allow_disjoint)
      return Fail(fn, PK_ERROR_operation_failed, bodies[0], "the bodies do not sew into one body");

    // The shape of every sewn body: a solid when its pieces make one closed shell.
    std::vector<TopoDS_Shape> results;
    try {
      for (const auto& g : sewn_groups) {
        const std::set<int> members(g.begin(), g.end());
        std::vector<TopoDS_Shape> mine;
        // All origins of a piece were joined into one group above, so testing the first one is
        // enough.
        for (size_t k = 0; k < pieces.size(); ++k)
          if (!origins[k].empty() && members.count(*origins[k].begin())) mine.push_back(pieces[k]);
        TopoDS_Shape shape;
        if (mine.size() == 1 && mine[0].ShapeType() == TopAbs_SHELL && BRep_Tool::IsClosed(mine[0])) {
          BRepBuilderAPI_MakeSolid ms(TopoDS::Shell(mine[0]));
          if (!ms.IsDone()) return Fail(fn, PK_ERROR_operation_failed, bodies[g[0]], "the closed sheets make no solid");
          TopoDS_Solid solid = ms.Solid();
          // The shell may face either way, and this turns the solid so that its material lies
          // inside the shell.
          BRepLib::OrientClosedSolid(solid);
          shape = solid;
        } else if (mine.size() == 1) {
          shape = mine[0];
        } else {
          // A group can own several pieces, for example when one sheet has separate parts, and a
          // compound holds them as one shape.
          TopoDS_Compound c;
          BRep_Builder bb;
          bb.MakeCompound(c);
          for (const TopoDS_Shape& sh : mine) bb.Add(c, sh);
          shape = c;
        }
        if (o.check_result) {
          const ShapeVerdict v = Judge(shape);
          if (v.cut_off) return Fail(fn, PK_ERROR_operation_failed, bodies[g[0]], kBudgetSpentMessage);
          if (!v.valid) return Fail(fn, PK_ERROR_operation_failed, bodies[g[0]], "the sewn body would not be valid");
        }
        results.push_back(shape);
      }
    } catch (const Standard_Failure& e) {
      return Fail(fn, PK_ERROR_operation_failed, bodies[0], e.GetMessageString());
    }

    // Into the store, all or nothing.
    TagList sewn_tags;
    const PK_ERROR_code_t written = UnderMark(s, partition, [&]() -> PK_ERROR_code_t {
      for (size_t k = 0; k < sewn_groups.size(); ++k) {
        const std::vector<int>& g = sewn_groups[k];
        const Tag target = bodies[g[0]];
        bridge::FromShapeOptions fo;
        // The group's first body in input order is the one replaced, so its tag is the one that
        // survives.
        fo.replace = target;
        fo.old_map = &p.combined;
        fo.history = &history;
        bridge::ShapeMap made;
        Tag out = 0;
        const bridge::Status st = bridge::ShapeToBody(s, results[k], fo, out, &made);
        if (!st.ok()) return Fail(fn, st.code, target, st.message.c_str());
        // Starts at 1 because body 0 of the group is the target, which must not be deleted.
        for (size_t j = 1; j < g.size(); ++j) {
          const bridge::ShapeMap& m = p.maps[g[j]];
          for (const auto& [tag, sh] : m.shapes) {
            if (!s.Get<store::Face>(tag)) continue;
            TopoDS_Shape now = sh;
            if (sew.IsModifiedSubShape(sh)) now = sew.ModifiedSubShape(sh);
            // A face with no tag in the new body is passed over, and its attributes are not
            // carried on.
            const Tag t = made.TagOf(now);
            if (t && s.Get<store::Face>(t)) CopyAttributes(s, tag, t);
          }
          // The delete comes after the copy, which still reads the attributes from this body's
          // faces.
          store::DeletePart(s, bodies[g[j]]);
        }
        sewn_tags.push_back(target);
      }
      return PK_ERROR_no_errors;
    });
    if (written) return written;
    // The outputs are filled only once the write has succeeded, so an error returns before either
    // list is handed out.
    HandOut(sewn_tags, n_sewn_bodies, sewn_bodies);
    HandOut(unsewn, n_unsewn_bodies, unsewn_bodies);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
