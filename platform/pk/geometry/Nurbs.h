// B-spline basis functions and NURBS evaluation with derivatives, in the format's conventions:
// distinct knots with multiplicities, homogeneous vertices (w x, w y, [w z,] w) when rational.
#pragma once

#include <vector>

#include "pk/geometry/Vec3.h"

namespace kivu::pk::geom::nurbs {

// Expands distinct knots by their multiplicities; only the first n entries of each array count.
// Returns false when the arrays are too short, a multiplicity is not positive or knots decrease.
bool ExpandKnots(const std::vector<double>& knots, const std::vector<int>& mults, int n,
                 std::vector<double>& expanded);

// Index of the knot span holding t: knots[span] <= t < knots[span + 1], with degree <= span < nCtrl,
// t clamped into [knots[degree], knots[nCtrl]].
int FindSpan(const std::vector<double>& knots, int degree, int nCtrl, double t);

// Basis functions N(span - degree + j, degree) and their derivatives up to order n at t:
// ders[k * (degree + 1) + j] = d^k N / dt^k. Orders above the degree are 0.
void BasisDerivs(const std::vector<double>& knots, int span, int degree, double t, int n,
                 std::vector<double>& ders);

// Derivatives of a (homogeneous) polynomial curve: out[k * dim + c], k = 0..n, of the control values
// ctrl[i * dim + c].
void CurveDerivs(const std::vector<double>& knots, int degree, int nCtrl, int dim,
                 const std::vector<double>& ctrl, double t, int n, std::vector<double>& out);

// From derivatives of the homogeneous curve (dim = spatial + 1, weight last) to the Cartesian
// derivatives of the rational curve: out[k] for k = 0..n, spatial dimension dim - 1 (<= 3).
void RationalCurveDerivs(const std::vector<double>& hom, int dim, int n, Vec3* out);
void RationalCurveDerivs(const double* hom, int dim, int n, Vec3* out);

// As CurveDerivs, into out[(n + 1) * dim] without allocating for the usual degrees and orders.
void CurveDerivsInto(const std::vector<double>& knots, int degree, int nCtrl, int dim, const std::vector<double>& ctrl,
                     double t, int n, double* out);

// Partial derivatives of a tensor-product (homogeneous) surface: out[(i + (nu + 1) * j) * dim + c]
// = d^(i+j) / du^i dv^j, control values ctrl[(iu * nV + iv) * dim + c].
void SurfaceDerivs(const std::vector<double>& uKnots, int uDegree, int nU, const std::vector<double>& vKnots,
                   int vDegree, int nV, int dim, const std::vector<double>& ctrl, double u, double v,
                   int nu, int nv, std::vector<double>& out);

// As SurfaceDerivs, into out[(nu + 1) * (nv + 1) * dim] without allocating for the usual degrees.
// Derivatives of total order i + j above maxOrder are left 0; the others do not depend on it.
void SurfaceDerivsInto(const std::vector<double>& uKnots, int uDegree, int nU, const std::vector<double>& vKnots,
                       int vDegree, int nV, int dim, const std::vector<double>& ctrl, double u, double v, int nu,
                       int nv, double* out, int maxOrder = 1 << 20);

// The (homogeneous) positions at the points (us[i], vs[j]) of a grid, out[(i * nvs + j) * dim + c], each
// to the same bits as SurfaceDerivsInto gives at that point with no derivatives: the sums over one row
// of control values are taken once for every point of a grid row, in the order a single point takes
// them. Parameters are used as given (clamped into the knot range as a single point's are).
void SurfaceGridInto(const std::vector<double>& uKnots, int uDegree, int nU, const std::vector<double>& vKnots,
                     int vDegree, int nV, int dim, const std::vector<double>& ctrl, const double* us, int nus,
                     const double* vs, int nvs, double* out);

// Cartesian partial derivatives of a rational surface from the homogeneous ones (weight last).
void RationalSurfaceDerivs(const std::vector<double>& hom, int dim, int nu, int nv, Vec3* out);
// Terms of total order above maxOrder are not written; each written term depends only on terms of
// no higher order in either direction.
void RationalSurfaceDerivs(const double* hom, int dim, int nu, int nv, Vec3* out, int maxOrder = 1 << 20);

}  // namespace kivu::pk::geom::nurbs
