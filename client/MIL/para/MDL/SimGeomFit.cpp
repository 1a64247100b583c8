/*
 * Fits planes, lines, circles and axes to points, samples edges and faces to obtain such points,
 * and solves small determinants and polynomials. BuildSimGeomCurve joins the parts: it samples an
 * edge, tries the line fit, then the circle fit. In the vector expressions `*` between two vectors
 * is the cross product and `%` the dot product. The plane and circle fits may already have written
 * some outputs when they return 0, so callers should read results only after a nonzero return.
 */
#include "MIL/para/MDL/SimGeomFit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "geometry/QVTolerance.h"

namespace {

constexpr double kRadiusLimit = 1000000.0;
constexpr double kAbsoluteLength = 1e-08;

// The index of the farthest point by `distance`, walking 1 .. n-1: a later point must beat the
// current choice by more than the margin, so among near-equal candidates the earliest wins.
template <class Distance>
int FarthestPoint(const QVPosition* points, int n, double margin, Distance distance) {
    // Starting below zero lets point 1 be chosen even at distance 0. Point 0 is the reference of
    // the callers and is not examined.
    double best = -1.0;
    int choice = 1;
    for (int i = 1; i < n; ++i) {
        const double d = distance(points[i]);
        if (d > best + margin) {
            best = d;
            choice = i;
        }
    }
    return choice;
}

}  // namespace

double DistancePointToAxis(const QVPosition& point, const QVPosition& axisPoint, const QVVector& direction) {
    const QVVector w = point - axisPoint;
    // Taking away the part of w along the axis leaves the perpendicular offset. The direction must
    // have unit length, since the dot product is not divided by it. For the point (3, 4, 5) and
    // the z axis through the origin, (3, 4, 0) remains and the distance is 5.
    return (w - (w % direction) * direction).len();
}

int FitPlaneToPoints(const QVPosition* points, int n, QVPosition& point, QVUnitVector& normal) {
    if (!points || n <= 2) return 0;
    const QVPosition a = points[0];
    // The plane is spanned by the first point, the point farthest from it and the point farthest
    // from the line through both, which keeps the cross product well away from zero. For (0,0,0),
    // (4,0,0), (0,3,0) and (1,1,0) these are the first three, and the normal is (0,0,1).
    const QVPosition b = points[FarthestPoint(points, n, QV_RESABS, [&](const QVPosition& p) { return p.distance(a); })];
    const QVUnitVector ab = normalise(b - a);
    const QVPosition t = points[FarthestPoint(points, n, QV_RESABS,
                                              [&](const QVPosition& p) { return DistancePointToAxis(p, a, ab); })];
    normal = normalise(ab * normalise(t - a));
    // Collinear or coincident points span no plane: their normal is the zero vector.
    if (normal.len() < 0.5) return 0;
    for (int i = 0; i < n; ++i) {
        // The test measures the angle between the plane and the ray from the first point, not a
        // distance, so the allowed offset grows with the distance from that point.
        if (!SimGeomIsZeroAngle(std::fabs(normal % normalise(points[i] - a)))) return 0;
    }
    point = a;
    return 1;
}

int FitLineToPoints(const QVPosition* points, int n, QVPosition& point, QVUnitVector& direction) {
    if (!points || n <= 1) return 0;
    const QVPosition a = points[0];
    QVPosition b;
    if (a.distance(points[n - 1]) > QV_RESABS) {
        b = points[n - 1];
    } else {
        // The ends coincide, as with samples of a closed curve, so the first point clearly away
        // from the start is taken. When there is none, all points coincide and no line exists.
        int found = -1;
        for (int i = 1; i < n && found < 0; ++i)
            if (a.distance(points[i]) > QV_RESABS) found = i;
        if (found < 0) return 0;
        b = points[found];
    }
    QVPosition p = a;
    QVPosition q = b;
    if (n > 3) {
        // With more than three points the direction comes from two inner points; for 20 points
        // these are the indices 6 and 13.
        p = points[n / 3];
        q = points[2 * n / 3];
    }
    const QVUnitVector along = normalise(q - p);
    for (int i = 0; i <= n - 2; ++i) {
        // The length of the cross product is the sine of the angle, which is also zero for
        // opposite directions, so points on both sides of p pass.
        if (!SimGeomIsZeroAngle((along * normalise(points[i] - p)).len())) return 0;
    }
    point = p;
    direction = along;
    return 1;
}

int FitCircleToPoints(const QVPosition* points, int n, QVPosition& centre, QVVector& radiusVector,
                      QVUnitVector& normal) {
    if (!points || n <= 2) return 0;
    const QVPosition a = points[0];
    const QVPosition b =
        points[FarthestPoint(points, n, kAbsoluteLength, [&](const QVPosition& p) { return p.distance(a); })];
    const QVUnitVector ab = normalise(b - a);
    const QVPosition t = points[FarthestPoint(points, n, kAbsoluteLength,
                                              [&](const QVPosition& p) { return DistancePointToAxis(p, a, ab); })];
    const QVUnitVector u1 = ab;
    const QVUnitVector u2 = normalise(t - b);
    // Three collinear points have no circle through them, and the cross product below could not be
    // normalised meaningfully.
    if ((u1 * u2).len() < QV_RESNOR) return 0;
    const QVUnitVector l = normalise(u1 * u2);
    const QVPosition m1 = a + (b - a) / 2.0;
    const QVPosition m2 = b + (t - b) / 2.0;
    // The centre is where the perpendicular bisectors of the chords a-b and b-t meet; each crosses
    // its chord's midpoint within the plane of the circle. For a = (1,0,0), b = (-1,0,0) and t =
    // (0,1,0) the midpoints are (0,0,0) and (-0.5,0.5,0), and the bisectors meet at the origin.
    if (!ClosestPointOnSecondLine(m1, m2, normalise(u1 * l), normalise(u2 * l), centre)) return 0;
    radiusVector = a - centre;
    const double r = radiusVector.len();
    // Nearly straight points give a huge radius and are refused as a circle.
    if (r > kRadiusLimit) return 0;
    for (int i = 0; i < n; ++i) {
        const QVVector v = points[i] - centre;
        // Each point must pass two tests: its distance from the centre equals the radius, and its
        // ray lies in the plane of the circle. The first alone would accept any points on a
        // sphere.
        if (!SimGeomLengthsEqual(v.len(), r)) return 0;
        if (!SimGeomIsZeroAngle(std::fabs(normalise(l) % normalise(v)))) return 0;
    }
    normal = normalise(l);
    return 1;
}

int ClosestPointOnSecondLine(const QVPosition& p1, const QVPosition& p2, const QVVector& d1, const QVVector& d2,
                             QVPosition& point) {
    const QVVector w = d1 * d2;
    // Parallel directions have no single closest point; the output is left untouched.
    if (w.len() < QV_RESNOR) return 0;
    // Crossing with d1 removes the unknown position on the first line, which leaves t alone. With
    // p1 at the origin, d1 = (1,0,0), p2 = (3,-2,5) and d2 = (0,1,0), t is 2 and the point is
    // (3,0,5). Lines that do not meet still give a point, on the second line.
    const double t = ((d1 * (p1 - p2)) % w) / (w % w);
    point = p2 + t * d2;
    return 1;
}

void FitAxisByPointTriples(const QVPosition* points, int count, QVPosition& axisPoint, QVVector& radiusVector,
                           QVUnitVector& axis) {
    // The points lie in three runs of m. With count 9 the triples are (0,3,6), (1,4,7) and
    // (2,5,8); one or two left-over points are ignored.
    const int m = count / 3;
    if (!points || m <= 0) return;
    QVVector normals;
    QVPosition centres;
    for (int i = 0; i < m; ++i) {
        const QVPosition& p = points[i];
        const QVPosition& q = points[m + i];
        const QVPosition& r = points[2 * m + i];
        const QVUnitVector d = normalise(p - q);
        const QVUnitVector f = normalise(q - r);
        const QVUnitVector h = normalise(d * f);
        QVPosition c;
        // One triple without a circle centre ends the whole fit with the outputs unchanged.
        // Nothing is returned, so a caller that needs to notice this must preset them.
        if (!ClosestPointOnSecondLine(p + (q - p) / 2.0, q + (r - q) / 2.0, normalise(d * h), normalise(f * h), c))
            return;
        normals += h;
        centres += c;
    }
    // The normals are summed before normalising, so the triples have to turn in the same sense;
    // opposite normals would cancel out.
    axis = normalise(normals);
    axisPoint = centres * (1.0 / m);
    const QVVector e = points[0] - axisPoint;
    radiusVector = e.len() * normalise((axis * e) * axis);
}

int SampleOffsetFaceGrid(const MILSurface& surface, const QVParBox& box, QVPosition*& points, int& count,
                         double offset) {
    // The caller has to free this array with delete[], also after a return of 0, when count tells
    // how many points were stored before the evaluation failed.
    points = new QVPosition[105];
    count = 0;
    const QVInterval ur = box.u_range();
    const QVInterval vr = box.v_range();
    double v = vr.low();
    for (int row = 0; row < 10; ++row) {
        double u = ur.low();
        for (int column = 0; column < 10; ++column) {
            QVPosition position;
            QVUnitVector normal;
            if (surface.Evaluate(u, v, position, normal).GetStatus() != MIL_OK) return 0;
            points[count++] = position + offset * normal;
            // Nine steps between ten samples put a sample at both ends of the range. Points are
            // stored row by row, so row 2, column 3 is index 23.
            u += (ur.high() - ur.low()) / 9.0;
        }
        v += (vr.high() - vr.low()) / 9.0;
    }
    return 1;
}

int RemoveRepeatedPoints(const QVPosition* points, int n, QVPosition* output, int& count, double tolerance) {
    // The output needs room for n points. Only neighbours in the input are compared, so A, A, B,
    // C, A first becomes A, B, C, A and then, being closed, A, B, C.
    count = 0;
    if (!points || !output || n <= 1) return 0;
    output[count++] = points[0];
    for (int i = 1; i < n; ++i)
        if (points[i].distance(points[i - 1]) > tolerance) output[count++] = points[i];
    // A polyline that closes on itself does not repeat its first point at the end.
    if (points[n - 1].distance(points[0]) < tolerance) --count;
    return 1;
}

int RemoveDuplicatePoints(const QVPosition* points, int n, QVPosition* output, int& count, double tolerance) {
    count = 0;
    if (!points || !output || n <= 1) return 0;
    std::unique_ptr<bool[]> taken(new (std::nothrow) bool[n]);
    // The allocation reports failure as null instead of throwing, so the function can answer 0.
    if (!taken) return 0;
    for (int i = 0; i < n; ++i) taken[i] = false;
    for (int i = 0; i < n; ++i) {
        // A point already absorbed by an earlier one does not absorb others. At tolerance 0.1 the
        // values 0, 0.06 and 0.12 leave 0 and 0.12. A distance equal to the tolerance counts as a
        // duplicate.
        if (taken[i]) continue;
        for (int j = i + 1; j < n; ++j)
            if (!taken[j] && !(points[j].distance(points[i]) > tolerance)) taken[j] = true;
        taken[i] = true;
        output[count++] = points[i];
    }
    return 1;
}

int BuildSimGeomCurve(const MILEdge& edge, int mode, CSimGeomCurve** record) {
    if (record) *record = nullptr;
    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end, middle;
    if (edge.GetStartEndParamsPos(&t0, &t1, &start, &end).GetStatus() != MIL_OK) return 0;
    // An edge without a curve of its own (a tolerant edge) cannot be evaluated, so it is not fitted;
    // asked first, it is not evaluated only to report a failure.
    if (edge.GetCurve().IsNull()) return 0;
    if (edge.GetParamInfo((t0 + t1) / 2.0, &middle, nullptr).GetStatus() != MIL_OK) return 0;
    QVPosition samples[20];
    // Twenty samples need nineteen steps to include both ends of the edge.
    const double h = (t1 - t0) / 19.0;
    double t = t0;
    for (int i = 0; i < 20; ++i) {
        edge.GetParamInfo(t, &samples[i], nullptr);
        t += h;
    }
    QVPosition point;
    QVUnitVector direction;
    if (FitLineToPoints(samples, 20, point, direction)) {
        // A record is made only in mode 1 with a place to put it; otherwise the call just
        // classifies the edge: 1 for a line, 2 for a circle or arc, 0 for neither.
        if (mode == 1 && record) *record = new CSimGeomLinearCurve(point, direction, start, end, middle);
        return 1;
    }
    QVPosition centre;
    QVVector radiusVector;
    QVUnitVector normal;
    if (FitCircleToPoints(samples, 20, centre, radiusVector, normal)) {
        if (mode == 1 && record)
            *record = new CSimGeomCircularCurve(centre, radiusVector, normal, start, end, middle);
        return 2;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Numeric routines.
// ---------------------------------------------------------------------------------------------

double CubeRoot(double x) {
    if (x > 0.0) return std::pow(x, 0.3333333333333333);
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out
    // first: -8 gives -2.
    if (x < 0.0) return -std::pow(-x, 0.3333333333333333);
    return 0.0;
}

double Determinant2x2(const double m[4]) { return m[0] * m[3] - m[1] * m[2]; }

double Determinant3x3(const double m[9]) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[6] * m[5]) +
           m[2] * (m[3] * m[7] - m[6] * m[4]);
}

// The bounds are exclusive, and a NaN answers 0, here and in the two wider tests below.
int IsNearZeroE30(double x) { return (x > -1e-30 && x < 1e-30) ? 1 : 0; }

int IsNearZeroE3(double x) { return (x > -0.001 && x < 0.001) ? 1 : 0; }

int IsNearZeroE6(double x) { return (x > -1e-6 && x < 1e-6) ? 1 : 0; }

double DeterminantNxN(const double* const* rows, int n) {
    if (!rows || n <= 0) return 0.0;
    for (int i = 0; i < n; ++i)
        if (!rows[i]) return 0.0;
    // The elimination works on a copy, so the caller's rows stay unchanged.
    std::vector<std::vector<double>> a(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) a[i][k] = rows[i][k];
    int exchanges = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (a[i][i] == 0.0) {
            for (int j = i; j < n; ++j)
                if (a[j][i] != 0.0) {
                    std::swap(a[i], a[j]);
                    break;
                }
            // This counts even when no row with a nonzero entry was found; the zero then left on
            // the diagonal makes the product zero, so the sign does not matter.
            ++exchanges;
        }
        if (a[i][i] == 0.0) continue;
        for (int j = i + 1; j < n; ++j) {
            const double e = -a[j][i] / a[i][i];
            if (e == 0.0) continue;
            a[j][i] = 0.0;
            // Column i was set to zero directly, so the update starts one column further on.
            for (int k = i + 1; k < n; ++k) a[j][k] += e * a[i][k];
        }
    }
    double product = 1.0;
    for (int i = 0; i < n; ++i) product *= a[i][i];
    // Each row exchange flips the sign. The rows (0, 2) and (3, 4) are exchanged once, the
    // diagonal product is 6 and the result is -6.
    return exchanges % 2 != 0 ? -product : product;
}

namespace {

// The root of c0 + c1 t = 0, the equation left when the leading coefficient is zero; none when c1
// is zero too.
int SolveLinear(double c0, double c1, double* roots) {
    if (c1 == 0.0) return 0;
    roots[0] = -c0 / c1;
    return 1;
}

}  // namespace

int SolveQuadratic(const QuadraticCoefficients c, double* roots) {
    if (c[2] == 0.0) return SolveLinear(c[0], c[1], roots);
    // Coefficients are stored from the constant upwards. For t^2 - 5t + 6, c is {6, -5, 1}, a is
    // -2.5 and d is 0.25, which gives the roots 3 and 2, the larger first.
    const double a = c[1] / (2.0 * c[2]);
    const double d = a * a - c[0] / c[2];
    if (IsNearZeroE6(d)) {
        roots[0] = -a;
        return 1;
    }
    // A NaN fails every comparison, so without its own test it would be returned as two roots.
    if (d < 0.0 || std::isnan(d)) return 0;
    const double s = std::sqrt(d);
    roots[0] = s - a;
    roots[1] = -s - a;
    return 2;
}

int SolveQuadraticTolerant(const QuadraticCoefficients c, double* roots) {
    if (c[2] == 0.0) return SolveLinear(c[0], c[1], roots);
    const double a = c[1] / (2.0 * c[2]);
    const double d = a * a - c[0] / c[2];
    // Only the negative side is widened: d = -0.0005 gives one root here and none in
    // SolveQuadratic, while a tiny positive d still gives two roots.
    if (d > -0.001 && d <= 0.0) {
        roots[0] = -a;
        return 1;
    }
    if (d > 0.0) {
        const double s = std::sqrt(d);
        roots[0] = s - a;
        roots[1] = -s - a;
        return 2;
    }
    return 0;
}

namespace {

// The reduced cubic s^3 + 3 p s + 2 q of c0 + c1 t + c2 t^2 + c3 t^3 under t = s - shift, with its
// discriminant d = q^2 + p^3.
struct ReducedCubic {
    double shift, q, p, d;
};

ReducedCubic Reduce(const CubicCoefficients c) {
    // The leading coefficient must not be zero; both callers handle that case first. For t^3 -
    // 6t^2 + 11t - 6 the shift is -2, q is 0, p is -1/3 and d is -1/27.
    const double a = c[2] / c[3];
    ReducedCubic r;
    r.shift = a / 3.0;
    r.q = 0.5 * (0.07407407407407407 * a * a * a - r.shift * (c[1] / c[3]) + c[0] / c[3]);
    r.p = 0.3333333333333333 * (-0.3333333333333333 * a * a + c[1] / c[3]);
    r.d = r.q * r.q + r.p * r.p * r.p;
    return r;
}

// The three real roots of a reduced cubic with a negative discriminant, or its one real root.
int OrdinaryRoots(const ReducedCubic& r, double* roots) {
    if (r.d < 0.0) {
        // Rounding may carry the cosine a hair beyond [-1, 1].
        const double cosine = std::clamp(-r.q / std::sqrt(-r.p * r.p * r.p), -1.0, 1.0);
        const double phi = std::acos(cosine) / 3.0;
        const double g = std::sqrt(-r.p);
        // For the example in Reduce, phi is 30 degrees and the three values are 1, 0 and -1;
        // taking away the shift of -2 gives the roots 3, 2 and 1.
        roots[0] = 2.0 * g * std::cos(phi);
        roots[1] = -2.0 * g * std::cos(phi + 1.0471975511966);
        roots[2] = -2.0 * g * std::cos(phi - 1.0471975511966);
        return 3;
    }
    const double s = std::sqrt(r.d);
    roots[0] = CubeRoot(s - r.q) - CubeRoot(s + r.q);
    return 1;
}

}  // namespace

int SolveCubic(const CubicCoefficients c, double* roots) {
    // The ascending order of the coefficients lets the same array serve as a quadratic; c[3] is
    // simply not read.
    if (c[3] == 0.0) return SolveQuadratic(c, roots);
    const ReducedCubic r = Reduce(c);
    int n = 0;
    if (IsNearZeroE6(r.d)) {
        if (IsNearZeroE6(r.q)) {
            roots[n++] = 0.0;
        } else {
            // A vanishing discriminant means a repeated root, reported once. For t^3 - 3t + 2, q
            // is 1 and h is -1, giving the single root -2 and the double root 1.
            const double h = CubeRoot(-r.q);
            roots[n++] = 2.0 * h;
            roots[n++] = -h;
        }
    } else {
        n = OrdinaryRoots(r, roots);
    }
    for (int i = 0; i < n; ++i) roots[i] -= r.shift;
    return n;
}

int SolveCubicTolerant(const CubicCoefficients c, double* roots) {
    if (c[3] == 0.0) return SolveQuadraticTolerant(c, roots);
    const ReducedCubic r = Reduce(c);
    int n = 0;
    if (IsNearZeroE3(r.d) && !IsNearZeroE30(r.q)) {
        const double h = CubeRoot(-r.q);
        roots[n++] = 2.0 * h;
        roots[n++] = -h;
    }
    // The ordinary roots are added behind the pair above, so values can repeat: t^3 - 3t + 2 gives
    // -2, 1 and -2. With a slightly negative discriminant three follow the pair, so the caller's
    // array needs room for five.
    n += OrdinaryRoots(r, roots + n);
    for (int i = 0; i < n; ++i) roots[i] -= r.shift;
    return n;
}
