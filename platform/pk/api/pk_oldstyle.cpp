// The old-style routines over the kernel interface and the geometry records.
#include "pk/api/pk_oldstyle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "pk/api/pk_internal.h"
#include "pk/api/pk_oldstyle_lists.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part.h"
#include "pk/api/pk_session.h"
#include "pk/geometry/GeomClass.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/TopolGeom.h"

namespace {

using namespace kivu::pk;
using geom::Vec2;
using geom::Vec3;

// Fetched anew at each use rather than kept in a static reference, so the routines hold no session
// state of their own apart from the two static maps below.
store::Session& S() { return store::TheSession(); }

Vec3 V3(const double* d) { return {d[0], d[1], d[2]}; }
bool Finite3(const double* d) { return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]); }
// Writes three consecutive slots starting at index at, without a bounds check. The highest start
// used below is 8, so the description buffer needs at least 11 slots.
void Put(double* out, int at, const Vec3& v) {
  out[at] = v.x;
  out[at + 1] = v.y;
  out[at + 2] = v.z;
}

// The failure code for a tag that is not of the class wanted.
int ClassError(int tag) { return S().ClassOfTag(tag) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity; }

// A unit vector perpendicular to a, from the coordinate axis least aligned with it.
Vec3 Perpendicular(const Vec3& a) {
  // The input must already be a unit vector: e - a (e.a) is perpendicular to a only when a has
  // length 1. Callers pass vectors that came out of Unit.
  const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
  // Ties go to x, then y. The smallest component of a unit vector is at most 0.577, so the part of
  // e left after the projection is at least 0.816 long and can be normalised without losing
  // accuracy. For a = (0.6, 0, 0.8) the choice is (0, 1, 0), which is already perpendicular.
  const Vec3 e = (ax <= ay && ax <= az) ? Vec3{1, 0, 0} : (ay <= az ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
  return geom::Normalized(e - a * geom::Dot(e, a));
}

// A unit vector, or false for a zero or non-finite one.
bool Unit(const double* d, Vec3& out) {
  // Returns false with out untouched, so a caller must not read out unless the answer is true.
  if (!Finite3(d)) return false;
  const Vec3 v = V3(d);
  // Lengths up to 1e-12 count as zero: (0, 0, 1e-13) is refused, while (0, 0, 2) gives (0, 0, 1).
  // The comparison is negated so that a NaN length is refused as well.
  if (!(geom::Norm(v) > 1e-12)) return false;
  out = geom::Normalized(v);
  return true;
}

// Runs a routine body that answers an error code; exceptions become PK_ERROR_internal_error or
// PK_ERROR_memory_full. The routine's ifail receives the code.
template <class F>
void Run(int* ifail, F&& body) {
  // Each routine passes its whole body as a lambda, so an early return there becomes the ifail
  // value and no exception leaves through the C linkage.
  int code = PK_ERROR_no_errors;
  try {
    code = body();
  } catch (const std::bad_alloc&) {
    code = PK_ERROR_memory_full;
  } catch (...) {
    code = PK_ERROR_internal_error;
  }
  // A null ifail is accepted; the code is then dropped, and the caller has only the outputs to go
  // by.
  if (ifail) *ifail = code;
}

// ---- Old-style lists ---------------------------------------------------------------------------------
// A list holds tags or reals. Lists live beside the store under tags of the session, so they never
// share a tag with an entity.
struct OldList {
  int type = KI_list_tag_c;
  // A list fills one of the two vectors and leaves the other empty. A read of the wrong kind
  // therefore sees size 0 and ends in PK_ERROR_bad_index as soon as it asks for an element.
  std::vector<int> tags;
  std::vector<double> reals;
};

// Holding the table in a function-local static means it is built on first use, whichever routine
// comes first. The map is ordered by tag, which NewList relies on to find the highest one.
std::map<int, OldList>& Lists() {
  static std::map<int, OldList> lists;
  return lists;
}

// Takes the list by value and moves it into the table, so callers can hand over temporaries
// without a second copy of the elements.
int NewList(OldList l) {
  auto& lists = Lists();
  // A session started again hands out tags from 1: lists of the old session are gone.
  if (!lists.empty() && S().PeekNextTag() <= lists.rbegin()->first) lists.clear();
  // Drawing the tag from the session uses it up there, which is what keeps a list and an entity
  // from sharing a number. With lists 40 and 57 held and 12 as the next tag, the test above sees
  // 12 <= 57 and empties the table before this tag is drawn.
  const int tag = S().NewTag();
  lists[tag] = std::move(l);
  return tag;
}

// The pointer stays good while other lists are added, because map nodes do not move, but not
// across a NewList call that clears the table. Null means that the tag names no list.
OldList* FindList(int tag) {
  auto& lists = Lists();
  auto it = lists.find(tag);
  return it == lists.end() ? nullptr : &it->second;
}

// The save parameter set by SESTPA, per entity.
std::map<int, int>& SaveParameters() {
  static std::map<int, int> params;
  return params;
}

}  // namespace

namespace kivu::pk::oldstyle {

// Entry point for other kernel files that answer with a list; the tag returned can be read back
// through GTTGLI or ListTags.
int NewTagList(std::vector<int> tags) { return NewList(OldList{KI_list_tag_c, std::move(tags), {}}); }
int NewRealList(std::vector<double> reals) { return NewList(OldList{KI_list_tag_c, {}, std::move(reals)}); }
// Copies the tags out, so the caller's vector is independent of later changes to the list. A list
// of reals answers true with an empty vector; an unknown tag answers false and leaves the vector
// as it was.
bool ListTags(int list, std::vector<int>& tags) {
  const OldList* l = FindList(list);
  if (!l) return false;
  tags = l->tags;
  return true;
}

}  // namespace kivu::pk::oldstyle

namespace {

// ---- Equal geometry -------------------------------------------------------------------------------------

bool SamePoint(const Vec3& a, const Vec3& b, double tol) { return geom::Distance(a, b) <= tol; }

// Every sample point of one curve lies on the other and the other way round.
bool SameCurvePoints(const geom::Curve& a, const geom::Curve& b, double tol) {
  // Both directions are needed: a short piece of a curve has all its samples on the longer curve,
  // but the longer one has samples beyond the piece. Only point sets are compared, so two lines
  // run in opposite directions can match.
  for (const geom::Curve* c : {&a, &b}) {
    const geom::Curve& other = c == &a ? b : a;
    const geom::ParamInfo pi = c->Param();
    geom::Interval w = geom::SearchWindow(pi);
    // An unbounded curve has no finite span to divide, so it is sampled over [-1, 1] about its
    // parameter origin: -1, -0.75, and so on up to 1.
    if (!std::isfinite(pi.range.low) || !std::isfinite(pi.range.high)) w = {-1.0, 1.0};
    for (int i = 0; i <= 8; ++i) {
      Vec3 p[1], q[1];
      double t = 0;
      // The order of the three calls matters: the first fills p, the second turns p into a
      // parameter t of the other curve, the third evaluates there. A failure in any of them counts
      // as not the same, not as an error.
      if (!c->Eval(w.low + w.Length() * i / 8, 0, p) || !other.Parameterise(p[0], t) || !other.Eval(t, 0, q)) return false;
      if (!SamePoint(p[0], q[0], tol)) return false;
    }
  }
  return true;
}

bool SameSurfacePoints(const geom::Surface& a, const geom::Surface& b, double tol) {
  // The surface form of SameCurvePoints: a grid of 5 by 5 points from each surface must lie on the
  // other, so up to 50 points are tested and the first miss ends the search.
  for (const geom::Surface* s : {&a, &b}) {
    const geom::Surface& other = s == &a ? b : a;
    const geom::SurfaceParamInfo pi = s->Param();
    geom::Interval wu = geom::SearchWindow(pi.u), wv = geom::SearchWindow(pi.v);
    // Each direction is replaced separately, so a surface unbounded in v alone, such as a
    // cylinder, keeps its own window in u and gets [-1, 1] in v.
    if (!std::isfinite(pi.u.range.low) || !std::isfinite(pi.u.range.high)) wu = {-1.0, 1.0};
    if (!std::isfinite(pi.v.range.low) || !std::isfinite(pi.v.range.high)) wv = {-1.0, 1.0};
    for (int i = 0; i <= 4; ++i)
      for (int j = 0; j <= 4; ++j) {
        Vec3 p[1], q[1];
        Vec2 uv{};
        if (!s->Eval(wu.low + wu.Length() * i / 4, wv.low + wv.Length() * j / 4, 0, 0, p) ||
            !other.Parameterise(p[0], uv) || !other.Eval(uv.u, uv.v, 0, 0, q))
          return false;
        if (!SamePoint(p[0], q[0], tol)) return false;
      }
  }
  return true;
}

}  // namespace

// Every routine below was declared with C linkage by pk_oldstyle.h.

// ---- Geometry enquiries -----------------------------------------------------------------------------------

void OUTCUR(const int* curve, int* type, double* data, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!curve || !type || !data) return PK_ERROR_null_arg_address;
    const store::CurveEnt* ce = S().Get<store::CurveEnt>(*curve);
    if (!ce) return ClassError(*curve);
    // Slots 0 to 2 take the position, 3 to 5 the direction or axis, 6 and 7 the radii, 8 to 10 the
    // direction of parameter 0. Slots a kind does not use stay 0, and a curve of another kind,
    // such as a B-curve, answers its class with all zeros.
    double out[KI_DESCRIPTION_SIZE] = {};
    if (const auto* l = dynamic_cast<const geom::Line*>(ce->geom.get())) {
      Put(out, 0, l->Data().pvec);
      Put(out, 3, l->Data().direction);
    } else if (const auto* c = dynamic_cast<const geom::Circle*>(ce->geom.get())) {
      Put(out, 0, c->Data().centre);
      Put(out, 3, c->Data().normal);
      out[6] = c->Data().radius;
      Put(out, 8, c->Data().x_axis);
    } else if (const auto* el = dynamic_cast<const geom::Ellipse*>(ce->geom.get())) {
      Put(out, 0, el->Data().centre);
      Put(out, 3, el->Data().normal);
      out[6] = el->Data().major_radius;
      out[7] = el->Data().minor_radius;
      Put(out, 8, el->Data().x_axis);
    }
    *type = ce->cls;
    // Filled locally and copied last, so a failed call leaves data untouched. The whole
    // KI_DESCRIPTION_SIZE is written for every kind, and the caller's array must have room for it.
    std::copy(out, out + KI_DESCRIPTION_SIZE, data);
    return PK_ERROR_no_errors;
  });
}

void OUTSUR(const int* surf, int* type, double* data, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!surf || !type || !data) return PK_ERROR_null_arg_address;
    const store::SurfaceEnt* se = S().Get<store::SurfaceEnt>(*surf);
    if (!se) return ClassError(*surf);
    // Same slots as in OUTCUR. The reference direction in slots 8 to 10 is written for a plane
    // only; for the other kinds those slots stay 0.
    double out[KI_DESCRIPTION_SIZE] = {};
    const geom::Surface* g = se->geom.get();
    if (const auto* p = dynamic_cast<const geom::Plane*>(g)) {
      Put(out, 0, p->Data().pvec);
      Put(out, 3, p->Data().normal);
      Put(out, 8, p->Data().x_axis);
    } else if (const auto* c = dynamic_cast<const geom::Cylinder*>(g)) {
      Put(out, 0, c->Data().pvec);
      Put(out, 3, c->Data().axis);
      out[6] = c->Data().radius;
    } else if (const auto* k = dynamic_cast<const geom::Cone*>(g)) {
      // The axis along which the cone opens, which is the record's axis.
      Put(out, 0, k->Data().pvec);
      Put(out, 3, k->Data().axis);
      out[6] = k->Data().radius;
      // The record keeps the sine and cosine, the caller receives the angle in radians: 0.5 and
      // 0.866 give about 0.5236, that is 30 degrees.
      out[7] = std::atan2(k->Data().sin_half_angle, k->Data().cos_half_angle);
    } else if (const auto* s = dynamic_cast<const geom::Sphere*>(g)) {
      Put(out, 0, s->Data().centre);
      Put(out, 3, s->Data().axis);
      out[6] = s->Data().radius;
    } else if (const auto* t = dynamic_cast<const geom::Torus*>(g)) {
      Put(out, 0, t->Data().centre);
      Put(out, 3, t->Data().axis);
      out[6] = t->Data().major_radius;
      out[7] = t->Data().minor_radius;
    }
    *type = se->cls;
    std::copy(out, out + KI_DESCRIPTION_SIZE, data);
    return PK_ERROR_no_errors;
  });
}

void ENPOGC(const double* point, const int* curve, double* t, int* ifail) {
  // Finds the parameter of the point on the curve, evaluates there, and accepts the answer only if
  // the curve comes back to the point. On any failure t is left as it was.
  Run(ifail, [&]() -> int {
    if (!point || !curve) return PK_ERROR_null_arg_address;
    if (!Finite3(point)) return PK_ERROR_bad_value;
    const store::CurveEnt* ce = S().Get<store::CurveEnt>(*curve);
    if (!ce) return ClassError(*curve);
    if (!ce->geom || !ce->geom->IsEvaluable()) return PK_ERROR_unsupported_operation;
    const Vec3 p = V3(point);
    double u = 0;
    Vec3 q[1];
    if (!ce->geom->Parameterise(p, u) || !ce->geom->Eval(u, 0, q)) return PK_ERROR_eval_failure;
    // The second term grows with the distance from the origin, where rounding in the coordinates
    // grows too. With a precision of 1e-8, the tolerance is 1e-7 until the point is more than 1e5
    // from the origin.
    const double tol = std::max(10.0 * S().precision(), 1e-12 * geom::Norm(p));
    if (geom::Distance(p, q[0]) > tol) return KI_not_on_curve;
    // A null t is allowed, which turns the call into a plain test of whether the point lies on the
    // curve.
    if (t) *t = u;
    return PK_ERROR_no_errors;
  });
}

// The same enquiry with the first two arguments exchanged; codes and tolerance are those of
// ENPOGC.
void ENPAPC(const int* curve, const double* point, double* t, int* ifail) { ENPOGC(point, curve, t, ifail); }

void ENEQGE(const int* geom_1, const int* geom_2, int* equal, int* ifail) {
  // Geometry of different classes is unequal without comparing points, so a trimmed curve never
  // equals its basis curve. Two different tags whose geometry cannot be evaluated also answer 0
  // rather than an error.
  Run(ifail, [&]() -> int {
    if (!geom_1 || !geom_2 || !equal) return PK_ERROR_null_arg_address;
    for (const int* g : {geom_1, geom_2})
      if (!IsKindOf(S().ClassOfTag(*g), PK_CLASS_geom)) return ClassError(*g);
    const double tol = 10.0 * S().precision();
    int same = 0;
    // Tested first so that an entity equals itself even when it is of a kind that cannot be
    // evaluated.
    if (*geom_1 == *geom_2) {
      same = 1;
    } else if (S().ClassOfTag(*geom_1) == S().ClassOfTag(*geom_2)) {
      const store::CurveEnt* c1 = S().Get<store::CurveEnt>(*geom_1);
      const store::CurveEnt* c2 = S().Get<store::CurveEnt>(*geom_2);
      const store::SurfaceEnt* s1 = S().Get<store::SurfaceEnt>(*geom_1);
      const store::SurfaceEnt* s2 = S().Get<store::SurfaceEnt>(*geom_2);
      const store::PointEnt* p1 = S().Get<store::PointEnt>(*geom_1);
      const store::PointEnt* p2 = S().Get<store::PointEnt>(*geom_2);
      if (c1 && c2 && c1->geom && c2->geom && c1->geom->IsEvaluable() && c2->geom->IsEvaluable())
        same = SameCurvePoints(*c1->geom, *c2->geom, tol) ? 1 : 0;
      else if (s1 && s2 && s1->geom && s2->geom && s1->geom->IsEvaluable() && s2->geom->IsEvaluable())
        same = SameSurfacePoints(*s1->geom, *s2->geom, tol) ? 1 : 0;
      else if (p1 && p2 && p1->geom && p2->geom)
        same = SamePoint(p1->geom->Pvec(), p2->geom->Pvec(), tol) ? 1 : 0;
    }
    *equal = same;
    return PK_ERROR_no_errors;
  });
}

void ENBXEN(const int* entity, double* box, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!entity || !box) return PK_ERROR_null_arg_address;
    if (!IsKindOf(S().ClassOfTag(*entity), PK_CLASS_topol)) return ClassError(*entity);
    // The box is computed into a local array, so the caller's six values change only on success.
    double b[6];
    if (!geom::TopolBox(S(), *entity, b)) return PK_ERROR_missing_geom;
    std::copy(b, b + 6, box);
    return PK_ERROR_no_errors;
  });
}

void ENBYTY(const int* body, int* type, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!body || !type) return PK_ERROR_null_arg_address;
    const store::Body* b = S().Get<store::Body>(*body);
    if (!b) return ClassError(*body);
    // An acorn body is reported as a wire, and any type without a case of its own falls to solid.
    // A new body type needs a case here if solid is the wrong answer for it.
    switch (b->body_type) {
      case store::BodyType::Sheet: *type = KI_body_sheet_c; break;
      case store::BodyType::Wire:
      case store::BodyType::Acorn: *type = KI_body_wire_c; break;
      default: *type = KI_body_solid_c; break;
    }
    return PK_ERROR_no_errors;
  });
}

// ---- Geometry creation ------------------------------------------------------------------------------------

void CRLICU(const double* point, const double* direction, int* curve, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!point || !direction || !curve) return PK_ERROR_null_arg_address;
    // The other checks look at no tag, so nothing else here would notice that the session is not
    // running. The same test stands in the other routines that create from plain numbers.
    if (!S().started()) return PK_ERROR_not_started;
    Vec3 d;
    if (!Finite3(point) || !Unit(direction, d)) return PK_ERROR_bad_value;
    store::Builder b(S());
    *curve = b.Curve(0, PK_CLASS_line, std::make_shared<geom::Line>(geom::LineData{V3(point), d}));
    return PK_ERROR_no_errors;
  });
}

void CRCICU(const double* centre, const double* axis, const double* radius, int* curve, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!centre || !axis || !radius || !curve) return PK_ERROR_null_arg_address;
    if (!S().started()) return PK_ERROR_not_started;
    Vec3 a;
    // The test !(radius > 0) refuses zero, negative and NaN values, but infinity passes it and
    // needs the test of its own.
    if (!Finite3(centre) || !Unit(axis, a) || !(*radius > 0.0) || !std::isfinite(*radius)) return PK_ERROR_bad_value;
    // The caller gives no direction for parameter 0, so Perpendicular picks one from the axis
    // alone. The same axis always gives the same start: for (0, 0, 1) it is (1, 0, 0).
    store::Builder b(S());
    *curve = b.Curve(0, PK_CLASS_circle,
                     std::make_shared<geom::Circle>(geom::CircleData{V3(centre), a, Perpendicular(a), *radius}));
    return PK_ERROR_no_errors;
  });
}

void CRELCU(const double* centre, const double* axis, const double* major_radius, const double* major_direction,
            const double* minor_radius, int* curve, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!centre || !axis || !major_radius || !major_direction || !minor_radius || !curve) return PK_ERROR_null_arg_address;
    if (!S().started()) return PK_ERROR_not_started;
    Vec3 a, x;
    if (!Finite3(centre) || !Unit(axis, a) || !Unit(major_direction, x)) return PK_ERROR_bad_value;
    // Removes the part of the major direction that runs along the axis, so the caller's vectors
    // need not be exactly perpendicular. With axis (0, 0, 1), the direction (0.6, 0, 0.8) becomes
    // (0.6, 0, 0) and then (1, 0, 0).
    x = geom::Normalized(x - a * geom::Dot(x, a));
    // A major direction parallel to the axis leaves nothing to normalise. A true unit vector
    // passes the 0.5 limit easily, while a zero or NaN result fails it.
    if (!(geom::Norm(x) > 0.5) || !(*major_radius > 0.0) || !(*minor_radius > 0.0) || !std::isfinite(*major_radius) ||
        !std::isfinite(*minor_radius))
      return PK_ERROR_bad_value;
    store::Builder b(S());
    *curve = b.Curve(0, PK_CLASS_ellipse,
                     std::make_shared<geom::Ellipse>(geom::EllipseData{V3(centre), a, x, *major_radius, *minor_radius}));
    return PK_ERROR_no_errors;
  });
}

void CRPLSU(const double* point, const double* normal, int* surf, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!point || !normal || !surf) return PK_ERROR_null_arg_address;
    if (!S().started()) return PK_ERROR_not_started;
    Vec3 n;
    if (!Finite3(point) || !Unit(normal, n)) return PK_ERROR_bad_value;
    // As for a circle, the reference direction, here the plane's u direction, follows from the
    // normal through Perpendicular and is not the caller's to choose.
    store::Builder b(S());
    *surf = b.Surface(0, PK_CLASS_plane, std::make_shared<geom::Plane>(geom::PlaneData{V3(point), n, Perpendicular(n)}));
    return PK_ERROR_no_errors;
  });
}

void CRTRCU(const int* curve, const double* t1, const double* t2, int* trimmed, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!curve || !t1 || !t2 || !trimmed) return PK_ERROR_null_arg_address;
    const store::CurveEnt* ce = S().Get<store::CurveEnt>(*curve);
    if (!ce) return ClassError(*curve);
    if (!ce->geom || !ce->geom->IsEvaluable()) return PK_ERROR_unsupported_operation;
    // The interval must be finite and run strictly upwards; equal or reversed ends are refused,
    // not swapped.
    if (!std::isfinite(*t1) || !std::isfinite(*t2) || !(*t2 > *t1)) return PK_ERROR_bad_parameter;
    Vec3 a[1], b[1];
    // The end points are taken from the curve the caller named, before the switch to its basis,
    // and are stored in the new record beside the parameters.
    if (!ce->geom->Eval(*t1, 0, a) || !ce->geom->Eval(*t2, 0, b)) return PK_ERROR_eval_failure;
    // A trimmed curve of a trimmed curve trims its basis.
    geom::CurvePtr basis = ce->geom;
    store::Tag basisTag = *curve;
    // Keeps trimmed curves one level deep. The parameters pass over unchanged because a trimmed
    // curve's range is given in its basis curve's parameters. Geometry and tag must be switched
    // together, so a record that lists no dependency is used as the basis itself.
    if (const auto* tc = dynamic_cast<const geom::TrimmedCurve*>(ce->geom.get()); tc && !ce->depends_on.empty()) {
      basis = tc->Data().basis_curve;
      basisTag = ce->depends_on.front();
    }
    auto g = std::make_shared<geom::TrimmedCurve>(geom::TrimmedCurveData{basis, a[0], b[0], *t1, *t2});
    // The basis tag goes in as the new curve's dependency; it is the entry read back above when
    // this curve is trimmed in its turn.
    store::Builder bld(S());
    *trimmed = bld.Curve(0, PK_CLASS_trcurve, g, {basisTag});
    return PK_ERROR_no_errors;
  });
}

void COPYEN(const int* entity, int* copy, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!entity || !copy) return PK_ERROR_null_arg_address;
    return PK_ENTITY_copy(*entity, copy);
  });
}

// ---- Lists --------------------------------------------------------------------------------------------------

void CRLIST(const int* type, int* list, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!type || !list) return PK_ERROR_null_arg_address;
    // Callers can create tag lists only; the lists of reals in this file come from MASSPR.
    if (*type != KI_list_tag_c) return PK_ERROR_bad_token;
    if (!S().started()) return PK_ERROR_not_started;
    *list = NewList(OldList{});
    return PK_ERROR_no_errors;
  });
}

void PTTGLI(const int* list, const int* position, const int* n, const int* tags, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!list || !position || !n || (*n > 0 && !tags)) return PK_ERROR_null_arg_address;
    OldList* l = FindList(*list);
    if (!l) return PK_ERROR_not_an_entity;
    // Positions count from 1, and one past the end is the furthest allowed, so writing can append
    // but never leave a gap. In a list of 3, position 4 appends and position 5 is refused.
    if (*position < 1 || *n < 0 || *position > static_cast<int>(l->tags.size()) + 1) return PK_ERROR_bad_index;
    const size_t at = static_cast<size_t>(*position - 1);
    // The list grows only when the new tags reach beyond its end and never shrinks: writing 2 tags
    // at position 3 of a list of 3 makes it 4 long and replaces the third.
    if (l->tags.size() < at + static_cast<size_t>(*n)) l->tags.resize(at + static_cast<size_t>(*n));
    std::copy(tags, tags + *n, l->tags.begin() + static_cast<std::ptrdiff_t>(at));
    return PK_ERROR_no_errors;
  });
}

void GTTGLI(const int* list, const int* position, const int* n, int* tags, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!list || !position || !n || (*n > 0 && !tags)) return PK_ERROR_null_arg_address;
    const OldList* l = FindList(*list);
    if (!l) return PK_ERROR_not_an_entity;
    // The whole range must lie in the list; there are no partial reads. From 5 tags, position 4
    // with n = 2 is the last pair, and n = 3 is refused.
    if (*position < 1 || *n < 0 || *position - 1 + *n > static_cast<int>(l->tags.size())) return PK_ERROR_bad_index;
    std::copy(l->tags.begin() + (*position - 1), l->tags.begin() + (*position - 1 + *n), tags);
    return PK_ERROR_no_errors;
  });
}

void GTRLLI(const int* list, const int* position, const int* n, double* reals, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!list || !position || !n || (*n > 0 && !reals)) return PK_ERROR_null_arg_address;
    const OldList* l = FindList(*list);
    if (!l) return PK_ERROR_not_an_entity;
    // Same range rule as GTTGLI, applied to the reals. The centre list from MASSPR, for example,
    // is read with position 1 and n = 3.
    if (*position < 1 || *n < 0 || *position - 1 + *n > static_cast<int>(l->reals.size())) return PK_ERROR_bad_index;
    std::copy(l->reals.begin() + (*position - 1), l->reals.begin() + (*position - 1 + *n), reals);
    return PK_ERROR_no_errors;
  });
}

// ---- Mass properties ------------------------------------------------------------------------------------------

void MASSPR(const int* list, const int* n_options, const int* options, const double* accuracy, int* amount,
            int* mass, int* periphery, int* centre, int* inertia, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!list || !n_options || (*n_options > 0 && !options) || !accuracy || !amount || !mass || !periphery ||
        !centre || !inertia)
      return PK_ERROR_null_arg_address;
    const OldList* l = FindList(*list);
    if (!l) return PK_ERROR_not_an_entity;
    if (l->tags.empty()) return PK_ERROR_bad_value;
    // The options are only checked for known values; they do not change what is computed below.
    for (int i = 0; i < *n_options; ++i)
      if (options[i] != PK_mass_no_c && options[i] != PK_mass_mass_c && options[i] != PK_mass_c_of_g_c &&
          options[i] != PK_mass_m_of_i_c)
        return PK_ERROR_bad_token;
    // The kernel's mass properties of the listed topologies together; every list is filled, whatever
    // the options name, so that callers may read any of them.
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_m(o);
    o.mass = PK_mass_m_of_i_c;
    o.periphery = PK_mass_periphery_yes_c;
    double a = 0.0, m = 0.0, p = 0.0, i9[9] = {};
    PK_VECTOR_t c{};
    const PK_ERROR_code_t err = PK_TOPOL_eval_mass_props(static_cast<int>(l->tags.size()), l->tags.data(), *accuracy,
                                                         &o, &a, &m, &c, i9, &p);
    // Returning before the first list is made means that a failed evaluation leaves no result
    // lists behind and the five outputs unwritten. The input list must not be used past this
    // point, since NewList may clear the table that holds it.
    if (err) return err;
    *amount = oldstyle::NewRealList({a});
    *mass = oldstyle::NewRealList({m});
    *periphery = oldstyle::NewRealList({p});
    *centre = oldstyle::NewRealList({c.coord[0], c.coord[1], c.coord[2]});
    *inertia = oldstyle::NewRealList(std::vector<double>(i9, i9 + 9));
    return PK_ERROR_no_errors;
  });
}

// ---- Session parameters and saving ----------------------------------------------------------------------------

void SESTPA(const int* entity, const int* parameter, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!entity || !parameter) return PK_ERROR_null_arg_address;
    if (*parameter != KI_param_transmit_text_c) return PK_ERROR_bad_token;
    // Only a body or an assembly, the two kinds of part, can carry the parameter.
    if (!S().Get<store::Body>(*entity) && !S().Get<store::Assembly>(*entity))
      return ClassError(*entity);
    SaveParameters()[*entity] = *parameter;
    return PK_ERROR_no_errors;
  });
}

void SAVMOD(const int* body, const int* key_length, const char* key, int* ifail) {
  Run(ifail, [&]() -> int {
    if (!body || !key_length || (*key_length > 0 && !key)) return PK_ERROR_null_arg_address;
    // Must come before the conversion to size_t below, which would turn -1 into an enormous
    // length.
    if (*key_length < 0) return PK_ERROR_bad_value;
    // The key is taken by its length and needs no terminating zero: the characters part1xyz with
    // length 5 name part1. A null key gets this far only with length 0.
    const std::string name(key ? key : "", static_cast<size_t>(*key_length));
    // Text is the only format these routines write; SESTPA's parameter says so explicitly.
    SaveParameters().erase(*body);
    PK_PART_transmit_o_t opts;
    PK_PART_transmit_o_m(opts);
    // Set after the macro, which fills the record with its defaults and would overwrite an earlier
    // choice.
    opts.transmit_format = PK_transmit_format_text_c;
    const PK_PART_t part = *body;
    return PK_PART_transmit(1, &part, name.c_str(), &opts);
  });
}
