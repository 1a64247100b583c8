/*
 * Maps positions and directions through a rotation matrix, translation and scale, and converts
 * that record to and from 4x4 matrices. The scale is applied last, so it multiplies the
 * translation too. Building from a matrix fills the fields first, then runs the length, similarity
 * and reflection tests on them to choose the flag bits. Mapping reads only the numbers, not the
 * flag.
 */
#include "pk/geometry/Transform.h"

#include <cmath>

#include "pk/geometry/Point.h"

namespace kivu::pk::geom {

Vec3 Transform::Apply(const Vec3& p) const {
  const Vec3 r{R(0, 0) * p.x + R(0, 1) * p.y + R(0, 2) * p.z, R(1, 0) * p.x + R(1, 1) * p.y + R(1, 2) * p.z,
               R(2, 0) * p.x + R(2, 1) * p.y + R(2, 2) * p.z};
  return (r + translation) * scale;
}

Vec3 Transform::ApplyVector(const Vec3& v) const {
  const Vec3 r{R(0, 0) * v.x + R(0, 1) * v.y + R(0, 2) * v.z, R(1, 0) * v.x + R(1, 1) * v.y + R(1, 2) * v.z,
               R(2, 0) * v.x + R(2, 1) * v.y + R(2, 2) * v.z};
  return r * scale;
}

namespace {

double Det(const Transform& t) {
  return t.R(0, 0) * (t.R(1, 1) * t.R(2, 2) - t.R(1, 2) * t.R(2, 1)) -
         t.R(0, 1) * (t.R(1, 0) * t.R(2, 2) - t.R(1, 2) * t.R(2, 0)) +
         t.R(0, 2) * (t.R(1, 0) * t.R(2, 1) - t.R(1, 1) * t.R(2, 0));
}

}  // namespace

// For unequal stretches this is the geometric mean: diag(1, 2, 4) gives cbrt(8) = 2.
double Transform::LengthScale() const { return std::cbrt(std::fabs(Det(*this))) * std::fabs(scale); }

// Scaling three axes multiplies the determinant by scale cubed, so a negative scale flips the
// sign.
bool Transform::IsReflection() const { return Det(*this) * scale * scale * scale < 0.0; }

bool Transform::IsSimilarity(double tol) const {
  // Columns of R s must be orthogonal and of equal length.
  const Vec3 c0 = ApplyVector({1, 0, 0}), c1 = ApplyVector({0, 1, 0}), c2 = ApplyVector({0, 0, 1});
  const double l0 = Norm(c0), l1 = Norm(c1), l2 = Norm(c2);
  // Written negated so that a NaN length fails as well as a zero one.
  if (!(l0 > 0.0)) return false;
  const double rel = tol * l0;
  if (std::fabs(l1 - l0) > rel || std::fabs(l2 - l0) > rel) return false;
  // Dot products grow with length squared, so their tolerance does too.
  const double l2s = l0 * l0;
  return std::fabs(Dot(c0, c1)) <= tol * l2s && std::fabs(Dot(c0, c2)) <= tol * l2s &&
         std::fabs(Dot(c1, c2)) <= tol * l2s;
}

Transform Transform::FromMatrix(const double m[4][4]) {
  Transform t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.rotation[3 * i + j] = m[i][j];
  t.translation = {m[0][3], m[1][3], m[2][3]};
  t.scale = 1.0;
  t.flag = 0;
  bool identity = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(m[i][j] - (i == j ? 1.0 : 0.0)) > 1e-15) identity = false;
  if (t.translation.x != 0.0 || t.translation.y != 0.0 || t.translation.z != 0.0) t.flag |= 1;
  if (!identity) {
    const double ls = t.LengthScale();
    if (t.IsSimilarity()) {
      if (std::fabs(ls - 1.0) > 1e-12) t.flag |= 4;
      // Uniform scaling alone, such as diag(2, 2, 2) with ls = 2, gets no rotation bit; a
      // reflection doesn't either.
      if (t.IsReflection()) t.flag |= 8;
      else if (!(std::fabs(m[0][0] - ls) < 1e-15 && std::fabs(m[1][1] - ls) < 1e-15 &&
                 std::fabs(m[2][2] - ls) < 1e-15))
        t.flag |= 2;
    } else {
      t.flag |= 16;
    }
  }
  return t;
}

void Transform::ToMatrix(double m[4][4]) const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = R(i, j) * scale;
    // With t.x = 1 and scale 2 the stored entry is 2, matching Apply.
    m[i][3] = translation[i] * scale;
  }
  m[3][0] = m[3][1] = m[3][2] = 0.0;
  m[3][3] = 1.0;
}

std::shared_ptr<const Point> Point::Transformed(const Transform& tf) const {
  return std::make_shared<Point>(tf.Apply(pvec_));
}

}  // namespace kivu::pk::geom
