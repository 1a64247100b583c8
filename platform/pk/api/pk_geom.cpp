// Curves, surfaces and points of the kernel interface over the geometry records of the store.
#include "pk/api/pk_geom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <vector>

#include "pk/api/pk_internal.h"
#include "pk/geometry/Convert.h"
#include "pk/geometry/EvalMemo.h"
#include "pk/geometry/GeomClass.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/geometry/Transform.h"
#include "pk/store/TagCaches.h"

namespace {

using namespace kivu::pk;
using geom::Vec2;
using geom::Vec3;

constexpr double kBig = 1.0e6;  // stands for an unbounded end of a parameter range
// Highest derivative order a caller may ask for. The fixed stack arrays of curve evaluation are
// sized from it, so the range checks on n_derivs must run before any evaluation writes into them.
// Surface evaluation allows it in each direction, up to 17 x 17 = 289 vectors, and moves to the
// heap for large requests.
constexpr int kMaxDerivs = 16;

// Shorthand for the one session whose store holds every entity looked up or made here.
store::Session& S() { return store::TheSession(); }

// V and P convert between the interface's coordinate array and the geometry layer's vector. They
// copy the numbers as they are, so each entry point tests Finite on caller data itself where a NaN
// or infinity must be refused.
Vec3 V(const PK_VECTOR_t& v) { return {v.coord[0], v.coord[1], v.coord[2]}; }
PK_VECTOR_t P(const Vec3& v) {
  PK_VECTOR_t r;
  r.coord[0] = v.x;
  r.coord[1] = v.y;
  r.coord[2] = v.z;
  return r;
}
bool Finite(const PK_VECTOR_t& v) {
  return std::isfinite(v.coord[0]) && std::isfinite(v.coord[1]) && std::isfinite(v.coord[2]);
}
// Replaces an infinite range end by plus or minus kBig, so that callers get numbers they can
// compute with: minus infinity gives -1e6. Finite values pass through even when they are larger
// than kBig. A NaN compares false with 0 and so gives +kBig.
double Capped(double v) { return std::isfinite(v) ? v : (v < 0 ? -kBig : kBig); }

// ---- Looking up geometry ------------------------------------------------------------------------------

PK_ERROR_code_t GetCurveEnt(const char* fn, PK_CURVE_t c, PK_CLASS_t wanted, const store::CurveEnt** out) {
  // The checks run from general to particular: the tag and its class, the stored record, then the
  // geometry in it. *out is written on success alone, and points into the store's own entity, so
  // it is borrowed and must not be freed.
  if (PK_ERROR_code_t e = CheckEntity(fn, c, wanted)) return e;
  const store::CurveEnt* ce = S().Get<store::CurveEnt>(c);
  if (!ce) return Fail(fn, PK_ERROR_wrong_entity, c);
  if (!ce->geom) return Fail(fn, PK_ERROR_missing_geom, c);
  *out = ce;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t GetSurfEnt(const char* fn, PK_SURF_t s, PK_CLASS_t wanted, const store::SurfaceEnt** out) {
  if (PK_ERROR_code_t e = CheckEntity(fn, s, wanted)) return e;
  const store::SurfaceEnt* se = S().Get<store::SurfaceEnt>(s);
  if (!se) return Fail(fn, PK_ERROR_wrong_entity, s);
  if (!se->geom) return Fail(fn, PK_ERROR_missing_geom, s);
  *out = se;
  return PK_ERROR_no_errors;
}

// The record of one kind: the entity's class must be `cls` and its record of type T.
template <class T>
PK_ERROR_code_t GetCurveRec(const char* fn, PK_CURVE_t c, PK_CLASS_t cls, const T** out) {
  // Class and record type are tested separately, because the class is a value kept in the entity
  // while the cast asks what the record really is. The pointer handed back belongs to the entity's
  // geometry, so callers read it at once and do not keep it.
  const store::CurveEnt* ce = nullptr;
  if (PK_ERROR_code_t e = GetCurveEnt(fn, c, cls, &ce)) return e;
  const T* rec = dynamic_cast<const T*>(ce->geom.get());
  if (!rec) return Fail(fn, PK_ERROR_wrong_entity, c);
  *out = rec;
  return PK_ERROR_no_errors;
}

// The surface counterpart of GetCurveRec, with the same two tests and the same borrowed pointer.
template <class T>
PK_ERROR_code_t GetSurfRec(const char* fn, PK_SURF_t s, PK_CLASS_t cls, const T** out) {
  const store::SurfaceEnt* se = nullptr;
  if (PK_ERROR_code_t e = GetSurfEnt(fn, s, cls, &se)) return e;
  const T* rec = dynamic_cast<const T*>(se->geom.get());
  if (!rec) return Fail(fn, PK_ERROR_wrong_entity, s);
  *out = rec;
  return PK_ERROR_no_errors;
}

// An evaluable curve record.
PK_ERROR_code_t GetEvalCurve(const char* fn, PK_CURVE_t c, geom::CurvePtr* out) {
  // Asks for the general curve class, so a tag of any kind of curve passes. Records that are held
  // but cannot be evaluated are refused here with their own error, which lets the callers evaluate
  // without testing again.
  const store::CurveEnt* ce = nullptr;
  if (PK_ERROR_code_t e = GetCurveEnt(fn, c, PK_CLASS_curve, &ce)) return e;
  if (!ce->geom->IsEvaluable())
    return Fail(fn, PK_ERROR_unsupported_operation, c, "the curve is kept as data and cannot be evaluated");
  *out = ce->geom;
  return PK_ERROR_no_errors;
}

// The surface counterpart of GetEvalCurve. It hands out the geometry pointer rather than the
// entity, since its callers evaluate and have no use for the entity's other fields.
PK_ERROR_code_t GetEvalSurf(const char* fn, PK_SURF_t s, geom::SurfacePtr* out) {
  const store::SurfaceEnt* se = nullptr;
  if (PK_ERROR_code_t e = GetSurfEnt(fn, s, PK_CLASS_surf, &se)) return e;
  if (!se->geom->IsEvaluable())
    return Fail(fn, PK_ERROR_unsupported_operation, s, "the surface is kept as data and cannot be evaluated");
  *out = se->geom;
  return PK_ERROR_no_errors;
}

// ---- Making geometry entities ------------------------------------------------------------------------

store::Tag AddSurface(store::Builder& b, const geom::SurfacePtr& g);

// A new orphan curve entity, with entities for the geometry it is defined from.
store::Tag AddCurve(store::Builder& b, const geom::CurvePtr& g) {
  // Entities for the defining geometry are made first, because the builder needs their tags when
  // the curve itself is made. The order of the list matters: PK_TRCURVE_ask takes the first entry
  // of depends_on as the basis curve.
  store::TagList deps;
  switch (g->Kind()) {
    case geom::CurveKind::Trimmed: {
      const auto& d = static_cast<const geom::TrimmedCurve&>(*g).Data();
      if (d.basis_curve) deps.push_back(AddCurve(b, d.basis_curve));
      break;
    }
    case geom::CurveKind::SPCurve: {
      const auto& d = static_cast<const geom::SPCurve&>(*g).Data();
      if (d.surface) deps.push_back(AddSurface(b, d.surface));
      break;
    }
    // An intersection curve can have either of its surfaces missing. The missing one is skipped,
    // so a position in the dependency list does not tell which of the surfaces an entry came from.
    case geom::CurveKind::Intersection: {
      const auto& d = static_cast<const geom::IntersectionCurve&>(*g).Data();
      for (const auto& s : d.surface)
        if (s) deps.push_back(AddSurface(b, s));
      break;
    }
    // Other kinds are entered with an empty dependency list.
    default: break;
  }
  return b.Curve(0, geom::CurveClass(*g), g, deps);
}

// AddCurve and AddSurface call each other, since a surface may be defined from a curve and a curve
// from a surface. The recursion ends at records that name no other geometry. An offset of a swept
// surface, for example, first makes the section curve, then the swept surface, then the offset.
store::Tag AddSurface(store::Builder& b, const geom::SurfacePtr& g) {
  store::TagList deps;
  switch (g->Kind()) {
    case geom::SurfaceKind::Offset: {
      const auto& d = static_cast<const geom::OffsetSurface&>(*g).Data();
      if (d.surface) deps.push_back(AddSurface(b, d.surface));
      break;
    }
    case geom::SurfaceKind::Swept: {
      const auto& d = static_cast<const geom::SweptSurface&>(*g).Data();
      if (d.section) deps.push_back(AddCurve(b, d.section));
      break;
    }
    case geom::SurfaceKind::Spun: {
      const auto& d = static_cast<const geom::SpunSurface&>(*g).Data();
      if (d.profile) deps.push_back(AddCurve(b, d.profile));
      break;
    }
    case geom::SurfaceKind::BlendedEdge: {
      // The supporting surfaces go into the list before the spine, each one only when present, so
      // code that reads depends_on must look at an entry's class rather than count on a fixed
      // place.
      const auto& d = static_cast<const geom::BlendedEdge&>(*g).Data();
      for (const auto& s : d.surface)
        if (s) deps.push_back(AddSurface(b, s));
      if (d.spine) deps.push_back(AddCurve(b, d.spine));
      break;
    }
    case geom::SurfaceKind::BlendBound: {
      const auto& d = static_cast<const geom::BlendBound&>(*g).Data();
      if (d.blend) deps.push_back(AddSurface(b, d.blend));
      break;
    }
    default: break;
  }
  return b.Surface(0, geom::SurfaceClass(*g), g, deps);
}

// ---- Frames -------------------------------------------------------------------------------------------

// A right-handed frame from an axis and a reference direction: both normalised, the reference made
// perpendicular to the axis. False for a zero axis or a reference along it.
bool Frame(const PK_AXIS2_sf_t& b, Vec3& loc, Vec3& axis, Vec3& ref) {
  // The outputs are filled as the tests go on, so after a false return loc and axis may already
  // have been written. Callers must drop them and report the bad frame.
  if (!Finite(b.location) || !Finite(b.axis) || !Finite(b.ref_direction)) return false;
  loc = V(b.location);
  const Vec3 a = V(b.axis);
  const double na = geom::Norm(a);
  // Written as a negated comparison so that a NaN length is refused as well as a short one. The
  // same form is used for the radii and tolerances further down.
  if (!(na > 1e-12)) return false;
  axis = a / na;
  const Vec3 r = V(b.ref_direction);
  // Takes away the part of the reference that runs along the axis. With axis (0, 0, 2) and
  // reference (1, 0, 1) the unit axis is (0, 0, 1), the dot product is 1 and the result is (1, 0,
  // 0).
  const Vec3 rp = r - axis * geom::Dot(r, axis);
  const double nr = geom::Norm(rp);
  // What is left must be clearly longer than the rounding error of the subtraction, which grows
  // with the reference's length. A reference 1000 long needs a perpendicular part above 1e-6,
  // while one of length 1 or less needs more than 1e-9.
  if (!(nr > 1e-9 * std::max(1.0, geom::Norm(r)))) return false;
  ref = rp / nr;
  return true;
}

// The way back from a record to the interface's frame. The directions are brought to unit length,
// but their right angle is taken over from the record and not worked out again.
void SetFrame(PK_AXIS2_sf_t& b, const Vec3& loc, const Vec3& axis, const Vec3& ref) {
  b.location = P(loc);
  b.axis = P(geom::Normalized(axis));
  b.ref_direction = P(geom::Normalized(ref));
}

// The kernel's parameterisation record of one direction.
void FillParam(const geom::ParamInfo& p, PK_PARAM_sf_t& out) {
  out.range.value[0] = Capped(p.range.low);
  out.range.value[1] = Capped(p.range.high);
  for (int k = 0; k < 2; ++k)
    out.bound[k] = p.bound[k] == geom::BoundKind::Infinite ? PK_PARAM_bound_infinite_c : PK_PARAM_bound_closed_c;
  out.periodic = p.periodic ? PK_PARAM_periodic_yes_c : PK_PARAM_periodic_no_c;
  out.is_closed = p.closed ? PK_LOGICAL_true : PK_LOGICAL_false;
}

// Derivatives looked at for the tangent where the first one vanishes.
constexpr int kTangentOrders = 3;

// Whether t is the high end of the curve's range, where the curve arrives and does not go on (at or
// past it on a bounded curve; at it on a periodic one, whose parameters past it run on).
bool AtHighEnd(const geom::Curve& c, double t) {
  // The margin grows with the length of the range. On a range from 0 to 10 it is 1e-8, so
  // 9.999999995 counts as the end. On a periodic curve 10.1 does not, because the curve runs on
  // there. With an infinite low end the margin is 1e-9.
  const geom::ParamInfo p = c.Param();
  if (!std::isfinite(p.range.high)) return false;
  const double span = std::isfinite(p.range.low) ? p.range.Length() : 0.0;
  const double tol = 1e-9 * std::max(1.0, span);
  return t >= p.range.high - tol && (!p.periodic || t <= p.range.high + tol);
}

// The unit tangent along increasing t of a curve at t, from its position d0 and first derivative d1
// there. Where the first derivative vanishes the tangent is the limit of the tangents beside t: with
// d_k the first derivative that does not vanish, C'(t + h) runs as d_k h^(k-1) / (k-1)!, so the
// tangents after t point along d_k. At the high end of the range the curve comes only from before t,
// and there an even k turns the limit round (a B-curve whose last two poles coincide stops along
// -d_2). Where every derivative up to kTangentOrders vanishes the point has no tangent.
bool TangentFrom(const geom::Curve& c, double t, const Vec3& d0, const Vec3& d1, Vec3* tangent) {
  // A derivative counts as zero relative to the size of the position, because rounding noise in it
  // grows with the coordinates. For a point 1000 from the origin the limit is 1e-11.
  const double zero = 1e-14 * std::max(1.0, geom::Norm(d0));
  if (geom::Norm(d1) > zero) {
    *tangent = geom::Normalized(d1);
    return true;
  }
  Vec3 h[kTangentOrders + 1] = {};
  // Reached when the first derivative vanishes, so the usual case costs no further evaluation.
  // h[k] is then the derivative of order k.
  if (!c.Eval(t, kTangentOrders, h)) return false;
  for (int k = 2; k <= kTangentOrders; ++k) {
    if (!(geom::Norm(h[k]) > zero)) continue;
    // Take C(t) = ((1-t)^2, 0, 0) on the range 0 to 1. At t = 1 the first derivative is zero and
    // the second is (2, 0, 0), yet the curve arrives moving towards smaller x. With k = 2 at the
    // high end the sign is turned and the tangent is (-1, 0, 0). An odd k keeps its sign, since
    // h^(k-1) is then positive on both sides.
    const bool turned = k % 2 == 0 && AtHighEnd(c, t);
    *tangent = geom::Normalized(turned ? -h[k] : h[k]);
    return true;
  }
  return false;
}

// Position and n derivatives of a curve, with the unit tangent along increasing t (TangentFrom).
bool EvalCurve(const geom::Curve& c, double t, int n, Vec3* out, Vec3* tangent) {
  // n is at most kMaxDerivs: the derivatives on the stack.
  Vec3 d[kMaxDerivs + 2] = {};
  // The first derivative is evaluated whenever a tangent is wanted, even for n = 0. It goes into
  // the local array, and the copy below stops at n, so out needs room for n + 1 vectors and no
  // more.
  if (!c.Eval(t, std::max(n, tangent ? 1 : 0), d)) return false;
  for (int k = 0; k <= n; ++k) out[k] = d[k];
  // Without a tangent request success depends on the evaluation alone. With one, a point that has
  // no tangent fails the whole call, although out is already filled by then.
  return !tangent || TangentFrom(c, t, d[0], d[1], tangent);
}

}  // namespace

// The same tangent rule for callers in other source files, who hold a record and not a tag. False
// means either that the evaluation failed or that the curve has no tangent at t.
bool kivu::pk::CurveUnitTangent(const geom::Curve& curve, double t, Vec3* tangent) {
  Vec3 d[2];
  return curve.Eval(t, 1, d) && TangentFrom(curve, t, d[0], d[1], tangent);
}

// Every PK_ function below was declared with C linkage by pk_geom.h.

// ---- Points -----------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_POINT_ask(PK_POINT_t point, PK_POINT_sf_t* point_sf) {
  const char* fn = "PK_POINT_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    // Lookup answers null and sets err when the tag does not name a point. The tag is tested
    // before the output address, so a call with both wrong reports the tag. The other ask
    // functions keep this order.
    const store::PointEnt* p = Lookup<store::PointEnt>(fn, point, &err);
    if (!p) return err;
    if (!point_sf) return Fail(fn, PK_ERROR_null_arg_address, point, nullptr, 2);
    if (!p->geom) return Fail(fn, PK_ERROR_missing_geom, point);
    point_sf->position = P(p->geom->Pvec());
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_POINT_create(const PK_POINT_sf_t* point_sf, PK_POINT_t* point) {
  const char* fn = "PK_POINT_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    // A create function has no entity tag whose check would come first, so it asks directly
    // whether the session is started before it touches the store.
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    // The last argument of Fail is the position of the null argument: 1 for a missing input
    // record, also when both are missing, and 2 for a missing output.
    if (!point_sf || !point) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, point_sf ? 2 : 1);
    if (!Finite(point_sf->position)) return Fail(fn, PK_ERROR_bad_value, 0, "the position is not a number");
    // The builder is made after every check has passed, so a refused call adds nothing to the
    // store. The create functions below follow the same order.
    store::Builder b(S());
    *point = b.Point(0, std::make_shared<geom::Point>(V(point_sf->position)));
    return PK_ERROR_no_errors;
  });
}

// ---- Lines, circles, ellipses -------------------------------------------------------------------------------

PK_ERROR_code_t PK_LINE_ask(PK_LINE_t line, PK_LINE_sf_t* line_sf) {
  const char* fn = "PK_LINE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Line* l = nullptr;
    if (PK_ERROR_code_t e = GetCurveRec(fn, line, PK_CLASS_line, &l)) return e;
    if (!line_sf) return Fail(fn, PK_ERROR_null_arg_address, line, nullptr, 2);
    // The interface keeps a line in an axis record without a reference direction, so location and
    // axis are filled directly and SetFrame is not used.
    line_sf->basis_set.location = P(l->Data().pvec);
    line_sf->basis_set.axis = P(l->Data().direction);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_LINE_create(const PK_LINE_sf_t* line_sf, PK_LINE_t* line) {
  const char* fn = "PK_LINE_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!line_sf || !line) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, line_sf ? 2 : 1);
    if (!Finite(line_sf->basis_set.location) || !Finite(line_sf->basis_set.axis))
      return Fail(fn, PK_ERROR_bad_value, 0, "the line's data are not numbers");
    const Vec3 d = V(line_sf->basis_set.axis);
    // The length must be tested before normalising. What is stored is the unit direction, so (0,
    // 0, 5) and (0, 0, 1) make the same line.
    if (!(geom::Norm(d) > 1e-12)) return Fail(fn, PK_ERROR_bad_value, 0, "the line's direction is zero");
    store::Builder b(S());
    *line = AddCurve(b, std::make_shared<geom::Line>(geom::LineData{V(line_sf->basis_set.location), geom::Normalized(d)}));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CIRCLE_ask(PK_CIRCLE_t circle, PK_CIRCLE_sf_t* circle_sf) {
  const char* fn = "PK_CIRCLE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Circle* c = nullptr;
    if (PK_ERROR_code_t e = GetCurveRec(fn, circle, PK_CLASS_circle, &c)) return e;
    if (!circle_sf) return Fail(fn, PK_ERROR_null_arg_address, circle, nullptr, 2);
    SetFrame(circle_sf->basis_set, c->Data().centre, c->Data().normal, c->Data().x_axis);
    circle_sf->radius = c->Data().radius;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CIRCLE_create(const PK_CIRCLE_sf_t* circle_sf, PK_CIRCLE_t* circle) {
  const char* fn = "PK_CIRCLE_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!circle_sf || !circle) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, circle_sf ? 2 : 1);
    Vec3 c, n, x;
    // Frame tests the position and directions for finite values as well, so this one test covers
    // all of the basis set. The circle gets the normalised axis and the squared-up reference, not
    // the caller's own vectors.
    if (!Frame(circle_sf->basis_set, c, n, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad axis or reference direction");
    if (!(circle_sf->radius > 0.0) || !std::isfinite(circle_sf->radius))
      return Fail(fn, PK_ERROR_bad_value, 0, "the radius must be positive");
    store::Builder b(S());
    *circle = AddCurve(b, std::make_shared<geom::Circle>(geom::CircleData{c, n, x, circle_sf->radius}));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ELLIPSE_ask(PK_ELLIPSE_t ellipse, PK_ELLIPSE_sf_t* ellipse_sf) {
  const char* fn = "PK_ELLIPSE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Ellipse* el = nullptr;
    if (PK_ERROR_code_t e = GetCurveRec(fn, ellipse, PK_CLASS_ellipse, &el)) return e;
    if (!ellipse_sf) return Fail(fn, PK_ERROR_null_arg_address, ellipse, nullptr, 2);
    SetFrame(ellipse_sf->basis_set, el->Data().centre, el->Data().normal, el->Data().x_axis);
    ellipse_sf->R1 = el->Data().major_radius;
    ellipse_sf->R2 = el->Data().minor_radius;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ELLIPSE_create(const PK_ELLIPSE_sf_t* ellipse_sf, PK_ELLIPSE_t* ellipse) {
  const char* fn = "PK_ELLIPSE_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!ellipse_sf || !ellipse) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, ellipse_sf ? 2 : 1);
    Vec3 c, n, x;
    if (!Frame(ellipse_sf->basis_set, c, n, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad axis or reference direction");
    // Each radius must be positive and finite. The comparisons refuse zero, negative and NaN
    // values, and isfinite then refuses infinity, which would pass them.
    if (!(ellipse_sf->R1 > 0.0) || !(ellipse_sf->R2 > 0.0) || !std::isfinite(ellipse_sf->R1) ||
        !std::isfinite(ellipse_sf->R2))
      return Fail(fn, PK_ERROR_bad_value, 0, "the radii must be positive");
    store::Builder b(S());
    *ellipse = AddCurve(b, std::make_shared<geom::Ellipse>(geom::EllipseData{c, n, x, ellipse_sf->R1, ellipse_sf->R2}));
    return PK_ERROR_no_errors;
  });
}

// ---- B-curves and trimmed curves ------------------------------------------------------------------------------

PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* sf) {
  const char* fn = "PK_BCURVE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::BCurve* bc = nullptr;
    if (PK_ERROR_code_t e = GetCurveRec(fn, bcurve, PK_CLASS_bcurve, &bc)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, bcurve, nullptr, 2);
    const geom::NurbsCurveData& n = bc->Nurbs();
    // The copy is limited both by the declared counts and by what the array really holds, so it
    // cannot read past the end, and negative counts become zero. The poles are a flat run of
    // numbers: 5 poles of dimension 3 give 15.
    const size_t nv = std::min(n.vertices.size(), static_cast<size_t>(std::max(0, n.n_vertices)) * std::max(0, n.vertex_dim));
    // Knots and multiplicities are parallel arrays, so both are cut to the shortest of the three
    // lengths. That same length is reported as n_knots, which keeps the two returned arrays in
    // step with it.
    const size_t nk = std::min({n.knots.size(), n.knot_mult.size(), static_cast<size_t>(std::max(0, n.n_knots))});
    std::vector<double> vertex(n.vertices.begin(), n.vertices.begin() + nv);
    std::vector<int> mult(n.knot_mult.begin(), n.knot_mult.begin() + nk);
    std::vector<double> knot(n.knots.begin(), n.knots.begin() + nk);
    double* va = nullptr;
    int* ma = nullptr;
    double* ka = nullptr;
    // The first array is handed out before the try block, since a failure here leaves nothing to
    // release. On success the three arrays belong to the caller.
    HandOut(vertex, nullptr, &va);
    try {
      HandOut(mult, nullptr, &ma);
      HandOut(knot, nullptr, &ka);
    } catch (...) {
      // A failure part way must give back what was already handed out, because the caller has not
      // seen the pointers yet. The knot array is missing from the list since its hand-out is the
      // last step that can throw.
      PK_MEMORY_free(va);
      PK_MEMORY_free(ma);
      throw;
    }
    // The answer is put together in a local record and copied over in one step, so the caller's
    // record keeps its old content when anything above fails.
    PK_BCURVE_sf_t out{};
    out.degree = n.degree;
    out.n_vertices = n.n_vertices;
    out.vertex_dim = n.vertex_dim;
    out.is_rational = n.rational ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.vertex = va;
    out.form = n.curve_form;
    out.n_knots = static_cast<int>(nk);
    out.knot_mult = ma;
    out.knot = ka;
    out.knot_type = n.knot_type;
    out.is_periodic = n.periodic ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.is_closed = n.closed ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.self_intersecting = bc->CurveData() ? bc->CurveData()->self_int : 1;
    *sf = out;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TRCURVE_ask(PK_TRCURVE_t trcurve, PK_TRCURVE_sf_t* sf) {
  const char* fn = "PK_TRCURVE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const store::CurveEnt* ce = nullptr;
    // Uses the entity rather than GetCurveRec, because the answer needs the tag of the basis
    // curve. The record knows its basis as geometry, and the tag stands in the entity's dependency
    // list.
    if (PK_ERROR_code_t e = GetCurveEnt(fn, trcurve, PK_CLASS_trcurve, &ce)) return e;
    const auto* tc = dynamic_cast<const geom::TrimmedCurve*>(ce->geom.get());
    if (!tc) return Fail(fn, PK_ERROR_wrong_entity, trcurve);
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, trcurve, nullptr, 2);
    const store::Tag basis = ce->depends_on.empty() ? 0 : ce->depends_on.front();
    if (!basis || !S().Get<store::CurveEnt>(basis)) return Fail(fn, PK_ERROR_missing_geom, trcurve, "the trimmed curve has no basis curve");
    sf->basis_curve = basis;
    // The record's two parameters may stand in either order, while an interval increases.
    // Parameters 5 and 2 are answered as the range 2 to 5, so the answer does not show which of
    // them came first.
    sf->range.value[0] = std::min(tc->Data().parm_1, tc->Data().parm_2);
    sf->range.value[1] = std::max(tc->Data().parm_1, tc->Data().parm_2);
    return PK_ERROR_no_errors;
  });
}

// ---- Analytic surfaces -------------------------------------------------------------------------------------

PK_ERROR_code_t PK_PLANE_ask(PK_PLANE_t plane, PK_PLANE_sf_t* sf) {
  const char* fn = "PK_PLANE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Plane* p = nullptr;
    if (PK_ERROR_code_t e = GetSurfRec(fn, plane, PK_CLASS_plane, &p)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, plane, nullptr, 2);
    SetFrame(sf->basis_set, p->Data().pvec, p->Data().normal, p->Data().x_axis);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_PLANE_create(const PK_PLANE_sf_t* sf, PK_PLANE_t* plane) {
  const char* fn = "PK_PLANE_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!sf || !plane) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, sf ? 2 : 1);
    Vec3 c, n, x;
    // The plane's normal is passed as the axis of the frame, so the reference direction is made
    // perpendicular to the normal and comes to lie in the plane.
    if (!Frame(sf->basis_set, c, n, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad normal or reference direction");
    store::Builder b(S());
    *plane = AddSurface(b, std::make_shared<geom::Plane>(geom::PlaneData{c, n, x}));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CYL_ask(PK_CYL_t cyl, PK_CYL_sf_t* sf) {
  const char* fn = "PK_CYL_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Cylinder* c = nullptr;
    if (PK_ERROR_code_t e = GetSurfRec(fn, cyl, PK_CLASS_cyl, &c)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, cyl, nullptr, 2);
    SetFrame(sf->basis_set, c->Data().pvec, c->Data().axis, c->Data().x_axis);
    sf->radius = c->Data().radius;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CYL_create(const PK_CYL_sf_t* sf, PK_CYL_t* cyl) {
  const char* fn = "PK_CYL_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!sf || !cyl) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, sf ? 2 : 1);
    Vec3 c, a, x;
    if (!Frame(sf->basis_set, c, a, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad axis or reference direction");
    if (!(sf->radius > 0.0) || !std::isfinite(sf->radius)) return Fail(fn, PK_ERROR_bad_value, 0, "the radius must be positive");
    // The record's fields are filled by position, and the order differs between kinds: for a
    // cylinder the radius comes after the axis, for a sphere before it.
    store::Builder b(S());
    *cyl = AddSurface(b, std::make_shared<geom::Cylinder>(geom::CylinderData{c, a, sf->radius, x}));
    return PK_ERROR_no_errors;
  });
}

// The record's axis, like the interface's, is the one along which the cone opens.
PK_ERROR_code_t PK_CONE_ask(PK_CONE_t cone, PK_CONE_sf_t* sf) {
  const char* fn = "PK_CONE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Cone* c = nullptr;
    if (PK_ERROR_code_t e = GetSurfRec(fn, cone, PK_CLASS_cone, &c)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, cone, nullptr, 2);
    SetFrame(sf->basis_set, c->Data().pvec, c->Data().axis, c->Data().x_axis);
    sf->radius = c->Data().radius;
    // The record keeps the sine and cosine of the half angle and PK_CONE_create fills them from
    // the angle, so this undoes that step. A sine of 0.5 with a cosine of 0.866 gives about pi/6.
    // Taking both values with atan2 stays accurate near either end of the range.
    sf->semi_angle = std::atan2(c->Data().sin_half_angle, c->Data().cos_half_angle);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CONE_create(const PK_CONE_sf_t* sf, PK_CONE_t* cone) {
  const char* fn = "PK_CONE_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!sf || !cone) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, sf ? 2 : 1);
    Vec3 c, a, x;
    if (!Frame(sf->basis_set, c, a, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad axis or reference direction");
    const double ang = sf->semi_angle;
    // A half angle of 0 would be a cylinder and pi/2 a plane, so both ends are excluded. A radius
    // of 0 is allowed and puts the apex at the location. A NaN angle fails the comparisons.
    if (!(ang > 0.0 && ang < geom::kPi / 2) || !(sf->radius >= 0.0) || !std::isfinite(sf->radius))
      return Fail(fn, PK_ERROR_bad_value, 0, "the half angle must lie in (0, pi/2) and the radius be >= 0");
    store::Builder b(S());
    *cone = AddSurface(b, std::make_shared<geom::Cone>(geom::ConeData{c, a, sf->radius, std::sin(ang), std::cos(ang), x}));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SPHERE_ask(PK_SPHERE_t sphere, PK_SPHERE_sf_t* sf) {
  const char* fn = "PK_SPHERE_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Sphere* s = nullptr;
    if (PK_ERROR_code_t e = GetSurfRec(fn, sphere, PK_CLASS_sphere, &s)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, sphere, nullptr, 2);
    SetFrame(sf->basis_set, s->Data().centre, s->Data().axis, s->Data().x_axis);
    sf->radius = s->Data().radius;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SPHERE_create(const PK_SPHERE_sf_t* sf, PK_SPHERE_t* sphere) {
  const char* fn = "PK_SPHERE_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!sf || !sphere) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, sf ? 2 : 1);
    Vec3 c, a, x;
    if (!Frame(sf->basis_set, c, a, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad axis or reference direction");
    if (!(sf->radius > 0.0) || !std::isfinite(sf->radius)) return Fail(fn, PK_ERROR_bad_value, 0, "the radius must be positive");
    store::Builder b(S());
    *sphere = AddSurface(b, std::make_shared<geom::Sphere>(geom::SphereData{c, sf->radius, a, x}));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TORUS_ask(PK_TORUS_t torus, PK_TORUS_sf_t* sf) {
  const char* fn = "PK_TORUS_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::Torus* t = nullptr;
    if (PK_ERROR_code_t e = GetSurfRec(fn, torus, PK_CLASS_torus, &t)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, torus, nullptr, 2);
    SetFrame(sf->basis_set, t->Data().centre, t->Data().axis, t->Data().x_axis);
    sf->major_radius = t->Data().major_radius;
    sf->minor_radius = t->Data().minor_radius;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TORUS_create(const PK_TORUS_sf_t* sf, PK_TORUS_t* torus) {
  const char* fn = "PK_TORUS_create";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!sf || !torus) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, sf ? 2 : 1);
    Vec3 c, a, x;
    if (!Frame(sf->basis_set, c, a, x)) return Fail(fn, PK_ERROR_bad_value, 0, "bad axis or reference direction");
    const double R = sf->major_radius, r = sf->minor_radius;
    // A major radius smaller than the minor one is allowed, even a negative one, as long as some
    // of the tube stays outside the axis. With r = 1, R = 5, R = 0.5 and R = -0.5 pass, while R =
    // 0 and R = -1 are refused.
    if (!(r > 0.0) || !std::isfinite(R) || !std::isfinite(r) || R == 0.0 || !(R > -r))
      return Fail(fn, PK_ERROR_bad_value, 0, "the radii do not make a torus");
    store::Builder b(S());
    *torus = AddSurface(b, std::make_shared<geom::Torus>(geom::TorusData{c, a, R, r, x}));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BSURF_ask(PK_BSURF_t bsurf, PK_BSURF_sf_t* sf) {
  const char* fn = "PK_BSURF_ask";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const geom::BSurface* bs = nullptr;
    if (PK_ERROR_code_t e = GetSurfRec(fn, bsurf, PK_CLASS_bsurf, &bs)) return e;
    if (!sf) return Fail(fn, PK_ERROR_null_arg_address, bsurf, nullptr, 2);
    const geom::NurbsSurfaceData& n = bs->Nurbs();
    // The first factor is made a size_t so that the whole product is worked out in that type and
    // does not overflow an int for a large pole grid.
    const size_t count = static_cast<size_t>(std::max(0, n.n_u_vertices)) * std::max(0, n.n_v_vertices) *
                         std::max(0, n.vertex_dim);
    const size_t nv = std::min(n.vertices.size(), count);
    // nu and nvk are the numbers of knots in u and v, while nv above counts the pole coordinates.
    // Each is cut to the shorter of knots and multiplicities, so that the pairs stay matched.
    const size_t nu = std::min({n.u_knots.size(), n.u_knot_mult.size(), static_cast<size_t>(std::max(0, n.n_u_knots))});
    const size_t nvk = std::min({n.v_knots.size(), n.v_knot_mult.size(), static_cast<size_t>(std::max(0, n.n_v_knots))});
    std::vector<double> vertex(n.vertices.begin(), n.vertices.begin() + nv);
    std::vector<int> um(n.u_knot_mult.begin(), n.u_knot_mult.begin() + nu), vm(n.v_knot_mult.begin(), n.v_knot_mult.begin() + nvk);
    std::vector<double> uk(n.u_knots.begin(), n.u_knots.begin() + nu), vk(n.v_knots.begin(), n.v_knots.begin() + nvk);
    double *va = nullptr, *uka = nullptr, *vka = nullptr;
    int *uma = nullptr, *vma = nullptr;
    // Five arrays are handed out in turn. When one fails, those before it are released and the
    // error is thrown on to Guard. The v knots come last, so they need no release.
    try {
      HandOut(vertex, nullptr, &va);
      HandOut(um, nullptr, &uma);
      HandOut(vm, nullptr, &vma);
      HandOut(uk, nullptr, &uka);
      HandOut(vk, nullptr, &vka);
    } catch (...) {
      for (void* p : {static_cast<void*>(va), static_cast<void*>(uma), static_cast<void*>(vma), static_cast<void*>(uka)})
        PK_MEMORY_free(p);
      throw;
    }
    PK_BSURF_sf_t out{};
    out.u_degree = n.u_degree;
    out.v_degree = n.v_degree;
    out.n_u_vertices = n.n_u_vertices;
    out.n_v_vertices = n.n_v_vertices;
    out.vertex_dim = n.vertex_dim;
    out.is_rational = n.rational ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.vertex = va;
    out.form = n.surface_form;
    out.n_u_knots = static_cast<int>(nu);
    out.n_v_knots = static_cast<int>(nvk);
    out.u_knot_mult = uma;
    out.v_knot_mult = vma;
    out.u_knot = uka;
    out.v_knot = vka;
    out.u_knot_type = n.u_knot_type;
    out.v_knot_type = n.v_knot_type;
    out.is_u_periodic = n.u_periodic ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.is_v_periodic = n.v_periodic ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.is_u_closed = n.u_closed ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.is_v_closed = n.v_closed ? PK_LOGICAL_true : PK_LOGICAL_false;
    out.self_intersecting = bs->SurfaceData() ? bs->SurfaceData()->self_int : 1;
    *sf = out;
    return PK_ERROR_no_errors;
  });
}

// ---- Curves ---------------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval) {
  const char* fn = "PK_CURVE_ask_interval";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!interval) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 2);
    const geom::ParamInfo p = c->Param();
    // An unbounded curve is answered with ends at plus or minus 1e6. This function gives no sign
    // of that; PK_CURVE_ask_param reports the kind of each bound.
    interval->value[0] = Capped(p.range.low);
    interval->value[1] = Capped(p.range.high);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_ask_param(PK_CURVE_t curve, PK_PARAM_sf_t* param) {
  const char* fn = "PK_CURVE_ask_param";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!param) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 2);
    FillParam(c->Param(), *param);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_eval(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p) {
  // Both evaluation entry points share one body, and a null tangent is what marks the plain one.
  return PK_CURVE_eval_with_tangent(curve, t, n_derivs, p, nullptr);
}

PK_ERROR_code_t PK_CURVE_eval_with_tangent(PK_CURVE_t curve, double t, int n_derivs, PK_VECTOR_t* p,
                                           PK_VECTOR_t* tangent) {
  // The name used in error reports follows from the tangent argument, so a call of the tangent
  // version with a null tangent behaves as PK_CURVE_eval and is also reported under that name.
  const char* fn = tangent ? "PK_CURVE_eval_with_tangent" : "PK_CURVE_eval";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!p) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 4);
    // Must come before the evaluation: d below has room for kMaxDerivs + 1 vectors, and the loops
    // write n_derivs + 1 of them.
    if (n_derivs < 0 || n_derivs > kMaxDerivs) return Fail(fn, PK_ERROR_bad_value, curve, "bad number of derivatives", 3);
    if (!std::isfinite(t)) return Fail(fn, PK_ERROR_bad_parameter, curve, "the parameter is not a number", 2);
    // A B-curve's answers for the low orders are kept with the record: the same parameter asked again
    // gives the kept vectors (evaluations that fail are not kept, and fail again as they did).
    const bool kept = c->Kind() == geom::CurveKind::BCurve && geom::CurveEvalMemo::Keeps(n_derivs);
    if (kept) {
      // The look-up key includes whether a tangent was wanted, because an answer kept without one
      // has no unit vector to give.
      if (const geom::CurveEvalMemo::Answer* a = c->Evaluations().Find(t, n_derivs, tangent != nullptr)) {
        for (int k = 0; k <= n_derivs; ++k) p[k] = P(a->d[k]);
        if (tangent) *tangent = P(a->unit);
        return PK_ERROR_no_errors;
      }
    }
    Vec3 d[kMaxDerivs + 1];
    Vec3 tan;
    // The caller's arrays are written after the evaluation has succeeded as a whole, tangent
    // included, so a failure leaves them as they were.
    if (!EvalCurve(*c, t, n_derivs, d, tangent ? &tan : nullptr)) return Fail(fn, PK_ERROR_eval_failure, curve);
    for (int k = 0; k <= n_derivs; ++k) p[k] = P(d[k]);
    if (tangent) *tangent = P(tan);
    if (kept) {
      geom::CurveEvalMemo::Answer a;
      for (int k = 0; k <= n_derivs; ++k) a.d[k] = d[k];
      if (tangent) a.unit = tan;
      c->Evaluations().Keep(t, n_derivs, tangent != nullptr, a);
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_find_length(PK_CURVE_t curve, PK_INTERVAL_t interval, double* length, PK_INTERVAL_t* range) {
  const char* fn = "PK_CURVE_find_length";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!length) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 3);
    // The interval may be given either way round. It is put in increasing order, so the length
    // does not depend on the order, and range returns the ordered ends that were measured.
    const double a = std::min(interval.value[0], interval.value[1]);
    const double b = std::max(interval.value[0], interval.value[1]);
    if (!std::isfinite(a) || !std::isfinite(b)) return Fail(fn, PK_ERROR_bad_parameter, curve, "the interval is not finite", 2);
    double len = 0.0;
    if (!geom::CurveLength(*c, a, b, len)) return Fail(fn, PK_ERROR_eval_failure, curve);
    *length = len;
    if (range) {
      range->value[0] = a;
      range->value[1] = b;
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_parameterise_vector(PK_CURVE_t curve, PK_VECTOR_t vector, double* t) {
  const char* fn = "PK_CURVE_parameterise_vector";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!t) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 3);
    if (!Finite(vector)) return Fail(fn, PK_ERROR_bad_value, curve, "the position is not a number", 2);
    double u = 0.0;
    // The distance between the position and the curve is not tested here, so a parameter can come
    // back for a position off the curve. PK_GEOM_range_vector makes the same search and returns
    // the distance too.
    if (!c->Parameterise(V(vector), u)) return Fail(fn, PK_ERROR_eval_failure, curve);
    *t = u;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_find_vector_interval(PK_CURVE_t curve, PK_VECTOR_t start, PK_VECTOR_t end,
                                              PK_INTERVAL_t* interval) {
  const char* fn = "PK_CURVE_find_vector_interval";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!interval) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 4);
    if (!Finite(start) || !Finite(end)) return Fail(fn, PK_ERROR_bad_value, curve, "a position is not a number");
    double t1 = 0, t2 = 0;
    if (!c->Parameterise(V(start), t1) || !c->Parameterise(V(end), t2)) return Fail(fn, PK_ERROR_eval_failure, curve);
    const geom::ParamInfo p = c->Param();
    // Start and end count as one point within 1e-8, scaled up for positions more than 1 from the
    // origin. On a closed curve that means the whole way round rather than an interval of no
    // length.
    const bool same = geom::Distance(V(start), V(end)) <= 1e-8 * std::max(1.0, geom::Norm(V(start)));
    if (p.periodic) {
      const double period = p.range.Length();
      // On a periodic curve t2 is moved by whole periods until it lies after t1 and at most one
      // period on. With a period of 2 pi, t1 = 6 and t2 = 1 give the interval 6 to about 7.28,
      // which crosses the seam. Equal points give one full period.
      if (same) {
        t2 = t1 + period;
      } else {
        while (t2 <= t1) t2 += period;
        while (t2 > t1 + period) t2 -= period;
      }
    } else if (same && p.closed) {
      // A closed curve that is not periodic cannot run past its range, so the whole way round is
      // the range itself and the parameters found for the point are dropped.
      t1 = p.range.low;
      t2 = p.range.high;
    } else if (t2 < t1) {
      // A start or end where a closed curve closes takes the parameter that runs the interval from
      // the start to the end.
      geom::AtClosingPoint(*c, V(start), V(end), true, 10.0 * S().precision(), t1, t2);
      // Where the closing point does not explain the order, the ends are exchanged, so the
      // interval answered here increases even though the curve meets the given end before the
      // given start.
      if (t2 < t1) std::swap(t1, t2);
    }
    interval->value[0] = t1;
    interval->value[1] = t2;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_convert_parm_to_ki(PK_CURVE_t curve, double t, double* ki_t) {
  const char* fn = "PK_CURVE_convert_parm_to_ki";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    const store::CurveEnt* ce = nullptr;
    // Asks for the entity and not for an evaluable curve, so curves kept as data are accepted too.
    // Both interfaces use the same parameter, so a finite value is returned unchanged once the tag
    // has been checked.
    if (PK_ERROR_code_t e = GetCurveEnt(fn, curve, PK_CLASS_curve, &ce)) return e;
    if (!ki_t) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 3);
    if (!std::isfinite(t)) return Fail(fn, PK_ERROR_bad_parameter, curve, "the parameter is not a number", 2);
    *ki_t = t;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_make_curve_reversed(PK_CURVE_t curve, PK_CURVE_t* reversed) {
  const char* fn = "PK_CURVE_make_curve_reversed";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!reversed) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 2);
    // Makes a new record and leaves the given curve and whatever uses it alone. A null answer
    // means that this kind has no reversed form, which is reported as unsupported rather than as a
    // failure.
    geom::CurvePtr r = geom::MakeReversed(*c);
    if (!r) return Fail(fn, PK_ERROR_unsupported_operation, curve, "this kind of curve cannot be reversed");
    store::Builder b(S());
    *reversed = AddCurve(b, r);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_make_bcurve(PK_CURVE_t curve, PK_INTERVAL_t interval, PK_LOGICAL_t force_cubic,
                                     PK_LOGICAL_t force_non_rational, double tolerance, PK_BCURVE_t* bcurve,
                                     PK_LOGICAL_t* exact) {
  const char* fn = "PK_CURVE_make_bcurve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!bcurve) return Fail(fn, PK_ERROR_null_arg_address, curve, nullptr, 6);
    if (force_cubic || force_non_rational)
      return Fail(fn, PK_ERROR_unsupported_operation, curve, "cubic or non-rational conversion is not offered");
    const double t1 = interval.value[0], t2 = interval.value[1];
    if (!std::isfinite(t1) || !std::isfinite(t2) || !(t2 > t1))
      return Fail(fn, PK_ERROR_bad_parameter, curve, "the interval must be finite and increasing", 2);
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance)) return Fail(fn, PK_ERROR_bad_value, curve, "bad tolerance", 5);
    // A tolerance of zero asks for the session precision. Negative and NaN values were refused
    // above.
    const double tol = tolerance > 0.0 ? tolerance : S().precision();
    bool isExact = false;
    // The conversion itself reports whether the result is exact or an approximation within the
    // tolerance. The caller may pass a null address when the difference does not matter.
    geom::BCurvePtr bc = geom::MakeBCurve(*c, t1, t2, tol, isExact);
    if (!bc) return Fail(fn, PK_ERROR_operation_failed, curve, "the curve could not be converted");
    store::Builder b(S());
    *bcurve = AddCurve(b, bc);
    if (exact) *exact = isExact ? PK_LOGICAL_true : PK_LOGICAL_false;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_CURVE_output_vectors(PK_CURVE_t curve, PK_INTERVAL_t interval, int ignored, double chord_tol,
                                        double angle_tol, double max_chord, int* n_vectors, PK_VECTOR_t** vectors) {
  const char* fn = "PK_CURVE_output_vectors";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    (void)ignored;
    geom::CurvePtr c;
    if (PK_ERROR_code_t e = GetEvalCurve(fn, curve, &c)) return e;
    if (!n_vectors || !vectors) return Fail(fn, PK_ERROR_null_arg_address, curve);
    const double t1 = interval.value[0], t2 = interval.value[1];
    // An interval of no length is allowed and gives a single point. One that runs backwards is
    // refused, not turned round.
    if (!std::isfinite(t1) || !std::isfinite(t2) || t2 < t1) return Fail(fn, PK_ERROR_bad_parameter, curve, "bad interval", 2);
    if (!(chord_tol >= 0.0) || !(angle_tol >= 0.0) || !(max_chord >= 0.0))
      return Fail(fn, PK_ERROR_bad_value, curve, "negative tolerance");
    // Recursive halving until each chord meets the tolerances; the piece count is bounded.
    struct Sample { double t; Vec3 p, d; };
    // Each sample holds the first derivative beside the position, because the angle test compares
    // the directions at the two ends of a piece.
    auto at = [&](double t, Sample& s) {
      Vec3 d[2];
      if (!c->Eval(t, 1, d)) return false;
      s = {t, d[0], d[1]};
      return true;
    };
    std::vector<Sample> out;
    Sample a, b;
    if (!at(t1, a) || !at(t2, b)) return Fail(fn, PK_ERROR_eval_failure, curve);
    out.push_back(a);
    // Without a chord tolerance, a thousandth of the distance between the two end points is used:
    // ends 10 apart give 0.01.
    const double chord = chord_tol > 0.0 ? chord_tol : 1e-3 * std::max(1e-9, geom::Distance(a.p, b.p));
    // Stops further halving once this many points are out. Pieces still waiting add their right
    // end, so the polyline reaches the end of the interval and the count may go slightly over the
    // limit.
    const size_t limit = 100000;
    bool failed = false;
    // A lambda cannot name itself, so it is passed to itself as self. Once an evaluation fails,
    // the flag makes all the waiting calls return without doing more work.
    auto refine = [&](auto&& self, const Sample& l, const Sample& r, int depth) -> void {
      if (failed) return;
      Sample m;
      if (!at(0.5 * (l.t + r.t), m)) {
        failed = true;
        return;
      }
      const Vec3 mid = (l.p + r.p) * 0.5;
      // Flatness is measured at one place: the distance from the curve at the middle parameter to
      // the middle of the chord.
      bool split = geom::Distance(m.p, mid) > chord;
      if (angle_tol > 0.0 && geom::Norm(l.d) > 0 && geom::Norm(r.d) > 0) {
        const double cosang = geom::Dot(geom::Normalized(l.d), geom::Normalized(r.d));
        // Rounding can bring the dot product of two unit vectors just above 1, where acos would
        // give a NaN and the comparison would fail silently, so it is clamped first.
        split = split || std::acos(std::clamp(cosang, -1.0, 1.0)) > angle_tol;
      }
      if (max_chord > 0.0) split = split || geom::Distance(l.p, r.p) > max_chord;
      // The middle of an S-shaped piece can lie right on its chord, which would pass as flat. Four
      // forced levels cut every curve but a line into at least 16 pieces, 17 points, before the
      // tests decide.
      if (depth < 4 && c->Kind() != geom::CurveKind::Line) split = true;  // a few pieces at least
      if (split && depth < 24 && out.size() < limit) {
        // The left half is finished before the right one, which is what puts the points out in
        // increasing parameter order.
        self(self, l, m, depth + 1);
        self(self, m, r, depth + 1);
      } else {
        // A finished piece adds its right end alone, since its left end was added by the piece
        // before it, or by the push of the start point for the first piece. No point is therefore
        // given twice.
        out.push_back(r);
      }
    };
    if (t2 > t1) refine(refine, a, b, 0);
    if (failed) return Fail(fn, PK_ERROR_eval_failure, curve);
    std::vector<PK_VECTOR_t> pts;
    pts.reserve(out.size());
    for (const Sample& s : out) pts.push_back(P(s.p));
    HandOut(pts, n_vectors, vectors);
    return PK_ERROR_no_errors;
  });
}

// ---- Surfaces ----------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_SURF_ask_params(PK_SURF_t surf, PK_PARAM_sf_t params[2]) {
  const char* fn = "PK_SURF_ask_params";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::SurfacePtr s;
    if (PK_ERROR_code_t e = GetEvalSurf(fn, surf, &s)) return e;
    if (!params) return Fail(fn, PK_ERROR_null_arg_address, surf, nullptr, 2);
    const geom::SurfaceParamInfo p = s->Param();
    // The first record is the u direction and the second the v direction, so params must have room
    // for two.
    FillParam(p.u, params[0]);
    FillParam(p.v, params[1]);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_ask_uvbox(PK_SURF_t surf, PK_UVBOX_t* uvbox) {
  const char* fn = "PK_SURF_ask_uvbox";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::SurfacePtr s;
    if (PK_ERROR_code_t e = GetEvalSurf(fn, surf, &s)) return e;
    if (!uvbox) return Fail(fn, PK_ERROR_null_arg_address, surf, nullptr, 2);
    const geom::SurfaceParamInfo p = s->Param();
    // The box holds the low corner first and then the high corner: low u, low v, high u, high v.
    // These are the limits of the whole surface; PK_FACE_find_uvbox answers for the part a face
    // covers.
    uvbox->param[0] = Capped(p.u.range.low);
    uvbox->param[1] = Capped(p.v.range.low);
    uvbox->param[2] = Capped(p.u.range.high);
    uvbox->param[3] = Capped(p.v.range.high);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_eval(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs, PK_LOGICAL_t triangular,
                             PK_VECTOR_t* p) {
  return PK_SURF_eval_with_normal(surf, uv, n_u_derivs, n_v_derivs, triangular, p, nullptr);
}

PK_ERROR_code_t PK_SURF_eval_grid(PK_SURF_t surf, int n_u, const double* u_params, int n_v, const double* v_params,
                                  int n_u_derivs, int n_v_derivs, PK_LOGICAL_t triangular, PK_VECTOR_t* p) {
  const char* fn = "PK_SURF_eval_grid";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::SurfacePtr s;
    if (PK_ERROR_code_t e = GetEvalSurf(fn, surf, &s)) return e;
    // A parameter array may be null when its count is zero, but the output address is required
    // even for an empty grid.
    if (!p || (n_u > 0 && !u_params) || (n_v > 0 && !v_params)) return Fail(fn, PK_ERROR_null_arg_address, surf);
    if (n_u < 0 || n_v < 0) return Fail(fn, PK_ERROR_bad_value, surf, "a negative number of parameters", 1);
    if (n_u_derivs != 0 || n_v_derivs != 0 || triangular)
      return Fail(fn, PK_ERROR_unsupported_operation, surf, "only positions are offered on a grid", 5);
    // All parameters are tested before the first evaluation, so a bad one is reported before any
    // output is written.
    for (int i = 0; i < n_u; ++i)
      if (!std::isfinite(u_params[i])) return Fail(fn, PK_ERROR_bad_parameter, surf, "the parameters are not numbers", 2);
    for (int j = 0; j < n_v; ++j)
      if (!std::isfinite(v_params[j])) return Fail(fn, PK_ERROR_bad_parameter, surf, "the parameters are not numbers", 2);
    if (n_u == 0 || n_v == 0) return PK_ERROR_no_errors;
    // Widened before multiplying, so that a large grid does not overflow an int.
    const size_t count = static_cast<size_t>(n_u) * static_cast<size_t>(n_v);
    if (s->Kind() == geom::SurfaceKind::BSurface) {
      // A B-surface evaluates a grid a row at a time, to the bits of its single evaluations.
      const std::vector<double> us(u_params, u_params + n_u), vs(v_params, v_params + n_v);
      std::vector<Vec3> points(count);
      std::vector<unsigned char> ok(count, 0);
      static_cast<const geom::BSurface&>(*s).EvalGrid(us, vs, points.data(), ok.data());
      for (int i = 0; i < n_u; ++i)
        for (int j = 0; j < n_v; ++j) {
          // EvalGrid's points run with v fastest and the output runs with u fastest, so the
          // indices are exchanged. With n_u = 3 and n_v = 2, the point for i = 1, j = 0 is read
          // from place 2 and written to p[1].
          const size_t k = static_cast<size_t>(i) * n_v + j;
          if (!ok[k]) return Fail(fn, PK_ERROR_eval_failure, surf);
          p[i + static_cast<size_t>(n_u) * j] = P(points[k]);
        }
      return PK_ERROR_no_errors;
    }
    for (int j = 0; j < n_v; ++j)
      for (int i = 0; i < n_u; ++i) {
        // Other kinds are evaluated point by point, straight into the same u-fastest layout as
        // above. A failure ends the call, and the points before it have been written by then.
        Vec3 d[1];
        if (!s->Eval(u_params[i], v_params[j], 0, 0, d)) return Fail(fn, PK_ERROR_eval_failure, surf);
        p[i + static_cast<size_t>(n_u) * j] = P(d[0]);
      }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_eval_with_normal(PK_SURF_t surf, PK_UV_t uv, int n_u_derivs, int n_v_derivs,
                                         PK_LOGICAL_t triangular, PK_VECTOR_t* p, PK_VECTOR_t* normal) {
  const char* fn = normal ? "PK_SURF_eval_with_normal" : "PK_SURF_eval";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::SurfacePtr s;
    if (PK_ERROR_code_t e = GetEvalSurf(fn, surf, &s)) return e;
    if (!p) return Fail(fn, PK_ERROR_null_arg_address, surf, nullptr, 6);
    if (n_u_derivs < 0 || n_v_derivs < 0 || n_u_derivs > kMaxDerivs || n_v_derivs > kMaxDerivs)
      return Fail(fn, PK_ERROR_bad_value, surf, "bad number of derivatives", 3);
    if (triangular) return Fail(fn, PK_ERROR_unsupported_operation, surf, "the triangular layout is not offered", 5);
    const double u = uv.param[0], v = uv.param[1];
    if (!std::isfinite(u) || !std::isfinite(v)) return Fail(fn, PK_ERROR_bad_parameter, surf, "the parameters are not numbers", 2);
    // A B-surface's answers for the low orders are kept with the record: the same parameters asked
    // again give the kept vectors (evaluations that fail are not kept, and fail again as they did).
    const bool kept =
        s->Kind() == geom::SurfaceKind::BSurface && geom::SurfaceEvalMemo::Keeps(n_u_derivs, n_v_derivs);
    // The derivatives form a full rectangle with u fastest: the derivative of order i in u and j
    // in v stands at i + (n_u_derivs + 1) * j. Orders 1 and 1 give position, Su, Sv and Suv.
    const size_t count = static_cast<size_t>(n_u_derivs + 1) * (n_v_derivs + 1);
    if (kept) {
      const geom::SurfaceEvalMemo::Answer* a =
          s->Evaluations().Find(u, v, n_u_derivs, n_v_derivs, normal != nullptr);
      if (a) {
        for (size_t k = 0; k < count; ++k) p[k] = P(a->d[k]);
        if (normal) *normal = P(a->unit);
        return PK_ERROR_no_errors;
      }
    }
    // Shared by both ways of evaluating below, and does nothing for surfaces or orders that are
    // not kept. It records whether a normal came with the answer, so that a later request for the
    // normal does not find an answer without one.
    const auto keep = [&](const Vec3* d, const Vec3* n) {
      if (!kept) return;
      geom::SurfaceEvalMemo::Answer a;
      for (size_t k = 0; k < count; ++k) a.d[k] = d[k];
      if (n) a.unit = *n;
      s->Evaluations().Keep(u, v, n_u_derivs, n_v_derivs, n != nullptr, a);
    };
    if (normal && n_u_derivs <= 1 && n_v_derivs <= 1 && s->Kind() == geom::SurfaceKind::BSurface) {
      // A B-surface gives its position and first derivatives to the same bits whatever the orders
      // asked, and fails alike: its evaluation with the first derivatives, which its normal is made
      // from, serves the orders asked too, where evaluating them and then the normal evaluates twice.
      Vec3 d[4];
      // d is laid out for orders 1 and 1, two entries per v order: position, Su, Sv, Suv. The
      // normal is made from these before anything is handed out.
      if (!s->Eval(u, v, 1, 1, d)) return Fail(fn, PK_ERROR_eval_failure, surf);
      Vec3 n;
      if (!s->NormalFromFirstDerivs(u, v, d, n)) return Fail(fn, PK_ERROR_eval_failure, surf, "no normal there");
      Vec3 out[4];
      // Picks the orders asked for out of the 2 x 2 block and closes the gaps. For orders 0 in u
      // and 1 in v, d[0] goes to out[0] and Sv moves from d[2] to out[1].
      for (int j = 0; j <= n_v_derivs; ++j)
        for (int i = 0; i <= n_u_derivs; ++i) out[i + (n_u_derivs + 1) * j] = d[i + 2 * j];
      for (size_t k = 0; k < count; ++k) p[k] = P(out[k]);
      *normal = P(n);
      keep(out, &n);
      return PK_ERROR_no_errors;
    }
    // The usual orders on the stack.
    Vec3 stack[9];
    std::vector<Vec3> heap;
    Vec3* d = stack;
    // Nine vectors are enough for orders up to 2 and 2. Orders 3 and 2 need 12 and use the heap
    // vector, which stays empty otherwise and must live as long as d points into it.
    if (count > std::size(stack)) {
      heap.resize(count);
      d = heap.data();
    }
    if (!s->Eval(u, v, n_u_derivs, n_v_derivs, d)) return Fail(fn, PK_ERROR_eval_failure, surf);
    Vec3 n;
    // The normal is found before p is written, so a point without a normal fails with the caller's
    // array unchanged.
    if (normal && !s->Normal(u, v, n)) return Fail(fn, PK_ERROR_eval_failure, surf, "no normal there");
    for (size_t k = 0; k < count; ++k) p[k] = P(d[k]);
    if (normal) *normal = P(n);
    keep(d, normal ? &n : nullptr);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_eval_curvature(PK_SURF_t surf, PK_UV_t uv, PK_VECTOR_t* normal, PK_VECTOR_t* d1,
                                       PK_VECTOR_t* d2, double* k1, double* k2) {
  const char* fn = "PK_SURF_eval_curvature";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::SurfacePtr s;
    if (PK_ERROR_code_t e = GetEvalSurf(fn, surf, &s)) return e;
    if (!normal || !d1 || !d2 || !k1 || !k2) return Fail(fn, PK_ERROR_null_arg_address, surf);
    double u = uv.param[0], v = uv.param[1];
    if (!std::isfinite(u) || !std::isfinite(v)) return Fail(fn, PK_ERROR_bad_parameter, surf, "the parameters are not numbers", 2);
    Vec3 n;
    // The normal comes from the surface itself and not from the cross product of the derivatives,
    // because it is also used at degenerate points, where that product vanishes.
    if (!s->Normal(u, v, n)) return Fail(fn, PK_ERROR_eval_failure, surf, "no normal there");
    Vec3 e[9];
    // Laid out with three entries per v order, so e[1] is Su, e[2] Suu, e[3] Sv, e[4] Suv and e[6]
    // Svv. The index numbers below rest on this.
    if (!s->Eval(u, v, 2, 2, e)) return Fail(fn, PK_ERROR_eval_failure, surf);
    double E = geom::Dot(e[1], e[1]), F = geom::Dot(e[1], e[3]), G = geom::Dot(e[3], e[3]);
    // E G - F F is the squared length of Su x Sv. It falls to zero where the parameter lines
    // collapse or run along each other, and the division by det further down would then break.
    if (!(E * G - F * F > 1e-24 * std::max(1.0, E * G))) {
      // A degenerate point (pole, apex): the curvature of a point beside it.
      const geom::SurfaceParamInfo pi = s->Param();
      const geom::Interval wv = geom::SearchWindow(pi.v);
      const double h = 1e-6 * std::max(1.0, std::min(1.0, wv.Length()));
      // Steps to lower v, or to higher v where that would leave the window. The u value stays, and
      // so does the normal found at the point that was asked for.
      v = (v - h >= wv.low) ? v - h : v + h;
      if (!s->Eval(u, v, 2, 2, e)) return Fail(fn, PK_ERROR_eval_failure, surf);
      E = geom::Dot(e[1], e[1]);
      F = geom::Dot(e[1], e[3]);
      G = geom::Dot(e[3], e[3]);
    }
    const double det = E * G - F * F;
    // Still degenerate after the step aside, so no tangent plane basis can be formed. The negated
    // comparison catches a NaN too.
    if (!(det > 0.0)) return Fail(fn, PK_ERROR_degenerate, surf, "the surface is degenerate there");
    // The shape operator in an orthonormal basis (t1, t2) of the tangent plane: symmetric, so its
    // eigenvalues come without cancellation. Curvatures are positive where the surface bends away
    // from the normal, i.e. of -II.
    const Vec3 t1 = geom::Normalized(e[1]);
    // Perpendicular to the normal and to t1, so that n, t1, t2 are right-handed.
    const Vec3 t2 = geom::Normalized(geom::Cross(n, t1));
    // Coordinates of t1 and t2 in the (Su, Sv) basis.
    const double a1 = 1.0 / std::sqrt(E), b1 = 0.0;
    // The products of t2 with Su and Sv are the right-hand side of a 2 x 2 system with the matrix
    // E, F, F, G. The next line solves it by Cramer's rule for t2 = a2 Su + b2 Sv.
    const double r1 = geom::Dot(t2, e[1]), r2 = geom::Dot(t2, e[3]);
    const double a2 = (G * r1 - F * r2) / det, b2 = (E * r2 - F * r1) / det;
    // The minus signs give the convention named above. On a sphere of radius 2 with outward normal
    // and E = 4, Suu . n is -2, so L = 2, and with a1 = 1/2 the curvature m11 is 1/2, positive as
    // it should be.
    const double L = -geom::Dot(e[2], n), M = -geom::Dot(e[4], n), N = -geom::Dot(e[6], n);
    // The second fundamental form applied to two tangent vectors, each given by its coordinates in
    // the (Su, Sv) basis.
    auto II = [&](double xa, double xb, double ya, double yb) { return xa * ya * L + (xa * yb + xb * ya) * M + xb * yb * N; };
    const double m11 = II(a1, b1, a1, b1), m12 = II(a1, b1, a2, b2), m22 = II(a2, b2, a2, b2);
    const double mean = 0.5 * (m11 + m22);
    // The eigenvalues of a symmetric 2 x 2 matrix are its mean diagonal plus and minus this
    // radius. For m11 = m22 = 2 and m12 = 1 they are 3 and 1. The radius is not negative, so k1 is
    // the larger curvature by sign and k2 the smaller.
    const double rad = std::hypot(0.5 * (m11 - m22), m12);
    const double c1 = mean + rad, c2 = mean - rad;
    // Eigenvector of c1 in (t1, t2).
    double x = 1.0, y = 0.0;
    // When both curvatures agree, as on a sphere or a plane, every tangent direction is principal
    // and the equations below carry nothing but rounding noise. The starting values then leave t1
    // as the direction.
    if (rad > 1e-12 * std::max(1.0, std::fabs(mean))) {
      const double p1 = m12, q1 = c1 - m11;  // (m11 - c1) x + m12 y = 0
      const double p2 = c1 - m22, q2 = m12;  // m12 x + (m22 - c1) y = 0
      // Both rows describe the same direction, but one of them may vanish. With m11 = 5, m22 = 1
      // and m12 = 0 the first gives (0, 0) and the second (4, 0), so the longer one is used.
      if (std::hypot(p1, q1) >= std::hypot(p2, q2)) {
        x = p1;
        y = q1;
      } else {
        x = p2;
        y = q2;
      }
    }
    // The second direction is the normal crossed with this one. It needs no eigenvector of its
    // own, since the principal directions of a symmetric form are perpendicular.
    Vec3 dir1 = geom::Normalized(t1 * x + t2 * y);
    if (geom::Norm(dir1) == 0.0) return Fail(fn, PK_ERROR_degenerate, surf);
    *normal = P(n);
    *d1 = P(dir1);
    *d2 = P(geom::Cross(n, dir1));
    *k1 = c1;
    *k2 = c2;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_SURF_parameterise_vector(PK_SURF_t surf, PK_VECTOR_t vector, PK_UV_t* uv) {
  const char* fn = "PK_SURF_parameterise_vector";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    geom::SurfacePtr s;
    if (PK_ERROR_code_t e = GetEvalSurf(fn, surf, &s)) return e;
    if (!uv) return Fail(fn, PK_ERROR_null_arg_address, surf, nullptr, 3);
    if (!Finite(vector)) return Fail(fn, PK_ERROR_bad_value, surf, "the position is not a number", 2);
    Vec2 q{};
    // As for curves, the position is not required to lie on the surface, and the distance is not
    // reported.
    if (!s->Parameterise(V(vector), q)) return Fail(fn, PK_ERROR_eval_failure, surf);
    uv->param[0] = q.u;
    uv->param[1] = q.v;
    return PK_ERROR_no_errors;
  });
}

// ---- Edges and fins ---------------------------------------------------------------------------------------

PK_ERROR_code_t PK_EDGE_ask_curve(PK_EDGE_t edge, PK_CURVE_t* curve) {
  // An edge without a curve is not an error here: the tag answered is then null, as for a new edge
  // made by an Euler operator.
  const char* fn = "PK_EDGE_ask_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err);
    if (!e) return err;
    if (!curve) return Fail(fn, PK_ERROR_null_arg_address, edge, nullptr, 2);
    *curve = e->curve;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_ask_oriented_curve(PK_EDGE_t edge, PK_CURVE_t* curve, PK_LOGICAL_t* orientation) {
  const char* fn = "PK_EDGE_ask_oriented_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err);
    if (!e) return err;
    if (!curve || !orientation) return Fail(fn, PK_ERROR_null_arg_address, edge);
    // A curve tag that leads to no geometry is answered as no curve with a false orientation,
    // whereas PK_EDGE_ask_curve returns the stored tag as it is.
    geom::CurvePtr c = geom::CurveOfTag(S(), e->curve);
    *curve = c ? e->curve : 0;
    *orientation = (c && c->IsPositive()) ? PK_LOGICAL_true : PK_LOGICAL_false;
    return PK_ERROR_no_errors;
  });
}

namespace {

// The geometry answer shared by edges and fins; `known_ends` gives the ends of the interval when they
// were found before (else they are evaluated when asked for).
PK_ERROR_code_t AnswerGeometry(const char* fn, PK_ENTITY_t topol, bool have, const geom::CurveUse& use,
                               PK_LOGICAL_t want_interval, PK_CURVE_t* curve, PK_CLASS_t* curve_class,
                               PK_VECTOR_t* ends, PK_INTERVAL_t* interval, PK_LOGICAL_t* sense,
                               const Vec3* known_ends = nullptr) {
  // No curve is a valid answer. The curve, class and sense get their null values, but ends and
  // interval are left untouched, so the caller must look at the curve before reading them.
  if (!have) {
    if (curve) *curve = 0;
    if (curve_class) *curve_class = PK_CLASS_null;
    if (sense) *sense = PK_LOGICAL_false;
    return PK_ERROR_no_errors;
  }
  Vec3 a[1], b[1];
  if (want_interval && known_ends) {
    a[0] = known_ends[0];
    b[0] = known_ends[1];
  } else if (want_interval) {
    // The ends are evaluated before any output is written, so a failure here changes nothing for
    // the caller.
    if (!use.geom->Eval(use.interval.low, 0, a) || !use.geom->Eval(use.interval.high, 0, b))
      return Fail(fn, PK_ERROR_eval_failure, topol);
  }
  // The class comes from the store's entity when the tag names one, and from the geometry record
  // itself otherwise.
  const store::CurveEnt* ce = S().Get<store::CurveEnt>(use.curve);
  if (curve) *curve = use.curve;
  if (curve_class) *curve_class = ce ? ce->cls : geom::CurveClass(*use.geom);
  if (want_interval) {
    if (ends) {
      ends[0] = P(a[0]);
      ends[1] = P(b[0]);
    }
    if (interval) {
      interval->value[0] = use.interval.low;
      interval->value[1] = use.interval.high;
    }
  }
  // The sense says whether the owning edge or fin runs along the curve's increasing parameter. The
  // interval stays in increasing order, so a false sense means the ends are met from ends[1] to
  // ends[0].
  if (sense) *sense = use.along ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

// The geometry last found for each fin, with the store's shape revision it was found at: while that
// holds no topology or geometry has changed and the answer is the one that would be found again.
// Recognition asks for the geometry of the same fins over and over (co-edge parameters, ends, senses).
// Failures are not kept: each is reported again.
struct KeptFinGeometry {
  std::uint64_t revision = 0;
  // False is a kept answer too: it stands for a fin that has no curve of its own and none on its
  // edge.
  bool have = false;
  geom::CurveUse use;
  bool ends_found = false;  // ends holds the ends of the interval
  Vec3 ends[2];
};

bool SameUse(const geom::CurveUse& a, const geom::CurveUse& b) {
  // Compares the same record and the same bits, which is stricter than equal numbers: 0.0 and -0.0
  // differ. A needless mismatch costs one more evaluation of the ends. The direction is not
  // compared, as the ends do not depend on it.
  return a.geom == b.geom && std::memcmp(&a.interval, &b.interval, sizeof(geom::Interval)) == 0;
}

std::unordered_map<PK_FIN_t, KeptFinGeometry>& KeptFinGeometries() {
  // One map for the whole process, made at the first call. The registration is a static as well,
  // so its callback is entered once, and it is declared after the map that it empties.
  static std::unordered_map<PK_FIN_t, KeptFinGeometry> kept;
  static const store::TagCacheRegistration registration([] { kept.clear(); });
  return kept;
}

}  // namespace

PK_ERROR_code_t PK_EDGE_ask_geometry(PK_EDGE_t edge, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                     PK_CLASS_t* curve_class, PK_VECTOR_t* ends, PK_INTERVAL_t* interval,
                                     PK_LOGICAL_t* sense) {
  const char* fn = "PK_EDGE_ask_geometry";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err);
    if (!e) return err;
    geom::CurveUse use;
    bool have = false;
    // An edge without a curve goes on with have still false and gets the null answer, even when
    // the interval was asked for.
    if (e->curve) {
      geom::CurvePtr c = geom::CurveOfTag(S(), e->curve);
      if (c && !c->IsEvaluable()) {
        // Kept as data: the curve is known, its interval is not.
        if (want_interval) return Fail(fn, PK_ERROR_unsupported_operation, edge, "the edge's curve cannot be evaluated");
        // The use is filled by hand with what is known without evaluating: tag, record and
        // direction. The interval keeps its default, which is not read because want_interval is
        // false on this path.
        use.curve = e->curve;
        use.geom = c;
        use.along = c->IsPositive();
        have = true;
      } else {
        have = geom::EdgeCurveUse(S(), *e, use);
        if (!have) return Fail(fn, PK_ERROR_eval_failure, edge, "the edge's interval could not be found");
      }
    }
    return AnswerGeometry(fn, edge, have, use, want_interval, curve, curve_class, ends, interval, sense);
  });
}

PK_ERROR_code_t PK_EDGE_find_interval(PK_EDGE_t edge, PK_INTERVAL_t* interval) {
  const char* fn = "PK_EDGE_find_interval";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err);
    if (!e) return err;
    if (!interval) return Fail(fn, PK_ERROR_null_arg_address, edge, nullptr, 2);
    // Here a missing curve is an error, unlike in PK_EDGE_ask_geometry, because the interval is
    // the whole answer.
    if (!e->curve) return Fail(fn, PK_ERROR_missing_geom, edge, "the edge has no curve");
    geom::CurveUse use;
    if (!geom::EdgeCurveUse(S(), *e, use)) return Fail(fn, PK_ERROR_eval_failure, edge);
    interval->value[0] = use.interval.low;
    interval->value[1] = use.interval.high;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_EDGE_contains_vector(PK_EDGE_t edge, PK_VECTOR_t vector, PK_TOPOL_t* topol) {
  const char* fn = "PK_EDGE_contains_vector";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err);
    if (!e) return err;
    if (!topol) return Fail(fn, PK_ERROR_null_arg_address, edge, nullptr, 3);
    if (!Finite(vector)) return Fail(fn, PK_ERROR_bad_value, edge, "the position is not a number", 2);
    const Vec3 p = V(vector);
    // The widest of three distances decides: the edge's own tolerance, ten times the session
    // precision, and a share of the position's size that covers rounding far from the origin. At
    // 1000 from the origin that share is 1e-9.
    const double tol = std::max({e->tolerance, 10.0 * S().precision(), 1e-12 * geom::Norm(p)});
    // The vertices come before the edge, so a position at an end is answered with the vertex and
    // not with the edge. A vertex that is more tolerant than the edge widens the reach at that
    // end. An end that names no vertex is skipped.
    for (store::Tag v : {e->start, e->end}) {
      const store::Vertex* vx = S().Get<store::Vertex>(v);
      Vec3 q;
      if (vx && geom::VertexPosition(S(), v, q) && geom::Distance(p, q) <= std::max(tol, vx->tolerance)) {
        *topol = v;
        return PK_ERROR_no_errors;
      }
    }
    // Recognition asks whether a point lies on each edge of a face in turn: most are far from it, and
    // their boxes tell so at once.
    if (geom::EdgeBeyondReach(S(), edge, p, tol)) {
      *topol = 0;
      return PK_ERROR_no_errors;
    }
    // Reached when the box cannot rule the edge out. A search that finds nothing is answered like
    // a position too far away, with a null tag and no error.
    geom::NearestResult r;
    *topol = (geom::NearestOnTopol(S(), edge, p, r) && r.distance <= tol) ? edge : 0;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FIN_ask_geometry(PK_FIN_t fin, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                    PK_CLASS_t* curve_class, PK_VECTOR_t* ends, PK_INTERVAL_t* interval,
                                    PK_LOGICAL_t* sense) {
  const char* fn = "PK_FIN_ask_geometry";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Fin* f = Lookup<store::Fin>(fn, fin, &err);
    if (!f) return err;
    auto& kept = KeptFinGeometries();
    const std::uint64_t revision = S().shape_revision();
    auto it = kept.find(fin);
    // An entry from an older revision is not used as the answer, but it stays in the map for now,
    // because its ends may still be worth taking over below.
    if (it == kept.end() || it->second.revision != revision) {
      KeptFinGeometry k;
      k.revision = revision;
      const store::Edge* e = S().Get<store::Edge>(f->edge);
      // A fin may have a curve of its own or rely on its edge's curve. With neither, have stays
      // false and that is what gets kept.
      if (f->curve || (e && e->curve)) {
        k.have = geom::FinCurveUse(S(), *f, k.use);
        // Returning here leaves the map as it was. A stale entry does no harm, since its revision
        // no longer matches and the next call searches again.
        if (!k.have) return Fail(fn, PK_ERROR_eval_failure, fin, "the fin's interval could not be found");
      }
      // The ends are a function of the curve and the interval alone: when the use found again is the
      // one kept (to the bit), so are its ends.
      if (it != kept.end() && it->second.ends_found && k.have && it->second.have && SameUse(it->second.use, k.use)) {
        k.ends_found = true;
        k.ends[0] = it->second.ends[0];
        k.ends[1] = it->second.ends[1];
      }
      // Bounds the map at 32768 fins by emptying it. This ends the life of the old entry that it
      // points to, so the ends must be copied out before this line, and it is set anew right
      // after.
      if (kept.size() >= 1 << 15) kept.clear();
      it = kept.insert_or_assign(fin, std::move(k)).first;
    }
    KeptFinGeometry& k = it->second;
    // The ends are evaluated on first demand and written into the kept entry through the
    // reference, so callers who do not want the interval do not pay for them.
    if (k.have && want_interval && !k.ends_found) {
      Vec3 a[1], b[1];
      if (!k.use.geom->Eval(k.use.interval.low, 0, a) || !k.use.geom->Eval(k.use.interval.high, 0, b))
        return Fail(fn, PK_ERROR_eval_failure, fin);
      k.ends[0] = a[0];
      k.ends[1] = b[0];
      k.ends_found = true;
    }
    return AnswerGeometry(fn, fin, k.have, k.use, want_interval, curve, curve_class, ends, interval, sense,
                          k.ends_found ? k.ends : nullptr);
  });
}

PK_ERROR_code_t PK_FIN_ask_oriented_curve(PK_FIN_t fin, PK_CURVE_t* curve, PK_LOGICAL_t* orientation) {
  const char* fn = "PK_FIN_ask_oriented_curve";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Fin* f = Lookup<store::Fin>(fn, fin, &err);
    if (!f) return err;
    if (!curve || !orientation) return Fail(fn, PK_ERROR_null_arg_address, fin);
    const store::Edge* e = S().Get<store::Edge>(f->edge);
    if (f->curve) {
      geom::CurveUse use;
      // The direction normally comes out of finding the fin's interval. When that fails, the
      // curve's own sense is used, so this call still answers where PK_FIN_ask_geometry reports an
      // error.
      if (!geom::FinCurveUse(S(), *f, use)) {
        geom::CurvePtr c = geom::CurveOfTag(S(), f->curve);
        use.along = c && c->IsPositive();
      }
      *curve = f->curve;
      *orientation = use.along ? PK_LOGICAL_true : PK_LOGICAL_false;
      return PK_ERROR_no_errors;
    }
    // Without its own curve the fin uses the edge's. Its direction agrees when curve sense and fin
    // sense are the same: a positive curve on a negative fin gives false, a negative curve on a
    // negative fin gives true.
    geom::CurvePtr c = e ? geom::CurveOfTag(S(), e->curve) : nullptr;
    *curve = c ? e->curve : 0;
    *orientation = (c && (c->IsPositive() == f->positive)) ? PK_LOGICAL_true : PK_LOGICAL_false;
    return PK_ERROR_no_errors;
  });
}

// ---- Faces and boxes --------------------------------------------------------------------------------------

PK_ERROR_code_t PK_FACE_ask_surf(PK_FACE_t face, PK_SURF_t* surf) {
  const char* fn = "PK_FACE_ask_surf";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err);
    if (!f) return err;
    if (!surf) return Fail(fn, PK_ERROR_null_arg_address, face, nullptr, 2);
    *surf = f->surface;
    return PK_ERROR_no_errors;
  });
}

// The orientation is true when the face normal is the surface normal dS/du x dS/dv: the face's sense
// and the surface's own sense agree.
PK_ERROR_code_t PK_FACE_ask_oriented_surf(PK_FACE_t face, PK_SURF_t* surf, PK_LOGICAL_t* orientation) {
  const char* fn = "PK_FACE_ask_oriented_surf";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err);
    if (!f) return err;
    if (!surf || !orientation) return Fail(fn, PK_ERROR_null_arg_address, face);
    geom::SurfacePtr s = geom::SurfaceOfTag(S(), f->surface);
    // A face without surface geometry is treated as if the surface were positive, so the
    // orientation is then simply the sense of the face.
    const bool surfPositive = !s || s->IsPositive();
    *surf = f->surface;
    *orientation = (surfPositive == f->positive) ? PK_LOGICAL_true : PK_LOGICAL_false;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_find_uvbox(PK_FACE_t face, PK_UVBOX_t* uvbox) {
  const char* fn = "PK_FACE_find_uvbox";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err);
    if (!f) return err;
    if (!uvbox) return Fail(fn, PK_ERROR_null_arg_address, face, nullptr, 2);
    if (!f->surface) return Fail(fn, PK_ERROR_missing_geom, face, "the face has no surface");
    geom::SurfacePtr s = geom::SurfaceOfTag(S(), f->surface);
    // Tested ahead of the domain so that a surface kept as data is reported as unsupported and not
    // as a failed evaluation.
    if (s && !s->IsEvaluable()) return Fail(fn, PK_ERROR_unsupported_operation, face, "the face's surface cannot be evaluated");
    geom::FaceDomain d;
    if (!geom::BuildFaceDomain(S(), *f, d)) return Fail(fn, PK_ERROR_eval_failure, face);
    uvbox->param[0] = d.ubox.low;
    uvbox->param[1] = d.vbox.low;
    uvbox->param[2] = d.ubox.high;
    uvbox->param[3] = d.vbox.high;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TOPOL_find_box(PK_TOPOL_t topol, PK_BOX_t* box) {
  const char* fn = "PK_TOPOL_find_box";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckEntity(fn, topol, PK_CLASS_topol)) return e;
    if (!box) return Fail(fn, PK_ERROR_null_arg_address, topol, nullptr, 2);
    // Runs before the box is worked out, as it does before the other questions about faces below;
    // keep it ahead of the call that reads the geometry.
    PrepareFacesForQuestion(topol);
    double b[6];
    if (!geom::TopolBox(S(), topol, b)) return Fail(fn, PK_ERROR_missing_geom, topol, "the entity has no geometry to box");
    for (int k = 0; k < 6; ++k) box->coord[k] = b[k];
    return PK_ERROR_no_errors;
  });
}

namespace {

PK_ERROR_code_t FindExtreme(const char* fn, PK_ENTITY_t topol, PK_CLASS_t cls, PK_VECTOR_t d1, PK_VECTOR_t d2,
                            PK_VECTOR_t d3, PK_VECTOR_t* point, PK_TOPOL_t* on) {
  // The body shared by the face and body versions, which differ in the class they accept and the
  // name they report. The tag answered names the entity that carries the extreme point, and its
  // output address may be null.
  if (PK_ERROR_code_t e = CheckEntity(fn, topol, cls)) return e;
  if (!point) return Fail(fn, PK_ERROR_null_arg_address, topol, nullptr, 5);
  if (!Finite(d1) || !Finite(d2) || !Finite(d3)) return Fail(fn, PK_ERROR_bad_value, topol, "a direction is not a number");
  const Vec3 a = V(d1);
  // The first direction has to have a length. The other two are tested for finite values alone.
  if (!(geom::Norm(a) > 0.0)) return Fail(fn, PK_ERROR_bad_value, topol, "the first direction is zero", 2);
  Vec3 p;
  store::Tag t = 0;
  if (!geom::ExtremeOfTopol(S(), topol, geom::Normalized(a), geom::Normalized(V(d2)), geom::Normalized(V(d3)), p, t))
    return Fail(fn, PK_ERROR_missing_geom, topol, "the entity has no geometry");
  *point = P(p);
  if (on) *on = t;
  return PK_ERROR_no_errors;
}

}  // namespace

PK_ERROR_code_t PK_FACE_find_extreme(PK_FACE_t face, PK_VECTOR_t d1, PK_VECTOR_t d2, PK_VECTOR_t d3, PK_VECTOR_t* point,
                                     PK_TOPOL_t* topol) {
  const char* fn = "PK_FACE_find_extreme";
  return Guard(fn, [&] { return FindExtreme(fn, face, PK_CLASS_face, d1, d2, d3, point, topol); });
}

PK_ERROR_code_t PK_BODY_find_extreme(PK_BODY_t body, PK_VECTOR_t d1, PK_VECTOR_t d2, PK_VECTOR_t d3, PK_VECTOR_t* point,
                                     PK_TOPOL_t* topol) {
  const char* fn = "PK_BODY_find_extreme";
  return Guard(fn, [&] { return FindExtreme(fn, body, PK_CLASS_body, d1, d2, d3, point, topol); });
}

// ---- Distances --------------------------------------------------------------------------------------------

namespace {

struct RangeOptions {
  // A negative value means no limit. Zero is a real limit that accepts a coincident point and
  // nothing else, so it could not serve as the default.
  double max_separation = -1.0;  // < 0: none
};

template <class O>
PK_ERROR_code_t ReadRangeOptions(const char* fn, PK_ENTITY_t e, const O* o, int version, RangeOptions& r) {
  // A template because the two option records are different types that share these field names.
  // Null options mean the defaults, and r keeps its initial values. version is the newest layout
  // the calling function knows.
  if (!o) return PK_ERROR_no_errors;
  if (o->o_t_version < 1 || o->o_t_version > version) return Fail(fn, PK_ERROR_bad_option_data, e, "unknown option version");
  if (o->opt != PK_range_opt_no_guess_c) return Fail(fn, PK_ERROR_bad_option_data, e, "unknown guess option");
  if (o->range_type != PK_range_type_closest_c) return Fail(fn, PK_ERROR_bad_option_data, e, "only the closest range is offered");
  if (o->have_max_separation) {
    if (!(o->max_separation >= 0.0)) return Fail(fn, PK_ERROR_bad_option_data, e, "bad maximum separation");
    r.max_separation = o->max_separation;
  }
  return PK_ERROR_no_errors;
}

void FillRange(const Vec3& p, const Vec3& q, PK_ENTITY_t on, double a, double b, PK_range_1_r_t* range) {
  if (!range) return;
  // The distance is measured between the given position and the point found. What the two
  // parameters hold depends on the entity: t and 0 for a curve, u and v for a surface, zeros for a
  // point.
  range->distance = geom::Distance(p, q);
  range->end.vector = P(q);
  range->end.entity = on;
  range->end.parameters[0] = a;
  range->end.parameters[1] = b;
}

}  // namespace

PK_ERROR_code_t PK_GEOM_range_vector(PK_GEOM_t g, PK_VECTOR_t vector, const PK_GEOM_range_vector_o_t* options,
                                     PK_range_result_t* result, PK_range_1_r_t* range) {
  const char* fn = "PK_GEOM_range_vector";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_CLASS_t cls = PK_CLASS_null;
    if (PK_ERROR_code_t e = CheckEntity(fn, g, PK_CLASS_geom, &cls)) return e;
    if (!result) return Fail(fn, PK_ERROR_null_arg_address, g, nullptr, 4);
    RangeOptions ro;
    if (PK_ERROR_code_t e = ReadRangeOptions(fn, g, options, 2, ro)) return e;
    if (!Finite(vector)) return Fail(fn, PK_ERROR_bad_value, g, "the position is not a number", 2);
    const Vec3 p = V(vector);
    Vec3 q;
    double a = 0.0, b = 0.0;
    // The kind is found by asking the store for each record type in turn, since the class check
    // above lets any geometry through. Geometry of another kind ends in the error at the bottom.
    if (const store::PointEnt* pt = S().Get<store::PointEnt>(g)) {
      if (!pt->geom) return Fail(fn, PK_ERROR_missing_geom, g);
      q = pt->geom->Pvec();
    } else if (S().Get<store::CurveEnt>(g)) {
      geom::CurvePtr c;
      if (PK_ERROR_code_t e = GetEvalCurve(fn, g, &c)) return e;
      double t = 0.0;
      Vec3 d[1];
      // The search gives a parameter, so the nearest point comes from evaluating there. The
      // surface branch does the same with u and v.
      if (!c->Parameterise(p, t) || !c->Eval(t, 0, d)) return Fail(fn, PK_ERROR_eval_failure, g);
      q = d[0];
      a = t;
    } else if (S().Get<store::SurfaceEnt>(g)) {
      geom::SurfacePtr s;
      if (PK_ERROR_code_t e = GetEvalSurf(fn, g, &s)) return e;
      Vec2 uv{};
      Vec3 d[1];
      if (!s->Parameterise(p, uv) || !s->Eval(uv.u, uv.v, 0, 0, d)) return Fail(fn, PK_ERROR_eval_failure, g);
      q = d[0];
      a = uv.u;
      b = uv.v;
    } else {
      return Fail(fn, PK_ERROR_wrong_entity, g, "not a point, curve or surface");
    }
    // Too far away is an answer and not an error: the call succeeds with not found and range stays
    // unwritten. A point exactly at the limit is still found.
    if (ro.max_separation >= 0.0 && geom::Distance(p, q) > ro.max_separation) {
      *result = PK_range_result_not_found_c;
      return PK_ERROR_no_errors;
    }
    *result = PK_range_result_found_c;
    FillRange(p, q, g, a, b, range);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_TOPOL_range_vector(PK_TOPOL_t topol, PK_VECTOR_t vector, const PK_TOPOL_range_vector_o_t* options,
                                      PK_range_result_t* result, PK_range_1_r_t* range) {
  const char* fn = "PK_TOPOL_range_vector";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckEntity(fn, topol, PK_CLASS_topol)) return e;
    if (!result) return Fail(fn, PK_ERROR_null_arg_address, topol, nullptr, 4);
    RangeOptions ro;
    if (PK_ERROR_code_t e = ReadRangeOptions(fn, topol, options, 3, ro)) return e;
    // The bound field belongs to version 3 of the options. It must not be read for older versions,
    // because a caller built with those may pass a record that ends before it.
    if (options && options->o_t_version >= 3 && options->bound != PK_range_bound_ignore_c)
      return Fail(fn, PK_ERROR_bad_option_data, topol, "unknown bound option");
    if (!Finite(vector)) return Fail(fn, PK_ERROR_bad_value, topol, "the position is not a number", 2);
    const Vec3 p = V(vector);
    PrepareFacesForQuestion(topol);
    geom::NearestResult r;
    if (!geom::NearestOnTopol(S(), topol, p, r)) return Fail(fn, PK_ERROR_missing_geom, topol, "the entity has no geometry");
    if (ro.max_separation >= 0.0 && r.distance > ro.max_separation) {
      *result = PK_range_result_not_found_c;
      return PK_ERROR_no_errors;
    }
    *result = PK_range_result_found_c;
    // The entity reported is the one the nearest point was found on, which may be a part of the
    // topology asked about, and the parameters belong to that entity.
    FillRange(p, r.point, r.entity, r.params[0], r.params[1], range);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_contains_foot(PK_FACE_t face, PK_VECTOR_t vector, PK_LOGICAL_t* contains, PK_VECTOR_t* foot) {
  const char* fn = "PK_FACE_contains_foot";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err);
    if (!f) return err;
    if (!contains) return Fail(fn, PK_ERROR_null_arg_address, face, nullptr, 3);
    if (!Finite(vector)) return Fail(fn, PK_ERROR_bad_value, face, "the position is not a number", 2);
    *contains = PK_LOGICAL_false;
    const Vec3 p = V(vector);
    PrepareFacesForQuestion(face);
    // The first answer of the nearest-point search on a face (NearestOnTopol): the foot on the
    // surface, taken when the face's domain holds its parameters.
    geom::FaceDomain d;
    // A face whose domain cannot be built is answered with false and no error, using the value set
    // at the start. The foot is left untouched, as in every false answer.
    if (!geom::BuildFaceDomain(S(), *f, d)) return PK_ERROR_no_errors;
    Vec2 uv{};
    Vec3 q[1];
    // The order of the three tests matters: the first fills uv, which the other two read. A foot
    // on the surface but outside the face's boundary fails the last one.
    if (d.surface->Parameterise(p, uv) && d.surface->Eval(uv.u, uv.v, 0, 0, q) && geom::DomainContains(d, uv)) {
      *contains = PK_LOGICAL_true;
      if (foot) *foot = P(q[0]);
    }
    return PK_ERROR_no_errors;
  });
}

// ---- Vectors and transforms -------------------------------------------------------------------------------

PK_ERROR_code_t PK_VECTOR_perpendicular(PK_VECTOR_t vector, PK_VECTOR_t hint, PK_VECTOR_t* perpendicular) {
  const char* fn = "PK_VECTOR_perpendicular";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    // No check that the session is started: this is plain vector arithmetic and does not touch the
    // store.
    if (!perpendicular) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    if (!Finite(vector) || !Finite(hint)) return Fail(fn, PK_ERROR_bad_value, 0, "a vector is not a number");
    const Vec3 v = V(vector);
    const double n = geom::Norm(v);
    if (!(n > 0.0)) return Fail(fn, PK_ERROR_bad_value, 0, "the vector is zero", 1);
    const Vec3 a = v / n;
    const Vec3 h = V(hint);
    Vec3 r;
    if (geom::Norm(h) > 0.0) {
      // The result is perpendicular to the vector and to the hint as well; it is not the hint
      // squared up. Vector (0, 0, 1) with hint (1, 0, 0) gives (0, 1, 0).
      const Vec3 c = geom::Cross(a, geom::Normalized(h));
      if (geom::Norm(c) > 1e-12) r = geom::Normalized(c);
    }
    // r is still zero when there was no hint or the hint runs along the vector. The test relies on
    // a new Vec3 starting at zero.
    if (geom::Norm(r) == 0.0) {
      // The coordinate axis least aligned with the vector, made perpendicular to it.
      const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
      // The smallest component of a unit vector is at most 1/sqrt(3), so at least 0.81 of the
      // chosen axis is left after the next line and the normalising is well conditioned. For (0,
      // 0, 1) the x axis is chosen, for (1, 0, 0) the y axis.
      const Vec3 e = (ax <= ay && ax <= az) ? Vec3{1, 0, 0} : (ay <= az ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
      r = geom::Normalized(e - a * geom::Dot(e, a));
    }
    *perpendicular = P(r);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_GEOM_transform(PK_GEOM_t g, PK_TRANSF_t transf, double tolerance, PK_GEOM_t* transformed) {
  const char* fn = "PK_GEOM_transform";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    (void)tolerance;
    if (PK_ERROR_code_t e = CheckEntity(fn, g, PK_CLASS_geom)) return e;
    PK_ERROR_code_t err = 0;
    // The transform's tag is looked up as argument 2, so that an error names the right argument
    // and not the geometry.
    const store::TransformEnt* te = Lookup<store::TransformEnt>(fn, transf, &err, 2);
    if (!te) return err;
    if (!transformed) return Fail(fn, PK_ERROR_null_arg_address, g, nullptr, 4);
    if (!te->geom) return Fail(fn, PK_ERROR_missing_geom, transf);
    const geom::Transform& tf = *te->geom;
    store::Builder b(S());
    // The result is a new entity in each branch and the given one stays as it is. Kinds are tried
    // one after another, as in PK_GEOM_range_vector.
    if (const store::PointEnt* pt = S().Get<store::PointEnt>(g)) {
      if (!pt->geom) return Fail(fn, PK_ERROR_missing_geom, g);
      *transformed = b.Point(0, pt->geom->Transformed(tf));
      return PK_ERROR_no_errors;
    }
    if (const store::CurveEnt* ce = S().Get<store::CurveEnt>(g)) {
      if (!ce->geom) return Fail(fn, PK_ERROR_missing_geom, g);
      geom::CurvePtr c = ce->geom->Transformed(tf);
      // A null record means that this kind of curve has no image under the transform given. It is
      // reported before anything is entered in the store.
      if (!c) return Fail(fn, PK_ERROR_unsupported_operation, g, "the curve cannot be transformed that way");
      *transformed = AddCurve(b, c);
      return PK_ERROR_no_errors;
    }
    if (const store::SurfaceEnt* se = S().Get<store::SurfaceEnt>(g)) {
      if (!se->geom) return Fail(fn, PK_ERROR_missing_geom, g);
      geom::SurfacePtr s = se->geom->Transformed(tf);
      if (!s) return Fail(fn, PK_ERROR_unsupported_operation, g, "the surface cannot be transformed that way");
      *transformed = AddSurface(b, s);
      return PK_ERROR_no_errors;
    }
    if (const store::TransformEnt* t2 = S().Get<store::TransformEnt>(g)) {
      if (!t2->geom) return Fail(fn, PK_ERROR_missing_geom, g);
      // The transform followed by `transf`.
      double m1[4][4], m2[4][4], m[4][4];
      t2->geom->ToMatrix(m1);
      tf.ToMatrix(m2);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          m[i][j] = 0.0;
          // The product is m2 times m1, so m1 acts first on a point. If m1 moves by 5 along x and
          // m2 doubles, x = 1 goes to 12; the other order would give 7.
          for (int k = 0; k < 4; ++k) m[i][j] += m2[i][k] * m1[k][j];
        }
      *transformed = b.Transform(0, std::make_shared<geom::Transform>(geom::Transform::FromMatrix(m)));
      return PK_ERROR_no_errors;
    }
    return Fail(fn, PK_ERROR_wrong_entity, g, "not a point, curve, surface or transform");
  });
}

