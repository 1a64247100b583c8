// Curves and surfaces made from other geometry: interpolating splines, B-curve approximations,
// isoparametric curves and lofted B-surfaces. Results are new orphan geometry in the current partition.
#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Iso.h"
#include "pk/ops/Budget.h"
#include "pk/ops/OpsCommon.h"

namespace kivu::pk::ops {

using namespace geom;

namespace {

// The record of an OCCT B-spline curve and the record parameter for each OCCT parameter.
bool BCurveRecord(const opencascade::handle<Geom_BSplineCurve>& b, bridge::RecordGeom& rg) {
  // BCurveRecord succeeds only for a record of kind BCurve; the periodic branch of
  // PK_BCURVE_create_spline relies on that when it casts the record to BCurve without a check of
  // its own.
  if (b.IsNull()) return false;
  const opencascade::handle<Geom_Curve> c(b.get());
  return bridge::CurveFromOcct(c, rg) && rg.curve && rg.curve->Kind() == CurveKind::BCurve;
}

// The largest distance between the record over [t0, t1] and the B-curve over the same stretch, the two
// sampled at matching fractions of their intervals.
double Deviation(const Curve& c, double t0, double t1, const Curve& b) {
  const ParamInfo pb = b.Param();
  double worst = 0.0;
  const int n = 64;
  // The 65 samples include both ends of the interval. With t0 = 0 and t1 = 2, sample 16 has f =
  // 0.25 and is taken at 0.5 on the curve.
  for (int i = 0; i <= n; ++i) {
    const double f = static_cast<double>(i) / n;
    Vec3 p, q;
    if (!c.Eval(t0 + (t1 - t0) * f, 0, &p)) continue;
    double s = 0.0;
    // The parameter b itself gives for the point is tried first, so a B-curve that runs at another
    // speed along the same path is not charged for it. The matching fraction of b's range is the
    // fallback when that gives no point.
    if (!b.Parameterise(p, s) || !b.Eval(s, 0, &q)) {
      if (!b.Eval(pb.range.low + pb.range.Length() * f, 0, &q)) continue;
    }
    worst = std::max(worst, Distance(p, q));
  }
  return worst;
}

// Shared body of the four isoparametric entry points. `dir` is 0 where they fix u and 1 where they
// fix v, and `value` is the fixed parameter. `*curve` is written only once the curve is made, so a
// failing call leaves it as it was. The new curve is tied to `surf` only when MakeIsoCurve reports
// it as lying on the surface.
PK_ERROR_code_t IsoCall(const char* fn, PK_SURF_t surf, int dir, double value, bool bsurf_only, PK_CURVE_t* curve) {
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  if (!curve) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
  PK_ERROR_code_t err = 0;
  auto s = SurfaceArg(fn, surf, &err);
  if (!s) return err;
  // Checked before any geometry is made, so the B-surface entry points refuse other surfaces with
  // an error of their own, while the general ones take whatever kind MakeIsoCurve can handle.
  if (bsurf_only && s->Kind() != SurfaceKind::BSurface) return Fail(fn, PK_ERROR_wrong_entity, surf, "not a B-surface");
  IsoCurve iso;
  switch (MakeIsoCurve(s, dir, value, iso)) {
    case IsoStatus::Ok: break;
    case IsoStatus::Degenerate: return Fail(fn, PK_ERROR_degenerate, surf, "the isoparametric curve collapses to a point", 2);
    case IsoStatus::BadParameter: return Fail(fn, PK_ERROR_bad_parameter, surf, "the parameter lies outside the surface", 2);
    case IsoStatus::Failed: return Fail(fn, PK_ERROR_operation_failed, surf, "the isoparametric curve cannot be made");
  }
  *curve = NewOrphanCurve(iso.curve, iso.on_surface ? TagList{surf} : TagList{});
  return PK_ERROR_no_errors;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;
using kivu::pk::geom::Vec3;

extern "C" {

PK_ERROR_code_t PK_SURF_make_curve_u_isoparam(PK_SURF_t surf, double u, PK_CURVE_t* curve) {
  static const char* fn = "PK_SURF_make_curve_u_isoparam";
  return Guard(fn, [&] { return IsoCall(fn, surf, 0, u, false, curve); });
}

PK_ERROR_code_t PK_SURF_make_curve_v_isoparam(PK_SURF_t surf, double v, PK_CURVE_t* curve) {
  static const char* fn = "PK_SURF_make_curve_v_isoparam";
  return Guard(fn, [&] { return IsoCall(fn, surf, 1, v, false, curve); });
}

// Passes true for bsurf_only, which is the only difference from the general u call.
PK_ERROR_code_t PK_BSURF_make_bcurve_u_isoparam(PK_BSURF_t bsurf, double u, PK_BCURVE_t* bcurve) {
  static const char* fn = "PK_BSURF_make_bcurve_u_isoparam";
  return Guard(fn, [&] { return IsoCall(fn, bsurf, 0, u, true, bcurve); });
}

PK_ERROR_code_t PK_BSURF_make_bcurve_v_isoparam(PK_BSURF_t bsurf, double v, PK_BCURVE_t* bcurve) {
  static const char* fn = "PK_BSURF_make_bcurve_v_isoparam";
  return Guard(fn, [&] { return IsoCall(fn, bsurf, 1, v, true, bcurve); });
}

// Interpolates the positions in order at chord-length parameters, turns OCCT's spline into a
// record and makes that an orphan curve. `params`, when not null, receives the record's parameter
// at each position. Options are all checked before any geometry is built.
PK_ERROR_code_t PK_BCURVE_create_spline(int n_positions, const PK_VECTOR_t positions[],
                                        const PK_BCURVE_create_spline_o_t* options, PK_BCURVE_t* bcurve,
                                        double** params) {
  static const char* fn = "PK_BCURVE_create_spline";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!positions || !bcurve) return Fail(fn, PK_ERROR_null_arg_address);
    PK_BCURVE_create_spline_o_t o;
    // Defaults are filled in first, so a null `options` passes through the same checks as a given
    // one.
    PK_BCURVE_create_spline_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 3, 3)) return e;
      o = *options;
    }
    if (o.fit != PK_sweep_default_c && o.fit != PK_sweep_alternative_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown fit", 3);
    if (o.periodic != PK_PARAM_periodic_no_c && o.periodic != PK_PARAM_periodic_yes_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown periodicity", 3);
    if (o.start != PK_spline_start_natural_c && o.start != PK_spline_start_given_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown start condition", 3);
    if (o.derivs != PK_spline_derivs_none_c && o.derivs != PK_spline_derivs_given_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown derivative kind", 3);
    const bool periodic = o.periodic == PK_PARAM_periodic_yes_c;
    // An open spline needs two positions. A periodic one needs three, not counting the return to
    // the first.
    if (n_positions < (periodic ? 3 : 2)) return Fail(fn, PK_ERROR_bad_value, 0, "too few positions", 1);
    const bool all_derivs = o.derivs == PK_spline_derivs_given_c;
    // Derivatives at all positions take precedence over a start derivative: when both are asked
    // for, the start is simply the first of the full set.
    const bool start_deriv = !all_derivs && o.start == PK_spline_start_given_c;
    // For five positions, derivatives at all of them need n_derivs to be exactly 5, while a start
    // derivative alone needs at least 1 and reads just the first.
    if ((all_derivs && o.n_derivs != n_positions) || (start_deriv && o.n_derivs < 1) ||
        ((all_derivs || start_deriv) && !o.derivs_vectors))
      return Fail(fn, PK_ERROR_bad_option_data, 0, "the derivatives given do not match the positions", 3);

    // Chord-length parameters from 0.
    const double tol = ops::Precision();
    std::vector<Vec3> pts;
    for (int i = 0; i < n_positions; ++i) {
      const Vec3 p = ToVec(positions[i]);
      if (!IsFinite(p)) return Fail(fn, PK_ERROR_bad_value, 0, "a position is not finite", 2);
      pts.push_back(p);
    }
    const opencascade::handle<TColgp_HArray1OfPnt> hp = new TColgp_HArray1OfPnt(1, n_positions);
    // A periodic spline takes one more parameter: where it is back at the first position.
    const opencascade::handle<TColStd_HArray1OfReal> hpar = new TColStd_HArray1OfReal(1, n_positions + (periodic ? 1 : 0));
    double acc = 0.0;
    // Each parameter is the length of the polygon up to its position. Positions (0,0,0), (3,4,0)
    // and (3,4,12) get 0, 5 and 17. OCCT's arrays count from 1, hence the i + 1.
    for (int i = 0; i < n_positions; ++i) {
      if (i > 0) {
        const double d = Distance(pts[i], pts[i - 1]);
        // A zero step would repeat a parameter, and the interpolation needs them strictly
        // increasing.
        if (d <= tol) return Fail(fn, PK_ERROR_bad_value, 0, "two consecutive positions coincide", 2);
        acc += d;
      }
      hp->SetValue(i + 1, bridge::Pnt(pts[i]));
      hpar->SetValue(i + 1, acc);
    }
    // The caller must not repeat the first position at the end: the closing span is added here,
    // and it would have no length.
    if (periodic && Distance(pts.front(), pts.back()) <= tol)
      return Fail(fn, PK_ERROR_bad_value, 0, "a periodic spline repeats its first position", 2);
    // In the example above the way back from (3,4,12) to the origin is 13 long, so the period ends
    // at 17 + 13 = 30.
    if (periodic) hpar->SetValue(n_positions + 1, acc + Distance(pts.back(), pts.front()));
    opencascade::handle<Geom_BSplineCurve> result;
    try {
      GeomAPI_Interpolate interp(hp, hpar, periodic ? Standard_True : Standard_False, tol);
      if (all_derivs || start_deriv) {
        TColgp_Array1OfVec tangents(1, n_positions);
        const opencascade::handle<TColStd_HArray1OfBoolean> flags = new TColStd_HArray1OfBoolean(1, n_positions);
        for (int i = 0; i < n_positions; ++i) {
          // With a start derivative alone only element 0 is read, since the caller's array may
          // hold no more than that.
          const Vec3 d = (all_derivs || i == 0) ? ToVec(o.derivs_vectors[i]) : Vec3{};
          // A derivative of practically no length gives no direction, so it counts as not given
          // and the spline is left free there.
          const bool given = (all_derivs || i == 0) && Norm(d) > 1e-12;
          // The interpolation uses a tangent only where its flag is set; the unit vector just
          // fills the slot.
          tangents.SetValue(i + 1, given ? bridge::Vec(d) : gp_Vec(1, 0, 0));
          flags->SetValue(i + 1, given ? Standard_True : Standard_False);
        }
        // The last argument turns off OCCT's scaling of the tangents, so the lengths of the
        // derivatives given count as well as their directions.
        interp.Load(tangents, flags, Standard_False);
      }
      interp.Perform();
      if (!interp.IsDone()) return Fail(fn, PK_ERROR_operation_failed, 0, "no spline passes through the positions");
      result = interp.Curve();
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
    }
    bridge::RecordGeom rg;
    if (!BCurveRecord(result, rg)) return Fail(fn, PK_ERROR_operation_failed, 0, "the spline cannot be kept as a B-curve");
    std::vector<double> at;
    // The record may be parametrised differently from OCCT's curve, so the parameters go through
    // its map. The closing parameter of a periodic spline is left out: one value is handed out for
    // each position.
    for (int i = 1; i <= n_positions; ++i) at.push_back(rg.curve_map.FromOcct(hpar->Value(i)));
    std::shared_ptr<const Curve> curve = rg.curve;
    if (periodic) {
      // The record over one period, marked periodic: it repeats with its range.
      NurbsCurveData n = static_cast<const BCurve&>(*curve).Nurbs();
      n.periodic = true;
      n.closed = true;
      auto b = std::make_shared<BCurve>(std::move(n));
      // Changing the flags makes a new curve, whose validity has to be established again before it
      // goes into the store.
      if (!b->IsValid()) return Fail(fn, PK_ERROR_operation_failed, 0, "the spline cannot be kept as a B-curve");
      curve = b;
    }
    *bcurve = NewOrphanCurve(curve);
    if (params) HandOut(at, nullptr, params);
    return PK_ERROR_no_errors;
  });
}

// Fits a B-curve to the stretch of the curve over `interval`, then measures the result against the
// original record rather than relying on OCCT's word. `achieved` is optional and is set only on
// success.
PK_ERROR_code_t PK_CURVE_make_approx(PK_CURVE_t curve, PK_INTERVAL_t interval, const PK_CURVE_make_approx_o_t* options,
                                     PK_BCURVE_t* bcurve, double* achieved) {
  static const char* fn = "PK_CURVE_make_approx";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!bcurve) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
    PK_ERROR_code_t err = 0;
    auto c = CurveArg(fn, curve, &err);
    if (!c) return err;
    PK_CURVE_make_approx_o_t o;
    PK_CURVE_make_approx_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 1)) return e;
      o = *options;
    }
    if (o.method != PK_approx_default_c) return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown approximation method", 3);
    if (!std::isfinite(o.tolerance) || o.tolerance < 0.0) return Fail(fn, PK_ERROR_bad_option_data, 0, "bad tolerance", 3);
    // A tolerance of 0 stands for 1e-5; a positive one is raised to the modelling precision if it
    // is finer than that.
    const double tol = o.tolerance > 0.0 ? std::max(o.tolerance, ops::Precision()) : 1e-5;
    double t0 = interval.value[0], t1 = interval.value[1];
    const ParamInfo pi = c->Param();
    // The slack grows with the size of the parameters: for the interval [0, 1000] it is 1e-6, for
    // [0, 1] it is 1e-9.
    const double ptol = 1e-9 * std::max({1.0, std::fabs(t0), std::fabs(t1)});
    if (!std::isfinite(t0) || !std::isfinite(t1) || !(t1 > t0 + ptol))
      return Fail(fn, PK_ERROR_bad_value, curve, "the interval is empty or not finite", 2);
    // On a periodic curve the interval may start anywhere but not exceed one period. If the range
    // is 0 to 6.28, [5, 8] is accepted although it crosses the end.
    if ((!pi.periodic && (t0 < pi.range.low - ptol || t1 > pi.range.high + ptol)) ||
        (pi.periodic && t1 - t0 > pi.range.Length() + ptol))
      return Fail(fn, PK_ERROR_bad_value, curve, "the interval does not fit the curve", 2);
    const OcctCurveCache& cc = OcctCurve(*c);
    if (cc.curve.IsNull()) return Fail(fn, PK_ERROR_unsupported_operation, curve, "the curve cannot be approximated");
    double o0 = cc.map.ToOcct(t0), o1 = cc.map.ToOcct(t1);
    // The map to OCCT's parameters may run backwards, while the trimming below takes them in
    // increasing order. The ends are swapped here and the result is reversed afterwards, so that
    // it still runs from t0 to t1.
    const bool reversed = o1 < o0;
    if (reversed) std::swap(o0, o1);
    opencascade::handle<Geom_BSplineCurve> b;
    try {
      const opencascade::handle<Geom_Curve> trimmed = new Geom_TrimmedCurve(cc.curve, o0, o1);
      // Asks for C2 continuity with at most 200 segments and degree 9.
      GeomConvert_ApproxCurve approx(trimmed, tol, GeomAbs_C2, 200, 9);
      // HasResult can hold even when the tolerance was not reached, which is why the deviation is
      // measured below.
      if (!approx.HasResult()) return Fail(fn, PK_ERROR_operation_failed, curve, "no approximation within the tolerance");
      b = approx.Curve();
      if (reversed) b->Reverse();
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, curve, f.GetMessageString());
    }
    bridge::RecordGeom rg;
    if (!BCurveRecord(b, rg)) return Fail(fn, PK_ERROR_operation_failed, curve, "the approximation cannot be kept as a B-curve");
    const double dev = Deviation(*c, t0, t1, *rg.curve);
    // Up to ten times the tolerance is let through, so at the default 1e-5 a deviation of 5e-5
    // passes and 2e-4 fails. The caller learns the figure from `achieved`.
    if (dev > 10.0 * tol) return Fail(fn, PK_ERROR_operation_failed, curve, "the approximation strays from the curve");
    *bcurve = NewOrphanCurve(rg.curve);
    if (achieved) *achieved = dev;
    return PK_ERROR_no_errors;
  });
}

// Skins a surface through the curves in the order given, by lofting one-edge wires and taking the
// surface of the face that results. Each curve is used over its whole parameter range.
PK_ERROR_code_t PK_BCURVE_make_bsurf_lofted(int n_curves, const PK_CURVE_t curves[],
                                            const PK_BCURVE_make_bsurf_lofted_o_t* options, PK_BSURF_t* bsurf) {
  static const char* fn = "PK_BCURVE_make_bsurf_lofted";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!curves || !bsurf) return Fail(fn, PK_ERROR_null_arg_address);
    if (n_curves < 2) return Fail(fn, PK_ERROR_bad_value, 0, "a loft needs two sections", 1);
    PK_BCURVE_make_bsurf_lofted_o_t o;
    PK_BCURVE_make_bsurf_lofted_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 1)) return e;
      o = *options;
    }
    for (int cond : {o.start_condition, o.end_condition}) {
      // End conditions that are known but not offered are told apart from unknown codes, so the
      // caller can see which of the two it ran into.
      if (cond == PK_spline_end_natural_c) continue;
      if (cond == PK_spline_end_periodic_c || cond == PK_spline_end_given_c)
        return Fail(fn, PK_ERROR_unsupported_operation, 0, "only natural end conditions are offered", 3);
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown end condition", 3);
    }
    opencascade::handle<Geom_Surface> surface;
    try {
      // Neither a solid nor ruled: the result is an open skin, smooth across the sections,
      // approximated to 1e-6.
      BRepOffsetAPI_ThruSections loft(Standard_False, Standard_False, 1e-6);
      for (int i = 0; i < n_curves; ++i) {
        PK_ERROR_code_t err = 0;
        auto c = CurveArg(fn, curves[i], &err, 2);
        if (!c) return err;
        const OcctCurveCache& cc = OcctCurve(*c);
        const ParamInfo pi = c->Param();
        // A section needs finite ends because its full range becomes the edge; an unbounded line
        // is therefore refused.
        if (cc.curve.IsNull() || !std::isfinite(pi.range.low) || !std::isfinite(pi.range.high))
          return Fail(fn, PK_ERROR_unsupported_operation, curves[i], "the section cannot be lofted", 2);
        double o0 = cc.map.ToOcct(pi.range.low), o1 = cc.map.ToOcct(pi.range.high);
        // MakeEdge wants its parameters in increasing order, and the map may give them the other
        // way round.
        if (o1 < o0) std::swap(o0, o1);
        BRepBuilderAPI_MakeEdge edge(cc.curve, o0, o1);
        if (!edge.IsDone()) return Fail(fn, PK_ERROR_operation_failed, curves[i], "the section cannot be lofted", 2);
        loft.AddWire(BRepBuilderAPI_MakeWire(edge.Edge()).Wire());
      }
      // Stops OCCT from reworking the wires to match one another. Each has a single edge, so their
      // edges already correspond one to one.
      loft.CheckCompatibility(Standard_False);
      OperationBudget budget("lofted surface");
      loft.Build(budget.Range());
      // Asked before IsDone, so that a build stopped by the budget is reported as such and not as
      // sections that do not fit.
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, 0, kBudgetSpentMessage);
      if (!loft.IsDone()) return Fail(fn, PK_ERROR_operation_failed, 0, "no surface passes through the sections");
      // One edge in each section leads to one face, so the first is the one wanted.
      TopExp_Explorer ex(loft.Shape(), TopAbs_FACE);
      if (!ex.More()) return Fail(fn, PK_ERROR_operation_failed, 0, "no surface passes through the sections");
      surface = BRep_Tool::Surface(TopoDS::Face(ex.Current()));
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
    }
    bridge::RecordGeom rg;
    if (surface.IsNull() || !bridge::SurfaceFromOcct(surface, rg) || !rg.surface)
      return Fail(fn, PK_ERROR_operation_failed, 0, "the lofted surface cannot be kept");
    *bsurf = NewOrphanSurface(rg.surface);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
