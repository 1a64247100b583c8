/*
 * Turns tags and option values into checked geometry records, and records back into entities in
 * the store. The argument readers return a shared record or null with an error set, so callers
 * test the pointer before using it. New entities go through a store builder: the orphan makers
 * open their own and pass owner 0, while the recursive copy writes into the caller's builder and
 * shares the records. Surface extension works apart from the store, on an OCCT form of the surface
 * that is converted back at the end.
 */
#include "pk/ops/OpsCommon.h"

#include <algorithm>

#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"

#include <GeomLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>

namespace kivu::pk::ops {

double Precision() {
  // A session value of zero, below zero or NaN fails this test and gives 1e-8.
  const double p = store::TheSession().precision();
  return p > 0.0 ? p : 1e-8;
}

std::shared_ptr<const geom::Surface> ExtendedBSurface(const geom::BSurface& surface, const double length[4],
                                                      std::string* why) {
  opencascade::handle<Geom_BoundedSurface> bs =
      opencascade::handle<Geom_BSplineSurface>::DownCast(geom::ToOcctBSpline(surface));
  if (bs.IsNull()) {
    if (why) *why = "the surface cannot be extended";
    return nullptr;
  }
  try {
    const bool inu[4] = {true, false, true, false}, after[4] = {false, false, true, true};
    // The two tables decode k: k = 2 gives inu true and after true, so length[2] extends past the
    // end of the u range.
    for (int k = 0; k < 4; ++k) {
      // Written as a negation so that a NaN length is skipped too.
      if (!(length[k] > Precision())) continue;
      if ((inu[k] && bs->IsUPeriodic()) || (!inu[k] && bs->IsVPeriodic())) continue;
      // The call replaces bs with the longer surface, so each pass extends the result of the one
      // before; the 1 asks for tangent continuity.
      GeomLib::ExtendSurfByLength(bs, length[k], 1, inu[k], after[k]);
    }
  } catch (const Standard_Failure& f) {
    if (why) *why = f.GetMessageString();
    return nullptr;
  }
  bridge::RecordGeom out;
  std::string reason;
  if (!bridge::SurfaceFromOcct(bs, out, &reason) || !out.surface || out.cls != PK_CLASS_bsurf) {
    if (why) *why = reason.empty() ? "the extended surface cannot be represented" : reason;
    return nullptr;
  }
  // The class test above is what makes the downcast to BSurface valid here.
  if (surface.Sense() == '-')
    return std::make_shared<geom::BSurface>(static_cast<const geom::BSurface&>(*out.surface).Nurbs(), std::nullopt,
                                            '-');
  return out.surface;
}

std::shared_ptr<const geom::Curve> CurveArg(const char* fn, PK_CURVE_t curve, PK_ERROR_code_t* err, int arg) {
  const store::CurveEnt* c = Lookup<store::CurveEnt>(fn, curve, err, arg);
  if (!c) return nullptr;
  if (!c->geom) {
    *err = Fail(fn, PK_ERROR_missing_geom, curve, "the curve has no geometry", arg);
    return nullptr;
  }
  // Reached only with a record present, since the null test has to come before this call.
  if (!c->geom->IsEvaluable()) {
    *err = Fail(fn, PK_ERROR_unsupported_operation, curve, "the curve is kept as data only", arg);
    return nullptr;
  }
  return c->geom;
}

std::shared_ptr<const geom::Surface> SurfaceArg(const char* fn, PK_SURF_t surf, PK_ERROR_code_t* err, int arg) {
  const store::SurfaceEnt* s = Lookup<store::SurfaceEnt>(fn, surf, err, arg);
  if (!s) return nullptr;
  if (!s->geom) {
    *err = Fail(fn, PK_ERROR_missing_geom, surf, "the surface has no geometry", arg);
    return nullptr;
  }
  if (!s->geom->IsEvaluable()) {
    *err = Fail(fn, PK_ERROR_unsupported_operation, surf, "the surface is kept as data only", arg);
    return nullptr;
  }
  return s->geom;
}

PK_ERROR_code_t CheckVersion(const char* fn, int version, int max_version, int arg) {
  if (version < 1 || version > max_version)
    return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown version of the option record", arg);
  return PK_ERROR_no_errors;
}

Tag NewOrphanCurve(std::shared_ptr<const geom::Curve> c, TagList depends_on) {
  store::Builder b;
  // Read before the call below, because c is moved from there and argument evaluation order is not
  // fixed.
  const PK_CLASS_t cls = geom::CurveClass(*c);
  return b.Curve(0, cls, std::move(c), std::move(depends_on));
}

Tag NewOrphanSurface(std::shared_ptr<const geom::Surface> s, TagList depends_on) {
  store::Builder b;
  const PK_CLASS_t cls = geom::SurfaceClass(*s);
  return b.Surface(0, cls, std::move(s), std::move(depends_on));
}

bool TransformOf(PK_TRANSF_t transf, geom::Transform& tf) {
  if (transf == 0) {
    tf = geom::Transform::Identity();
    return true;
  }
  const store::TransformEnt* t = store::TheSession().Get<store::TransformEnt>(transf);
  // On failure tf keeps the value the caller gave it.
  if (!t || !t->geom) return false;
  tf = *t->geom;
  return true;
}

Tag CopyGeometryInto(store::Builder& b, Tag owner, Tag geom, std::vector<std::pair<Tag, Tag>>& copies) {
  if (geom == 0) return 0;
  // If two curves depend on surface 7, the second finds the pair (7, copy) here and reuses that
  // copy.
  for (const auto& [from, to] : copies)
    if (from == geom) return to;
  const store::Session& s = b.session();
  if (const store::PointEnt* p = s.Get<store::PointEnt>(geom)) {
    const Tag t = b.Point(owner, p->geom);
    copies.emplace_back(geom, t);
    return t;
  }
  if (const store::CurveEnt* c = s.Get<store::CurveEnt>(geom)) {
    // Class, record and dependencies are taken by value first, as the recursion adds entities to
    // the store and c is not read after it.
    const PK_CLASS_t cls = c->cls;
    const auto rec = c->geom;
    const TagList deps = c->depends_on;
    TagList new_deps;
    // Dependencies are copied first so that their new tags exist when the curve is built; the
    // recursion ends only if they form no cycle.
    for (Tag d : deps) new_deps.push_back(CopyGeometryInto(b, owner, d, copies));
    const Tag t = b.Curve(owner, cls, rec, new_deps);
    copies.emplace_back(geom, t);
    return t;
  }
  if (const store::SurfaceEnt* f = s.Get<store::SurfaceEnt>(geom)) {
    const PK_CLASS_t cls = f->cls;
    const auto rec = f->geom;
    const TagList deps = f->depends_on;
    TagList new_deps;
    for (Tag d : deps) new_deps.push_back(CopyGeometryInto(b, owner, d, copies));
    const Tag t = b.Surface(owner, cls, rec, new_deps);
    copies.emplace_back(geom, t);
    return t;
  }
  // A tag that is no point, curve or surface gives 0 and adds no pair to copies.
  return 0;
}

}  // namespace kivu::pk::ops
