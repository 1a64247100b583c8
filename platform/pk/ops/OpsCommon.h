// Services shared by the implementation files of the kernel's answers (faceting, measurement,
// intersections, creation, checks): conversions between interface values and geometry values, option
// checks, and making geometry entities in the store. Internal to the kernel layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pk/api/pk_internal.h"
#include "pk/api/pk_ops.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/GeomClass.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"
#include "pk/geometry/Vec3.h"
#include "pk/store/Builder.h"
#include "pk/store/Store.h"

namespace kivu::pk::ops {

using geom::Vec3;
using store::Tag;
using store::TagList;

inline Vec3 ToVec(const PK_VECTOR_t& v) { return {v.coord[0], v.coord[1], v.coord[2]}; }
inline PK_VECTOR_t ToPk(const Vec3& v) {
  PK_VECTOR_t r;
  r.coord[0] = v.x;
  r.coord[1] = v.y;
  r.coord[2] = v.z;
  return r;
}
inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The relative error to which volumes and areas are integrated, by the mass properties and by the OCCT
// reference they are compared with. OCCT's fixed-order rule is off by up to a few parts in 10^4 on
// B-surface faces bounded by B-curves, whatever the accuracy asked.
inline constexpr double kMassIntegrationTolerance = 1e-9;

// The session's linear precision (1e-8 unless the session says otherwise).
double Precision();

// The curve / surface record of an entity, or null after reporting the error through Fail into *err
// (not an entity, not a curve / surface, geometry kept as data only).
std::shared_ptr<const geom::Curve> CurveArg(const char* fn, PK_CURVE_t curve, PK_ERROR_code_t* err, int arg = 1);
std::shared_ptr<const geom::Surface> SurfaceArg(const char* fn, PK_SURF_t surf, PK_ERROR_code_t* err, int arg = 1);

// Reports PK_ERROR_bad_option_data unless `version` is one of the versions the record knows (1..max).
PK_ERROR_code_t CheckVersion(const char* fn, int version, int max_version, int arg);

// A new orphan geometry entity in the current partition (depends_on: the tags it is defined from).
Tag NewOrphanCurve(std::shared_ptr<const geom::Curve> c, TagList depends_on = {});
Tag NewOrphanSurface(std::shared_ptr<const geom::Surface> s, TagList depends_on = {});

// The B-surface run on beyond its boundary by OCCT's extension, continuous in tangent across the old
// boundary, with the old part and its parameters kept: by length[0] before its u range, length[1]
// before its v range, length[2] after its u range and length[3] after its v range. Periodic
// directions, and lengths not above the precision, are left as they are. The record keeps the
// surface's sense. Null, with the reason in *why, when the surface cannot be extended.
std::shared_ptr<const geom::Surface> ExtendedBSurface(const geom::BSurface& surface, const double length[4],
                                                      std::string* why = nullptr);

// The transform record of a transform entity (identity for tag 0); false for any other tag.
bool TransformOf(PK_TRANSF_t transf, geom::Transform& tf);

// A new geometry entity owned by `owner` that shares the record of `geom` (a curve, surface or point
// entity), together with copies of the geometry it depends on. `copies` maps original geometry tags to
// their copies so that shared geometry is copied once.
Tag CopyGeometryInto(store::Builder& b, Tag owner, Tag geom, std::vector<std::pair<Tag, Tag>>& copies);

// Runs f (answering an error code) with the partition guarded by a mark: when f fails or throws, the
// partition goes back to the mark, so that an edit is made whole or not at all. The mark is gone
// afterwards either way. PK_ERROR_internal_error when the partition cannot be marked.
template <class F>
PK_ERROR_code_t UnderMark(store::Session& s, Tag partition, F&& f) {
  const Tag mark = s.MakeMark(partition);
  if (!mark) return PK_ERROR_internal_error;
  PK_ERROR_code_t e = PK_ERROR_no_errors;
  try {
    e = f();
  } catch (...) {
    s.GotoMark(mark, nullptr);
    s.DeleteMark(mark);
    throw;
  }
  if (e) s.GotoMark(mark, nullptr);
  s.DeleteMark(mark);
  return e;
}

}  // namespace kivu::pk::ops
