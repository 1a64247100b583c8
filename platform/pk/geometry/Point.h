// The point record: the position of a POINT node. Immutable; shared between the store and the older records its marks keep.
#pragma once

#include <memory>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

struct Transform;

class Point {
 public:
  explicit Point(const Vec3& pvec) : pvec_(pvec) {}

  const Vec3& Pvec() const { return pvec_; }
  std::shared_ptr<const Point> Transformed(const Transform& tf) const;

 private:
  Vec3 pvec_;
};

using PointPtr = std::shared_ptr<const Point>;

}  // namespace kivu::pk::geom
