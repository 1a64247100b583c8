// Free vectors and unit vectors.
#include "geometry/QVVector.h"

#include <algorithm>
#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

// a is within r of b: b - r < a < b + r.
inline bool Within(double a, double b, double r) { return b - r < a && a < b + r; }

// Rounding can carry the dot product of two unit vectors slightly past 1, for example to
// 1.0000000000000002. Values already between -1 and 1 pass unchanged.
inline double Clamp(double d) { return std::max(-1.0, std::min(1.0, d)); }

} // namespace

// The header declares these constants extern, which gives them external linkage despite const.
// Their constructors are constexpr, so they are set before any dynamic initialiser runs and other
// static objects may read them.
const QVUnitVector QVXAxis{QVVector(1.0, 0.0, 0.0)};
const QVUnitVector QVYAxis{QVVector(0.0, 1.0, 0.0)};
const QVUnitVector QVZAxis{QVVector(0.0, 0.0, 1.0)};
const QVUnitVector QVNullUnitVector{QVVector(0.0, 0.0, 0.0)};
const QVVector QVNullVector{0.0, 0.0, 0.0};

// Reads three doubles without a null test, unlike get_coords(double*).
QVVector::QVVector(const double* coords) : m_x(coords[0]), m_y(coords[1]), m_z(coords[2]) {}

void QVVector::get_coords(double* coords) const {
    if (!coords)
        return;
    coords[0] = m_x;
    coords[1] = m_y;
    coords[2] = m_z;
}

QVVector& QVVector::operator+=(const QVVector& v) {
    m_x += v.m_x;
    m_y += v.m_y;
    m_z += v.m_z;
    return *this;
}

QVVector& QVVector::operator-=(const QVVector& v) {
    m_x -= v.m_x;
    m_y -= v.m_y;
    m_z -= v.m_z;
    return *this;
}

QVVector& QVVector::operator*=(double s) {
    m_x *= s;
    m_y *= s;
    m_z *= s;
    return *this;
}

QVVector& QVVector::operator/=(double s) {
    m_x /= s;
    m_y /= s;
    m_z /= s;
    return *this;
}

int QVVector::operator!=(const QVVector& v) const { return (*this == v) ? 0 : 1; }

double QVVector::len() const { return std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z); }

QVUnitVector QVVector::normalize() const {
    double l = len();
    // The wrapping constructor below copies components as they are, so the division by the length
    // has to happen here.
    if (l > QV_RESABS)
        return QVUnitVector(QVVector(m_x / l, m_y / l, m_z / l));
    return QVUnitVector();
}

int QVVector::angle(const QVVector& other, double& angle, int /*flag*/) const {
    if (*this == QVNullVector || other == QVNullVector)
        return 0;
    QVUnitVector u1 = normalize();
    QVUnitVector u2 = other.normalize();
    double c = u1 % u2;
    double s = (u1 * u2).len();
    // The cross product's length is never negative, so atan2 yields 0 to pi, and it stays accurate
    // near both ends, where acos would lose digits. For (1,0,0) and (-1,0,0), s = 0 and c = -1
    // give pi.
    double a = std::atan2(s, c);
    if (std::fabs(a) < QV_RESNOR)
        a = 0.0;
    angle = a;
    return 1;
}

int QVVector::GetComponentsAlongInclinedAxes(const QVUnitVector& a1, const QVUnitVector& a2, double& c1,
                                             double& c2) const {
    double k = a1 % a2;
    if (k >= 1.0 - QV_RESABS)
        return 0;
    double t = *this % (a1 * a2);
    if (t > QV_RESABS || t < -QV_RESABS)
        return 0;
    double p = static_cast<const QVVector&>(a1) % *this;
    double q = static_cast<const QVVector&>(a2) % *this;
    // This form of the solution needs axes of length 1. For (3,2,0) along (1,0,0) and (0.6,0.8,0),
    // k = 0.6, p = 3, q = 3.4 and d = 0.64, so c1 = 1.5 and c2 = 2.5. Opposite axes pass the first
    // test on k but give d = 0 and are refused here.
    double d = 1.0 - k * k;
    if (Within(d, 0.0, QV_RESABS))
        return 0;
    c1 = (p - q * k) / d;
    c2 = (q - p * k) / d;
    return 1;
}

// The base constructor stores the raw components first; the body then replaces them through the
// setters, because the members are private to QVVector. (0,3,4) has length 5 and becomes
// (0,0.6,0.8).
QVUnitVector::QVUnitVector(double x, double y, double z) : QVVector(x, y, z) {
    double l = std::sqrt(x * x + y * y + z * z);
    if (l < QV_RESNOR) {
        set_x(0.0);
        set_y(0.0);
        set_z(0.0);
    } else {
        set_x(x / l);
        set_y(y / l);
        set_z(z / l);
    }
}

QVUnitVector::QVUnitVector(const double* coords) : QVUnitVector(coords[0], coords[1], coords[2]) {}

QVVector operator-(const QVVector& v) { return QVVector(-v.x(), -v.y(), -v.z()); }

QVVector operator+(const QVVector& a, const QVVector& b) {
    return QVVector(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}

QVVector operator-(const QVVector& a, const QVVector& b) {
    return QVVector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}

double operator%(const QVVector& a, const QVVector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }

QVVector operator*(const QVVector& a, const QVVector& b) {
    return QVVector(a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x());
}

QVVector operator*(double s, const QVVector& v) { return QVVector(s * v.x(), s * v.y(), s * v.z()); }

QVVector operator*(const QVVector& v, double s) { return QVVector(v.x() * s, v.y() * s, v.z() * s); }

QVVector operator/(const QVVector& v, double s) { return QVVector(v.x() / s, v.y() / s, v.z() / s); }

QVUnitVector operator-(const QVUnitVector& u) { return QVUnitVector(QVVector(-u.x(), -u.y(), -u.z())); }

double operator%(const QVUnitVector& a, const QVUnitVector& b) {
    // The casts select the free-vector product. Without them this operator would call itself
    // without end.
    return Clamp(static_cast<const QVVector&>(a) % static_cast<const QVVector&>(b));
}

int operator==(const QVVector& a, const QVVector& b) {
    return (Within(a.x(), b.x(), QV_RESABS) && Within(a.y(), b.y(), QV_RESABS) && Within(a.z(), b.z(), QV_RESABS))
               ? 1
               : 0;
}

QVUnitVector normalise(const QVVector& v) { return QVUnitVector(v.x(), v.y(), v.z()); }

namespace {

int ParallelWith(const QVVector& a, const QVVector& b, double crossTol) {
    QVUnitVector u1 = normalise(a);
    QVUnitVector u2 = normalise(b);
    if (u1 == QVNullUnitVector || u2 == QVNullUnitVector)
        return 0;
    // Both inputs are normalised first, so this length is the sine of the angle and crossTol does
    // not depend on how long a and b are.
    QVVector c = u1 * u2;
    if (!(c.len() < crossTol))
        return 0;
    double d = u1 % u2;
    return Within(d, 1.0, QV_RESABS) ? 1 : -1;
}

int PerpendicularWith(const QVVector& a, const QVVector& b, double dotTol) {
    // The null test comes before normalising, so a vector within QV_RESABS of zero is refused here
    // even where normalise would still find a direction. ParallelWith tests after normalising and
    // accepts such short vectors.
    if (a == QVNullVector || b == QVNullVector)
        return 0;
    QVUnitVector u1 = normalise(a);
    QVUnitVector u2 = normalise(b);
    double m = std::fabs(u1 % u2);
    return m < dotTol ? 1 : 0;
}

} // namespace

int parallel(const QVVector& a, const QVVector& b) { return ParallelWith(a, b, QV_RESABS); }

int parallel(const QVVector& a, const QVVector& b, double tol) { return ParallelWith(a, b, tol); }

int perpendicular(const QVVector& a, const QVVector& b) { return PerpendicularWith(a, b, QV_RESABS); }

int perpendicular(const QVVector& a, const QVVector& b, double tol) { return PerpendicularWith(a, b, tol); }
