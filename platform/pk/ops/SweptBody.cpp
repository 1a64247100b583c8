// Bodies swept along paths and lofted through profiles (OCCT's pipe and through-sections algorithms),
// made as new bodies.
#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>

#include "pk/api/pk_sweep.h"
#include "pk/ops/Budget.h"
#include "pk/ops/SweepSupport.h"

namespace kivu::pk::ops {

namespace {

// The one chain of edges of a wire body, as an OCCT wire.
PK_ERROR_code_t WireOf(const char* fn, Tag body, int arg, TopoDS_Wire& w) {
  // `arg` is the position of the body among the caller's arguments and is used only in error
  // reports, so one routine can serve both profile and path.
  store::Session& s = store::TheSession();
  PK_ERROR_code_t err = 0;
  const store::Body* b = Lookup<store::Body>(fn, body, &err, arg);
  if (!b) return err;
  if (b->body_type != store::BodyType::Wire || b->edges.empty())
    return Fail(fn, PK_ERROR_wrong_entity, body, "not a wire body", arg);
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return FailWithStatus(fn, st, body);
  BRepBuilderAPI_MakeWire mw;
  // The edges are gathered and added in one call because MakeWire then orders and connects them
  // itself; added one at a time, each edge would have to touch the wire built so far.
  TopTools_ListOfShape edges;
  for (TopExp_Explorer ex(map.shape, TopAbs_EDGE); ex.More(); ex.Next()) edges.Append(ex.Current());
  mw.Add(edges);
  // Edges that fall into separate pieces or branch cannot make a single wire, and the body is
  // refused here.
  if (!mw.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "the edges of the wire do not form one chain", arg);
  w = mw.Wire();
  return PK_ERROR_no_errors;
}

// A new body of the shape in the current partition.
PK_ERROR_code_t NewBody(const char* fn, const TopoDS_Shape& shape, Tag& body) {
  // Turned before the check and the transfer, so the body stored has its solids outward. OCCT can
  // raise a failure in here, which is why both callers make this call inside their try blocks.
  const TopoDS_Shape oriented = OrientSweptSolids(shape);
  if (!SweptShapeIsValid(oriented)) return Fail(fn, PK_ERROR_operation_failed, 0, "the result would not be valid");
  // With no `replace` set, the bridge makes a new body; the profile and path bodies are left
  // alone.
  bridge::FromShapeOptions o;
  const bridge::Status st = bridge::ShapeToBody(store::TheSession(), oriented, o, body);
  if (!st.ok()) return FailWithStatus(fn, st);
  return PK_ERROR_no_errors;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

// Both inputs are turned into OCCT shapes first, the path into a spine wire and the profile into a
// face or wire, then the pipe is run and its shape stored by NewBody. What the section is decides
// the result: a face sweeps to a solid, a wire to a sheet.
PK_ERROR_code_t PK_BODY_make_swept_body(PK_BODY_t profile, PK_BODY_t path, PK_VERTEX_t path_vertex,
                                        const PK_BODY_make_swept_body_o_t* options, PK_BODY_made_r_t* result) {
  static const char* fn = "PK_BODY_make_swept_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!result) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 5);
    PK_BODY_make_swept_body_o_t o;
    // Defaults are filled in first, so a null `options` is a valid call. The version is checked
    // before the caller's structure is copied over them.
    PK_BODY_make_swept_body_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 8, 4)) return e;
      o = *options;
    }
    if (o.fit != PK_sweep_default_c && o.fit != PK_sweep_alternative_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown fit", 4);
    store::Session& s = store::TheSession();
    TopoDS_Wire spine;
    if (PK_ERROR_code_t e = WireOf(fn, path, 2, spine)) return e;
    // 0 means no vertex was given. One that is given must belong to the path body itself, not
    // merely exist in the session.
    if (path_vertex) {
      const store::Vertex* v = s.Get<store::Vertex>(path_vertex);
      if (!v || v->body != path) return Fail(fn, PK_ERROR_wrong_entity, path_vertex, "not a vertex of the path", 3);
    }
    PK_ERROR_code_t err = 0;
    const store::Body* pb = Lookup<store::Body>(fn, profile, &err);
    if (!pb) return err;
    TopoDS_Shape section;
    // Sheets take this branch; every other body type goes through WireOf, which refuses whatever
    // is not a wire.
    if (pb->body_type == store::BodyType::Sheet) {
      bridge::ShapeMap map;
      const bridge::Status st = bridge::BodyToShape(s, profile, map);
      if (!st.ok()) return FailWithStatus(fn, st, profile);
      TopExp_Explorer fx(map.shape, TopAbs_FACE);
      if (!fx.More()) return Fail(fn, PK_ERROR_unsupported_operation, profile, "the sheet has no face");
      section = fx.Current();
      // The explorer is moved on once more only to find out whether a second face exists;
      // `section` already holds the first.
      fx.Next();
      if (fx.More()) return Fail(fn, PK_ERROR_unsupported_operation, profile, "only a sheet of one face is swept");
    } else {
      TopoDS_Wire w;
      if (PK_ERROR_code_t e = WireOf(fn, profile, 1, w)) return e;
      section = w;
      // A closed planar profile is filled so that the sweep encloses a volume: a wire circle gives
      // a solid rod, an open arc gives a sheet.
      if (BRep_Tool::IsClosed(w)) {
        // The true accepts planar wires only. A closed wire that is not planar makes no face,
        // stays a wire and is swept to a sheet instead of failing.
        BRepBuilderAPI_MakeFace mf(w, true);
        if (mf.IsDone()) section = mf.Face();
      }
    }
    Tag body = 0;
    try {
      // The pipe is computed by its constructor, which takes no progress range: the budget refuses a
      // sweep that starts spent and is polled after it.
      OperationBudget budget("pipe sweep");
      if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, profile, kBudgetSpentMessage);
      BRepOffsetAPI_MakePipe pipe(spine, section);
      pipe.Build(budget.Range());
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, profile, kBudgetSpentMessage);
      if (!pipe.IsDone()) return Fail(fn, PK_ERROR_operation_failed, profile, "the sweep cannot be made");
      if (PK_ERROR_code_t e = NewBody(fn, pipe.Shape(), body)) return e;
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, profile, f.GetMessageString());
    }
    // `result` is written only after everything has succeeded, so on an error the caller's
    // structure keeps its former content.
    result->status = PK_local_status_ok_c;
    result->body = body;
    return PK_ERROR_no_errors;
  });
}

// Each profile becomes a wire, the wires are checked to be all open or all closed, and OCCT skins
// them in the order given. The new body is made by NewBody, as for the pipe.
PK_ERROR_code_t PK_BODY_make_lofted_body(int n_profiles, const PK_BODY_t profiles[], const PK_VERTEX_t start_vertices[],
                                         const PK_BODY_make_lofted_body_o_t* options, PK_BODY_made_r_t* result) {
  static const char* fn = "PK_BODY_make_lofted_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    // Tested before the pointers are looked at; a loft needs a section at each end.
    if (n_profiles < 2) return Fail(fn, PK_ERROR_bad_value, 0, "at least two profiles", 1);
    if (!profiles || !result) return Fail(fn, PK_ERROR_null_arg_address);
    PK_BODY_make_lofted_body_o_t o;
    PK_BODY_make_lofted_body_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 15, 4)) return e;
      o = *options;
    }
    if (o.fit != PK_sweep_default_c && o.fit != PK_sweep_alternative_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown fit", 4);
    // Conditions the loft below does not apply are refused outright, so a caller never gets a
    // natural-ended loft in place of the one asked for.
    if (o.periodic != PK_PARAM_periodic_no_c || o.start_condition != PK_spline_start_natural_c ||
        o.end_condition != PK_spline_start_natural_c || o.start_derivs != PK_spline_derivs_none_c ||
        o.end_derivs != PK_spline_derivs_none_c)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "periodic lofts and given end conditions are not offered", 4);
    const store::Session& s = store::TheSession();
    std::vector<TopoDS_Wire> wires;
    int closed = 0;
    for (int i = 0; i < n_profiles; ++i) {
      TopoDS_Wire w;
      if (PK_ERROR_code_t e = WireOf(fn, profiles[i], 2, w)) return e;
      // The array may be null, and so may single entries in it. An entry that is given must be a
      // vertex of the profile at the same index.
      if (start_vertices && start_vertices[i]) {
        const store::Vertex* v = s.Get<store::Vertex>(start_vertices[i]);
        if (!v || v->body != profiles[i]) return Fail(fn, PK_ERROR_wrong_entity, start_vertices[i], "not a vertex of the profile", 3);
      }
      if (BRep_Tool::IsClosed(w)) ++closed;
      wires.push_back(w);
    }
    // With three profiles of which two are closed, the count is 2, neither 0 nor 3, and the loft
    // is refused: an open section cannot bound a solid with closed ones.
    if (closed != 0 && closed != n_profiles)
      return Fail(fn, PK_ERROR_bad_value, 0, "the profiles must be all open or all closed", 2);
    Tag body = 0;
    try {
      // The first argument asks for a solid, which only closed sections can bound; open ones leave
      // the count at 0 and give a sheet. The false asks for a smooth surface through all sections
      // instead of ruled pieces between neighbours.
      BRepOffsetAPI_ThruSections loft(closed == n_profiles, false);
      // The order of adding is the order of skinning, so `profiles` must be listed from one end of
      // the loft to the other.
      for (const TopoDS_Wire& w : wires) loft.AddWire(w);
      OperationBudget budget("loft");
      loft.Build(budget.Range());
      // Checked ahead of IsDone so that a loft stopped by the budget is reported as such and not
      // as one that cannot be made.
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, 0, kBudgetSpentMessage);
      if (!loft.IsDone()) return Fail(fn, PK_ERROR_operation_failed, 0, "the loft cannot be made");
      if (PK_ERROR_code_t e = NewBody(fn, loft.Shape(), body)) return e;
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
    }
    result->status = PK_local_status_ok_c;
    result->body = body;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
