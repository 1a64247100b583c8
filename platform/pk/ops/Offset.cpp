// Thickening of sheets and offsets of bodies (OCCT's offset algorithm, rebuilt into the body with its
// history).
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopTools_ListOfShape.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

#include "pk/api/pk_sweep.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/GeomClass.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Budget.h"
#include "pk/ops/SweepSupport.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

// Offsets the shape of the body by `offset` (thickening a sheet into a solid when asked) and rebuilds the
// body. `made` receives the faces of the result that are new. Reports errors through Fail.
PK_ERROR_code_t OffsetBody(const char* fn, Tag body, double offset, double tol, bool thicken, TagList* made) {
  // Nothing in the store changes until RebuildSweptBody: the offset is made and checked on the
  // OCCT shape alone, so each failure before that call leaves the body as it was.
  store::Session& s = store::TheSession();
  bridge::ShapeMap map;
  bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return FailWithStatus(fn, st, body);
  // Read before the rebuild, this is the mark that later tells new faces from kept ones, so no
  // entity may be made between here and the rebuild that should not count as new.
  const Tag first_new = s.PeekNextTag();
  bridge::ShapeMap result_map;
  try {
    BRepOffset_MakeOffset off;
    // The tolerance is raised to at least 1e-7, so a caller's 1e-9 becomes 1e-7. GeomAbs_Arc fills
    // the gaps that open at convex edges with rounds, and the last argument closes the sheet and
    // its offset into a solid.
    off.Initialize(map.shape, offset, std::max(tol, 1e-7), BRepOffset_Skin, false, false, GeomAbs_Arc, thicken);
    OperationBudget budget("offset");
    off.MakeOffsetShape(budget.Range());
    // Asked before IsDone, because an offset stopped by the budget is not done either and would be
    // reported as one that cannot be made.
    if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!off.IsDone() || off.Shape().IsNull())
      return Fail(fn, PK_ERROR_operation_failed, body, "the offset cannot be made");
    const TopoDS_Shape result = thicken ? OrientSweptSolids(off.Shape()) : off.Shape();
    if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!SweptShapeIsValid(result)) return Fail(fn, PK_ERROR_operation_failed, body, "the offset body would not be valid");
    if (thicken && !TopExp_Explorer(result, TopAbs_SOLID).More())
      return Fail(fn, PK_ERROR_operation_failed, body, "the thickening gives no solid");
    // The rebuild reads the history from `off`, which is why it stands inside the block where
    // `off` still lives. Its status is looked at after the try.
    st = RebuildSweptBody(s, body, map, off, result, &result_map);
  } catch (const Standard_Failure& f) {
    return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
  }
  if (!st.ok()) return FailWithStatus(fn, st, body);
  // Kept faces hold their old tags and new ones get tags from `first_new` on. With `first_new`
  // 120, a body with faces 45, 120 and 121 gives 120 and 121.
  if (made)
    for (Tag f : s.Get<store::Body>(body)->faces)
      if (f >= first_new) made->push_back(f);
  return PK_ERROR_no_errors;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

// Turns the sheet itself into the solid, under the same tag. `front` is laid on along a positive
// offset and `back` along a negative one; either may be 0, and then a single thickening does the
// work.
PK_ERROR_code_t PK_BODY_thicken_3(PK_BODY_t sheet, double front, double back, double tolerance,
                                  const PK_BODY_thicken_o_t* options, PK_BODY_thicken_r_t* result) {
  static const char* fn = "PK_BODY_thicken_3";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!result) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 6);
    if (options)
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 10, 5)) return e;
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, sheet, &err);
    if (!b) return err;
    if (b->body_type != store::BodyType::Sheet) return Fail(fn, PK_ERROR_unsupported_operation, sheet, "only sheets are thickened");
    // A negative thickness is refused rather than taken as the other side, and the sum must exceed
    // the session's precision, since a thinner solid would have its two sides coincide.
    if (!std::isfinite(front) || !std::isfinite(back) || front < 0.0 || back < 0.0 || front + back <= ops::Precision())
      return Fail(fn, PK_ERROR_bad_value, sheet, "the thicknesses must be positive or 0, not both 0", 2);
    if (!std::isfinite(tolerance) || tolerance <= 0.0) return Fail(fn, PK_ERROR_bad_value, sheet, "the tolerance is not positive", 4);
    TagList made;
    if (front > 0.0 && back > 0.0) {
      // Both sides: move the faces to the front first, then thicken all the way back. The body is put
      // back as it was when the second step fails.
      store::Session& s = store::TheSession();
      // With front 2 and back 3 the sheet first moves to +2 and is then thickened by -5, so the
      // solid spans from +2 to -3 about the old sheet. An error returned from the lambda is what
      // undoes the first step.
      const PK_ERROR_code_t e = UnderMark(s, s.PartitionOf(sheet), [&]() -> PK_ERROR_code_t {
        PK_ERROR_code_t step = OffsetBody(fn, sheet, front, tolerance, false, nullptr);
        if (!step) step = OffsetBody(fn, sheet, -(front + back), tolerance, true, &made);
        return step;
      });
      if (e) return e;
      // After two steps the new-face test of the second would miss faces made by the first, so all
      // faces of the solid are handed out. The one-sided way hands out only the faces its single
      // step made.
      made = s.Get<store::Body>(sheet)->faces;
    } else if (PK_ERROR_code_t e = OffsetBody(fn, sheet, front > 0.0 ? front : -back, tolerance, true, &made)) {
      return e;
    }
    result->status = PK_local_status_ok_c;
    HandOut(made, &result->n_faces, &result->faces);
    return PK_ERROR_no_errors;
  });
}

// Grows a B-surface by replacing its geometry under the same tag. Surfaces of other kinds, and the
// default extension, succeed without a change, but only after the options have been checked.
PK_ERROR_code_t PK_SURF_extend(PK_SURF_t surf, const PK_SURF_extend_o_t* options, PK_local_status_t* status) {
  static const char* fn = "PK_SURF_extend";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    auto sp = SurfaceArg(fn, surf, &err);
    if (!sp) return err;
    PK_SURF_extend_o_t o;
    PK_SURF_extend_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 3, 2)) return e;
      o = *options;
    }
    // One length for each of the surface's four sides, in the order of the options' distances. A
    // side left at 0 does not grow.
    double length[4] = {0, 0, 0, 0};
    if (o.extension_kind == PK_extend_kind_distance_c) {
      for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(o.extension_distance[k]) || o.extension_distance[k] < 0.0)
          return Fail(fn, PK_ERROR_bad_option_data, surf, "an extension distance is negative", 2);
        length[k] = o.extension_distance[k];
      }
    } else if (o.extension_kind == PK_extend_kind_box_c) {
      const double* c = o.extension_box.coord;
      for (int k = 0; k < 6; ++k)
        if (!std::isfinite(c[k])) return Fail(fn, PK_ERROR_bad_option_data, surf, "the extension box is not finite", 2);
      // The box holds its three least coordinates first, then its three greatest. A box that is
      // flat in a direction passes; only one turned round is empty.
      if (c[3] < c[0] || c[4] < c[1] || c[5] < c[2]) return Fail(fn, PK_ERROR_bad_option_data, surf, "the extension box is empty", 2);
    } else if (o.extension_kind != PK_extend_kind_default_c) {
      return Fail(fn, PK_ERROR_bad_option_data, surf, "unknown extension kind", 2);
    }
    if (status) *status = PK_local_status_ok_c;
    if (sp->Kind() != geom::SurfaceKind::BSurface || o.extension_kind == PK_extend_kind_default_c) return PK_ERROR_no_errors;
    store::Session& s = store::TheSession();
    const store::SurfaceEnt* rec = s.Get<store::SurfaceEnt>(surf);
    // New geometry would change the surface under a face that was trimmed on the old one, so a
    // surface in use is refused. One that a body owns without any face lying on it may still grow.
    if (rec->owner) {
      const store::Body* b = s.Get<store::Body>(rec->owner);
      for (Tag f : b ? b->faces : TagList{})
        if (s.Get<store::Face>(f)->surface == surf) return Fail(fn, PK_ERROR_in_use, surf, "a face uses the surface");
    }
    const auto& bsurf = static_cast<const geom::BSurface&>(*sp);
    if (o.extension_kind == PK_extend_kind_box_c) {
      // Far enough on every side to cover the box: the diagonal of the box round both.
      const double* c = o.extension_box.coord;
      // The poles stand in for the surface, which lies within their hull when the weights are
      // positive, so no points on it need be computed.
      double lo[3] = {c[0], c[1], c[2]}, hi[3] = {c[3], c[4], c[5]};
      for (int i = 0; i < bsurf.Nurbs().n_u_vertices; ++i)
        for (int j = 0; j < bsurf.Nurbs().n_v_vertices; ++j) {
          const Vec3 p = bsurf.Pole(i, j);
          const double xyz[3] = {p.x, p.y, p.z};
          for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], xyz[k]), hi[k] = std::max(hi[k], xyz[k]);
        }
      // No two points of the joint box are further apart than its diagonal. Poles from 0 to 1 in x
      // and y at z = 0, with an extension box reaching (4, 3, 0), give 5, and all four sides grow
      // by 5.
      const double diag = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                    (hi[2] - lo[2]) * (hi[2] - lo[2]));
      for (double& l : length) l = diag;
    }
    std::string why;
    const std::shared_ptr<const geom::Surface> grown = ExtendedBSurface(bsurf, length, &why);
    if (!grown) return Fail(fn, PK_ERROR_operation_failed, surf, why.c_str());
    // The geometry is replaced whole, not edited, and only once the grown surface exists, so a
    // failure above leaves the old one in place.
    s.Mut<store::SurfaceEnt>(surf)->geom = grown;
    return PK_ERROR_no_errors;
  });
}

// Lengthens a B-curve at either end by a straight piece along its end tangent. The work is done on
// copies of the knots and poles, and the entity gets the new curve only when it is finished and
// valid.
PK_ERROR_code_t PK_BCURVE_extend(PK_BCURVE_t bcurve, const PK_BCURVE_extend_o_t* options, int* status) {
  static const char* fn = "PK_BCURVE_extend";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (PK_ERROR_code_t e = CheckEntity(fn, bcurve, PK_CLASS_bcurve, nullptr, 1)) return e;
    PK_BCURVE_extend_o_t o;
    PK_BCURVE_extend_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 2, 2)) return e;
      o = *options;
    }
    const PK_BCURVE_extend_end_t* ends[2] = {&o.start, &o.end};
    // Both ends are checked before either is extended. The length must be finite and not negative
    // even at an end whose token asks for no extension.
    for (const PK_BCURVE_extend_end_t* e : ends) {
      if ((e->extension != PK_bcurve_extend_end_c && e->extension != PK_bcurve_extend_end_start_c) ||
          (e->shape != PK_bcurve_extend_shape_c && e->shape != PK_bcurve_extend_shape_start_c))
        return Fail(fn, PK_ERROR_bad_option_data, bcurve, "unknown extension token", 2);
      if (!std::isfinite(e->value) || e->value < 0.0)
        return Fail(fn, PK_ERROR_bad_option_data, bcurve, "an extension length is negative", 2);
    }
    if (o.continuity != PK_bcurve_extend_default_c && o.continuity != PK_bcurve_extend_alt_c)
      return Fail(fn, PK_ERROR_bad_option_data, bcurve, "unknown extension token", 2);
    store::Session& s = store::TheSession();
    const store::CurveEnt* rec = s.Get<store::CurveEnt>(bcurve);
    if (rec->owner) {
      const store::Body* b = s.Get<store::Body>(rec->owner);
      for (Tag e : b ? b->edges : TagList{})
        if (s.Get<store::Edge>(e)->curve == bcurve) return Fail(fn, PK_ERROR_in_use, bcurve, "an edge uses the curve");
      // A curve can also belong to a fin, a use of an edge by a face, without being any edge's
      // curve, so the fins need a search of their own.
      for (Tag e : b ? b->edges : TagList{})
        for (Tag fin : store::EdgeFins(s, e))
          if (s.Get<store::Fin>(fin)->curve == bcurve) return Fail(fn, PK_ERROR_in_use, bcurve, "a fin uses the curve");
    }
    const auto* bc = dynamic_cast<const geom::BCurve*>(rec->geom.get());
    if (!bc || !bc->IsValid()) return Fail(fn, PK_ERROR_bad_value, bcurve, "the B-curve is not sound");
    const geom::NurbsCurveData& in = bc->Nurbs();
    if (in.periodic || in.closed || bc->Dimension() != 3)
      return Fail(fn, PK_ERROR_unsupported_operation, bcurve, "a closed or periodic B-curve has no ends to extend");
    const int p = in.degree, dim = in.vertex_dim;
    // The arrays are cut to the counts the curve states, since the code below takes the last
    // element of each as the curve's end.
    std::vector<double> knots(in.knots.begin(), in.knots.begin() + in.n_knots);
    std::vector<int> mults(in.knot_mult.begin(), in.knot_mult.begin() + in.n_knots);
    std::vector<double> verts(in.vertices.begin(), in.vertices.begin() + static_cast<long>(in.n_vertices) * dim);
    bool changed = false;
    // The start is done first. It puts a knot and poles in front, so the end's indices and the
    // size of the arrays are taken afresh in the second turn.
    for (int k = 0; k < 2; ++k) {
      const double length = ends[k]->value;
      if (ends[k]->extension != PK_bcurve_extend_end_start_c || length <= ops::Precision()) continue;
      const bool at_end = k == 1;
      const size_t last = knots.size() - 1;
      // Only with multiplicity p + 1 does the curve end exactly in its end pole, which the new
      // span takes over as its own first pole.
      if (mults[at_end ? last : 0] != p + 1)
        return Fail(fn, PK_ERROR_unsupported_operation, bcurve, "the knots do not clamp the end");
      // The end point and the speed there, on the curve as extended so far.
      const double t = at_end ? knots[last] : knots[0];
      geom::NurbsCurveData cur = in;
      cur.n_knots = static_cast<int>(knots.size());
      cur.knots = knots;
      cur.knot_mult = mults;
      cur.n_vertices = static_cast<int>(verts.size() / static_cast<size_t>(dim));
      cur.vertices = verts;
      const geom::BCurve now(cur);
      geom::Vec3 d[2];
      if (!now.IsValid() || !now.Eval(t, 1, d) || geom::Norm(d[1]) < 1e-12)
        return Fail(fn, PK_ERROR_unsupported_operation, bcurve, "the curve has no tangent at the end");
      // Keeping the end speed makes the first derivative run on unbroken into the straight piece.
      // With speed 2 and length 6 the new span is 3 wide in the parameter.
      const double dt = length / geom::Norm(d[1]);
      // The weight is the last number of a pole, so the end pole's is the last number of the array
      // and the first pole's is at dim - 1.
      const double w = in.rational ? verts[at_end ? verts.size() - 1 : static_cast<size_t>(dim - 1)] : 1.0;
      // The straight piece as a Bezier span of the curve's degree: poles evenly along the tangent, all of
      // the end pole's weight (a rational span of equal weights is the polynomial one), joined to the
      // curve by a knot of multiplicity p, which keeps the old span exactly.
      std::vector<double> extra;
      // Counts from 1 because pole 0 of the span is the curve's own end pole. For a cubic with
      // speed 2 and length 6 the steps are 1, 2 and 3, which puts the poles 2, 4 and 6 from the
      // end.
      for (int i = 1; i <= p; ++i) {
        const double step = (at_end ? 1.0 : -1.0) * dt * i / p;
        const geom::Vec3 q = d[0] + d[1] * step;
        // Coordinates are stored multiplied by the weight. A polynomial curve has dim 3, so the
        // insert leaves the fourth number out.
        const double pole[4] = {q.x * w, q.y * w, q.z * w, w};
        extra.insert(extra.end(), pole, pole + dim);
      }
      if (at_end) {
        verts.insert(verts.end(), extra.begin(), extra.end());
        // Knots and poles must stay in balance. A cubic with knots 0, 1 of multiplicities 4, 4 and
        // 4 poles becomes 0, 1, 4 with 4, 3, 4 for a span of 3: 11 knots in all, for 7 poles of
        // degree 3.
        mults[last] = p;
        knots.push_back(t + dt);
        mults.push_back(p + 1);
      } else {
        std::vector<double> front;
        // `extra` runs outwards from the curve, but the array must begin with the furthest pole,
        // so whole poles are taken in reverse while the numbers within each keep their order.
        for (int i = p; i >= 1; --i) front.insert(front.end(), extra.begin() + (i - 1) * dim, extra.begin() + i * dim);
        verts.insert(verts.begin(), front.begin(), front.end());
        mults[0] = p;
        // The old knots keep their values, so parameters on the old part still give the same
        // points; the range only begins earlier, at -3 instead of 0 for a span of 3.
        knots.insert(knots.begin(), t - dt);
        mults.insert(mults.begin(), p + 1);
      }
      changed = true;
    }
    if (changed) {
      geom::NurbsCurveData out = in;
      out.n_knots = static_cast<int>(knots.size());
      out.knots = knots;
      out.knot_mult = mults;
      out.n_vertices = static_cast<int>(verts.size() / static_cast<size_t>(dim));
      out.vertices = verts;
      out.knot_type = 1;  // unset, as for other B-curves the layer makes
      // The straight ends make the curve no arc or conic any more; a polyline stays one.
      if (!(out.curve_form == 3 && p == 1)) out.curve_form = 1;
      auto made = std::make_shared<geom::BCurve>(out, std::nullopt, bc->Sense());
      if (!made->IsValid()) return Fail(fn, PK_ERROR_operation_failed, bcurve, "the extended curve is not sound");
      s.Mut<store::CurveEnt>(bcurve)->geom = made;
    }
    if (status) *status = PK_bcurve_extend_status_c;
    return PK_ERROR_no_errors;
  });
}

// Makes a new body from the wire's offset and leaves the wire as it is. The sign of `distance`
// chooses the side, seen along the reference edge with `normal` up, and a probe point finds which
// of OCCT's two directions that is.
PK_ERROR_code_t PK_BODY_offset_planar_wire(PK_BODY_t wire, double distance, PK_VECTOR1_t normal, PK_EDGE_t ref_edge,
                                           const PK_BODY_offset_planar_wire_o_t* options,
                                           PK_TOPOL_track_r_t* tracking, int* n_bodies, PK_BODY_t** bodies) {
  static const char* fn = "PK_BODY_offset_planar_wire";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!n_bodies || !bodies) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 7);
    if (options)
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 2, 5)) return e;
    store::Session& s = store::TheSession();
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, wire, &err);
    if (!b) return err;
    if (b->body_type != store::BodyType::Wire || b->edges.empty())
      return Fail(fn, PK_ERROR_wrong_entity, wire, "not a wire body");
    const geom::Vec3 n0 = ToVec(normal);
    if (!std::isfinite(distance) || std::fabs(distance) <= ops::Precision() || !IsFinite(n0) || geom::Norm(n0) < 1e-12)
      return Fail(fn, PK_ERROR_bad_value, wire, "the distance or the normal is zero", 2);
    const geom::Vec3 nz = geom::Normalized(n0);
    const Tag ref = ref_edge ? ref_edge : b->edges[0];
    const store::Edge* re = s.Get<store::Edge>(ref);
    if (!re || re->body != wire) return Fail(fn, PK_ERROR_wrong_entity, ref_edge, "the reference is no edge of the wire", 4);
    bridge::ShapeMap map;
    bridge::Status st = bridge::BodyToShape(s, wire, map);
    if (!st.ok()) return FailWithStatus(fn, st, wire);
    TopoDS_Shape result;
    // The planar offset takes no progress range: the budget is polled before each attempt.
    OperationBudget budget("wire offset");
    try {
      // One chain of edges: the wire the body's edges make.
      BRepBuilderAPI_MakeWire mw;
      TopTools_ListOfShape edges;
      for (TopExp_Explorer ex(map.shape, TopAbs_EDGE); ex.More(); ex.Next()) edges.Append(ex.Current());
      // Given as a list, the edges may come in any order; MakeWire sorts them into a chain as long
      // as they connect, and is not done when some cannot be joined.
      mw.Add(edges);
      if (!mw.IsDone()) return Fail(fn, PK_ERROR_operation_failed, wire, "the edges of the wire do not form one chain");
      const TopoDS_Wire w = mw.Wire();
      // The side the distance points to: normal x the reference edge's direction at its middle.
      auto oe = map.edges.find(ref);
      if (oe == map.edges.end() || oe->second.empty()) return Fail(fn, PK_ERROR_operation_failed, ref, "no shape for the edge");
      BRepAdaptor_Curve rc(oe->second.front());
      const double tm = 0.5 * (rc.FirstParameter() + rc.LastParameter());
      gp_Pnt mid;
      gp_Vec tan;
      rc.D1(tm, mid, tan);
      // The adaptor follows the curve and takes no notice of the edge's orientation, so a reversed
      // edge needs its tangent turned to give the direction in which the edge runs.
      if (oe->second.front().Orientation() == TopAbs_REVERSED) tan.Reverse();
      // With the normal along +z and the edge running along +x this is +y, so a distance of 2 asks
      // for the side at y = +2 and -2 for the side at y = -2.
      const gp_Vec left = gp_Vec(nz.x, nz.y, nz.z).Crossed(tan);
      const gp_Pln plane(mid, gp_Dir(nz.x, nz.y, nz.z));
      const bool closed = BRep_Tool::IsClosed(w);
      auto offset = [&](double d) -> TopoDS_Shape {
        if (budget.Expired()) return TopoDS_Shape();
        BRepOffsetAPI_MakeOffset mo;
        // A closed wire is offset as the boundary of a planar face, where a positive value goes
        // outwards whichever way the edges run. An open one is given as a wire, with the flag that
        // keeps the result open. A null shape stands for any attempt that gives nothing.
        if (closed) {
          BRepBuilderAPI_MakeFace mf(plane, w, true);
          if (!mf.IsDone()) return TopoDS_Shape();
          mo.Init(mf.Face(), GeomAbs_Arc);
        } else {
          mo.Init(GeomAbs_Arc, true);
          mo.AddWire(w);
        }
        mo.Perform(d);
        return mo.IsDone() ? mo.Shape() : TopoDS_Shape();
      };
      // Try one sign and keep it when the offset lies on the asked side of the reference edge.
      for (double sign : {1.0, -1.0}) {
        TopoDS_Shape r = offset(sign * distance);
        if (r.IsNull()) continue;
        // The probe does not depend on `sign`: it is where the middle of the reference edge must
        // land, and both attempts are measured against the same point.
        const gp_Pnt probe = mid.Translated(left.Normalized() * distance);
        OperationBudget dist_budget("wire offset side");
        BRepExtrema_DistShapeShape dist(r, BRepBuilderAPI_MakeVertex(probe).Vertex(), Extrema_ExtFlag_MINMAX,
                                        Extrema_ExtAlgo_Grad, dist_budget.Range());
        if (dist_budget.Fired()) break;
        // The allowance grows with the distance: 1.01e-5 for a distance of 10, and 1.1e-6 for
        // anything up to 1.
        if (dist.IsDone() && dist.Value() <= 1e-6 * std::max(1.0, std::fabs(distance)) + 1e-7) {
          result = r;
          break;
        }
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, wire, f.GetMessageString());
    }
    // A spent budget also leaves the result null, so it is asked about first to give the caller
    // the real cause.
    if (result.IsNull() && budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, wire, kBudgetSpentMessage);
    if (result.IsNull()) return Fail(fn, PK_ERROR_operation_failed, wire, "the wire cannot be offset");
    bridge::FromShapeOptions o;
    // The new body goes into the wire's own partition.
    o.partition = s.PartitionOf(wire);
    Tag made = 0;
    st = bridge::ShapeToBody(s, result, o, made);
    if (!st.ok()) return FailWithStatus(fn, st, wire);
    if (tracking) {
      // The tracking structure is set to empty, so the caller reads no records rather than
      // whatever it held before.
      tracking->n_track_records = 0;
      tracking->track_records = nullptr;
    }
    HandOut(std::vector<Tag>{made}, n_bodies, bodies);
    return PK_ERROR_no_errors;
  });
}

// Offsets a whole body in place, with each argument passed by address. Errors from the argument
// checks are returned as bare codes, and the outcome reaches the caller through `ifail`.
void OFFABY(const int* body, const double* distance, const int* faces, const int* offsets, const int* keep,
            const int* report, const double* tolerance, const int* check, const int* spare, int* state, int* ifail) {
  static const char* fn = "OFFABY";
  const PK_ERROR_code_t code = Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!body || !distance || !tolerance) return PK_ERROR_null_arg_address;
    // These arguments may be null or point to 0; any other value asks for something this call does
    // not do and is refused before the body is touched.
    for (const int* z : {faces, offsets, keep, report, check, spare})
      if (z && *z != 0) return PK_ERROR_unsupported_operation;
    const store::Body* b = store::TheSession().Get<store::Body>(*body);
    // A tag that names nothing and a tag of some other kind of entity get different codes.
    if (!b) return store::TheSession().ClassOfTag(*body) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity;
    if (!std::isfinite(*distance) || std::fabs(*distance) <= ops::Precision()) return PK_ERROR_bad_value;
    // The distance may be negative, which offsets to the other side. Without thickening, a sheet
    // stays a sheet.
    if (PK_ERROR_code_t e = OffsetBody(fn, *body, *distance, *tolerance, false, nullptr)) return e;
    if (state) *state = KI_offset_state_ok_c;
    return PK_ERROR_no_errors;
  });
  // Written on success and failure alike, whereas `state` is set only when the offset succeeded,
  // so the caller must read `ifail` first.
  if (ifail) *ifail = code;
}

}  // extern "C"
