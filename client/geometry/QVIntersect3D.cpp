// Intersections of lines, planes and circles in space.
#include "geometry/QVIntersect3D.h"

#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

// a lies within QV_RESABS of b (an open band).
bool NearlyEqual(double a, double b) { return std::fabs(a - b) < QV_RESABS; }

}  // namespace

int QVIntersectLinePlane(const QVPosition& P, const QVUnitVector& u, const QVPosition& Q, const QVUnitVector& n,
                         QVPosition& X) {
    const QVVector w = P - Q;
    // A line along the normal (either sense) meets the plane at the foot of P.
    if ((n * u).len() < QV_RESABS) {
        X = P.project_on_plane(Q, n);
        return 1;
    }
    const double k = u % n;
    if (NearlyEqual(k, 0.0)) return 0;
    const double h = n % w;
    X = P + (-h / k) * u;
    return 1;
}

int QVIntersectPlanePlane(const QVPosition& P1, const QVPosition& P2, const QVUnitVector& N1,
                          const QVUnitVector& N2, QVPosition& X, QVUnitVector& d) {
    if (N1 == QVNullVector || N2 == QVNullVector) return 0;
    const QVVector cross = N1 * N2;
    if (cross.len() < QV_RESABS) return 0;
    d = normalise(cross);
    if (d == QVNullVector) return 0;
    // Walk from P1 within the first plane, perpendicular to the common line, onto the second.
    const QVVector inFirst = N1 * d;
    const double h = (P2 - P1) % N2;
    const double m = inFirst % N2;
    if (NearlyEqual(m, 0.0)) return 0;
    X = P1 + (h / m) * inFirst;
    return 1;
}

int QVIntersectCirclePlane(const QVPosition& K, double const& r, const QVUnitVector& a, const QVPosition& Q,
                           const QVUnitVector& n, QVPosition* out) {
    out[0] = QVPosition();
    out[1] = QVPosition();
    if (a == QVNullVector || n == QVNullVector) return 0;
    if ((a * n).len() < QV_RESABS) return 0;
    QVPosition X0;
    QVUnitVector d;
    if (!QVIntersectPlanePlane(K, Q, a, n, X0, d)) return 0;
    // F is the foot of the centre on the common line; the crossings lie symmetric about it.
    const QVPosition F = K.project(X0, d);
    const double D = (F - K).len();
    if (NearlyEqual(D, r)) {
        out[0] = F;
        out[1] = F;
        return 1;
    }
    if (D > r) return 0;
    const double theta = std::asin(D / r);
    const double h = r * std::cos(theta);
    out[0] = F + h * d;
    out[1] = F - h * d;
    return 2;
}

int QVIntersectLineLine(const QVPosition& P1, const QVPosition& P2, const QVUnitVector& u1,
                        const QVUnitVector& u2, QVPosition& X) {
    const QVVector w = u1 * u2;
    const QVUnitVector wHat = normalise(w);
    if (w.len() < QV_RESNOR) return 0;
    if (!P2.is_on_plane(P1, wHat)) return 0;
    const double t = ((u1 * (P1 - P2)) % w) / (w % w);
    X = P2 + t * u2;
    return 1;
}

int QVIntersectLineCircle(const QVPosition& P, const QVUnitVector& u, const QVPosition& K, double const& r,
                          int& count, QVPosition*& points) {
    const QVPosition F = K.project(P, u);
    const double D = (F - K).len();
    if (D > r + QV_RESABS) return 0;
    if (NearlyEqual(D, r)) {
        count = 1;
        points = new QVPosition[1];
        points[0] = F;
        return 1;
    }
    count = 2;
    points = new QVPosition[2];
    if (NearlyEqual(D, 0.0)) {
        points[0] = K + r * u;
        points[1] = K - r * u;
    } else {
        const double theta = std::acos(D / r);
        const double h = r * std::sin(theta);
        points[0] = F + h * u;
        points[1] = F - h * u;
    }
    return 1;
}

int IdenticalAxis(QVPosition P1, QVUnitVector u1, QVPosition P2, QVUnitVector u2, double tol) {
    const double k = u2 % u1;
    if (!NearlyEqual(std::fabs(k), 1.0)) return 0;
    const double d1 = (P1 - P1.project(P2, u2)).len();
    const double d2 = (P2 - P2.project(P1, u1)).len();
    return (d1 < tol || d2 < tol) ? 1 : 0;
}
