// The transform record: the fields of a TRANSFORM node, x' = (R x + t) s.
#pragma once

#include <memory>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom {

struct Transform {
  // The nine doubles of rotation_matrix as the file holds them; R[i][j] = rotation[3 i + j].
  double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Vec3 translation;
  double scale = 1.0;
  // Bits: 1 translation, 2 rotation, 4 scaling, 8 reflection, 16 general affine.
  int flag = 0;

  double R(int i, int j) const { return rotation[3 * i + j]; }
  // A position mapped by the transform.
  Vec3 Apply(const Vec3& p) const;
  // A direction mapped by the linear part only (R v s).
  Vec3 ApplyVector(const Vec3& v) const;
  // The factor by which lengths change (|det(R)|^(1/3) * |s|).
  double LengthScale() const;
  // True when R s is a rotation times a uniform positive scale (no reflection, no shear).
  bool IsSimilarity(double tol = 1e-9) const;
  // True when R s reverses orientation (negative determinant).
  bool IsReflection() const;

  // Transform from a 4x4 matrix in the column-vector convention: x' = M x, M[i][3] the translation,
  // last row (0, 0, 0, 1). Any scale stays inside R; `scale` is 1.
  static Transform FromMatrix(const double m[4][4]);
  // The 4x4 matrix of this transform in the same convention.
  void ToMatrix(double m[4][4]) const;
  static Transform Identity() { return Transform{}; }
};

using TransformPtr = std::shared_ptr<const Transform>;

}  // namespace kivu::pk::geom
