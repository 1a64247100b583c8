/*
 * Evaluates a surface at a parameter pair into a point record and derives curvatures from such
 * records. EvaluateSurfacePoint sorts the derivative table into the record's order; the curvature
 * queries then read the record alone and need no surface. Principal and Gaussian curvatures start
 * from the fundamental forms, the mean curvature is taken from the principal ones, and the iso
 * curvatures use the derivatives along each parameter line directly.
 */
#include "holes/SurfacePointEvaluation.h"

#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"

namespace {

QVVector SurfacePointVectorAt(const double* values, int entry) {
    return QVVector(values[3 * entry], values[3 * entry + 1], values[3 * entry + 2]);
}

int SurfacePointIsZero(double value) { return value > -QV_RESABS && value < QV_RESABS ? 1 : 0; }

// The fundamental forms at the point.
struct SurfacePointForms {
    double E, F, G, L, M, N, D;
};

SurfacePointForms SurfacePointFormsOf(const QVSurfacePoint& p) {
    const QVVector su = p.GetSu(), sv = p.GetSv();
    const QVVector n = p.GetNormal();
    SurfacePointForms f{};
    f.E = su % su;
    f.F = su % sv;
    f.G = sv % sv;
    f.L = n % p.GetSuu();
    f.M = n % p.GetSuv();
    f.N = n % p.GetSvv();
    // Equals the squared length of Su x Sv, so it vanishes where the two derivatives are parallel
    // or one of them is null. The curvature formulas divide by it.
    f.D = f.E * f.G - f.F * f.F;
    return f;
}

double SurfacePointLineCurvature(const QVVector& d1, const QVVector& d2, const QVVector& normalDirection) {
    if (!(d1.len() > QV_RESABS)) return 0.0;
    const double dd = d1 % d1;
    // The double cross product leaves the part of d2 across d1, and the division makes the result
    // independent of the speed of the parametrisation. A circle of radius 2 run through by angle
    // has |d1| = |d2| = 2 and dd = 4, so the length is 8 / 16 = 0.5, which is 1/R.
    const QVVector c = ((d1 * d2) * d1) * (1.0 / (dd * dd));
    const double k = c.len();
    return normalDirection % c < 0 ? -k : k;
}

QVUnitVector SurfacePointDirection(double a, double b, const QVVector& su, const QVVector& sv) {
    return normalise(a * su + b * sv);
}

}  // namespace

void EvaluateSurfacePoint(const QVSurface& surface, int order, const QVParPosition& uv, QVSurfacePoint& point) {
    if (order != 1 && order != 2) return;
    QVPosition position(0, 0, 0);
    QVVector normal(0, 0, 0);
    double values[30] = {};
    surface.EvalDerivatives(uv.u(), uv.v(), order, order, position, values, normal);
    QVVector derivatives[5];  // Su, Sv, Suu, Svv, Suv
    // The table runs through the u derivatives first: the entry is (v order) * (order + 1) + (u
    // order). Sv is therefore entry 1 * 2 = 2 at order 1 but 1 * 3 = 3 at order 2, where Suv is 4
    // and Svv is 2 * 3 = 6.
    if (order == 1) {
        derivatives[0] = SurfacePointVectorAt(values, 1);
        derivatives[1] = SurfacePointVectorAt(values, 2);
    } else {
        derivatives[0] = SurfacePointVectorAt(values, 1);
        derivatives[2] = SurfacePointVectorAt(values, 2);
        derivatives[1] = SurfacePointVectorAt(values, 3);
        derivatives[4] = SurfacePointVectorAt(values, 4);
        derivatives[3] = SurfacePointVectorAt(values, 6);
    }
    point = QVSurfacePoint(uv, position, QVUnitVector(normal), order, derivatives);
}

void DeleteSurfacesAndClear(QVTagList& surfaces) {
    const int n = surfaces.num_entry();
    for (int i = 0; i < n; ++i) QVSurface(surfaces[i]).Delete();
    surfaces.clear();
}

std::pair<double, double> GetIsoCurvatures(const QVSurfacePoint& point) {
    if (point.GetOrder() < 2) return {0.0, 0.0};
    const QVVector normalDirection = point.GetSu() * point.GetSv();
    return {SurfacePointLineCurvature(point.GetSu(), point.GetSuu(), normalDirection),
            SurfacePointLineCurvature(point.GetSv(), point.GetSvv(), normalDirection)};
}

void GetPrincipalCurvatures(const QVSurfacePoint& point, QVPrincipalCurvature& out) {
    if (point.GetOrder() < 2) return;
    const SurfacePointForms f = SurfacePointFormsOf(point);
    // At a degenerate parametrisation (D = 0, a sphere's pole) the curvatures are not defined
    // by these forms: both are answered 0 along Su and Sv.
    if (SurfacePointIsZero(f.D)) {
        out = QVPrincipalCurvature(0.0, normalise(point.GetSu()), 0.0, normalise(point.GetSv()));
        return;
    }
    // The entries of the matrix that takes a tangent direction, given by its factors of Su and Sv,
    // to the change of the normal along it. Its eigenvalues are the principal curvatures.
    const double w11 = (f.M * f.F - f.L * f.G) / f.D;
    const double w12 = (f.N * f.F - f.M * f.G) / f.D;
    const double w21 = (f.L * f.F - f.M * f.E) / f.D;
    const double w22 = (f.M * f.F - f.N * f.E) / f.D;
    double x[2] = {0.0, 0.0};
    int count = 0;
    // The trace enters with a plus sign, so the roots are the negated eigenvalues and are negated
    // back below. On a cylinder of radius 2 with outward normal, u the angle and v the length, w11
    // is 0.5 and the other entries are 0: x * x + 0.5 * x = 0 has the roots 0 and -0.5, which
    // gives k1 = 0 and k2 = 0.5.
    const int found = roots(1.0, w11 + w22, w11 * w22 - w12 * w21, x, count);
    double k1 = 0.0, k2 = 0.0;
    if (found == 1 || found == 2) {
        const double x1 = x[0] > x[1] ? x[0] : x[1];
        const double x2 = x[0] > x[1] ? x[1] : x[0];
        k1 = -x1;
        k2 = -x2;
    }
    const QVVector su = point.GetSu(), sv = point.GetSv();
    QVUnitVector d1, d2;
    if (!SurfacePointIsZero(w12) && !SurfacePointIsZero(w11 - k1)) {
        // The first matrix row asks for (w11 - k) * a + w12 * b = 0, which a = -w12 and b = w11 -
        // k solve.
        d1 = SurfacePointDirection(-w12, w11 - k1, su, sv);
        d2 = SurfacePointDirection(-w12, w11 - k2, su, sv);
    } else if (!SurfacePointIsZero(w21) && !SurfacePointIsZero(w22 - k2)) {
        // The same from the second row, w21 * a + (w22 - k) * b = 0, solved by a = k - w22 and b =
        // w21.
        d1 = SurfacePointDirection(k1 - w22, w21, su, sv);
        d2 = SurfacePointDirection(k2 - w22, w21, su, sv);
    } else if (!SurfacePointIsZero(w11) && SurfacePointIsZero(k1)) {
        d1 = normalise(sv);
        d2 = normalise(su);
    } else {
        d1 = normalise(su);
        d2 = normalise(sv);
    }
    out = QVPrincipalCurvature(k1, d1, k2, d2);
}

double GetGaussianCurvature(const QVSurfacePoint& point) {
    if (point.GetOrder() < 2) return 0.0;
    const SurfacePointForms f = SurfacePointFormsOf(point);
    if (SurfacePointIsZero(f.D)) return 0.0;
    // Reversing the normal changes the sign of L, M and N together, so this value stays the same,
    // unlike the mean curvature.
    return (f.L * f.N - f.M * f.M) / f.D;
}

double GetMeanCurvature(const QVSurfacePoint& point) {
    if (point.GetOrder() < 2) return 0.0;
    QVPrincipalCurvature k;
    GetPrincipalCurvatures(point, k);
    // The sign and the 0 at a degenerate point come from GetPrincipalCurvatures. The cylinder of
    // radius 2 gives (0 + 0.5) / 2 = 0.25.
    return (k.GetCurvature1() + k.GetCurvature2()) / 2.0;
}
