// Points in model space.
#include "geometry/QVPosition.h"

#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

// Both bounds are strict, so r = 0 rejects even equal values, and a NaN on either side gives
// false.
inline bool Within(double a, double b, double r) { return b - r < a && a < b + r; }

} // namespace

// Reads three doubles without a null check.
QVPosition::QVPosition(const double* coords) : m_x(coords[0]), m_y(coords[1]), m_z(coords[2]) {}

// The object is gone on return, so the caller must not use the pointer again.
void QVPosition::RemovePosition() { delete this; }

// Must be called on the first element of the array, since delete[] needs the address that new[]
// returned.
void QVPosition::RemovePositions() { delete[] this; }

QVPosition& QVPosition::operator+=(const QVVector& v) {
    m_x += v.x();
    m_y += v.y();
    m_z += v.z();
    return *this;
}

// Adding positions serves running sums, such as the centroid in QVTessFacet::SetVertices, which
// divides the sum by 3.
QVPosition& QVPosition::operator+=(const QVPosition& p) {
    m_x += p.m_x;
    m_y += p.m_y;
    m_z += p.m_z;
    return *this;
}

QVPosition& QVPosition::operator-=(const QVVector& v) {
    m_x -= v.x();
    m_y -= v.y();
    m_z -= v.z();
    return *this;
}

QVPosition& QVPosition::operator*=(double s) {
    m_x *= s;
    m_y *= s;
    m_z *= s;
    return *this;
}

QVPosition QVPosition::operator-() const { return QVPosition(-m_x, -m_y, -m_z); }

// Not transitive: x values 0, 0.6 and 1.2 times QV_RESABS match pairwise as neighbours, but the
// first and last differ.
int QVPosition::operator==(const QVPosition& p) const {
    return (std::fabs(m_x - p.m_x) < QV_RESABS && std::fabs(m_y - p.m_y) < QV_RESABS &&
            std::fabs(m_z - p.m_z) < QV_RESABS)
               ? 1
               : 0;
}

int QVPosition::operator!=(const QVPosition& p) const { return (*this == p) ? 0 : 1; }

// Being an overload, it evaluates both operands, with no short circuit.
int QVPosition::operator&&(const QVPosition& p) { return *this == p; }

int QVPosition::ArePosSame(const QVPosition& p, double tol) const {
    return (Within(m_x, p.m_x, tol) && Within(m_y, p.m_y, tol) && Within(m_z, p.m_z, tol)) ? 1 : 0;
}

int QVPosition::is_pos_within_tol(const QVPosition& p, double tol) const {
    double dx = m_x - p.m_x;
    double dy = m_y - p.m_y;
    double dz = m_z - p.m_z;
    // Besides being a cheap early exit, this rejects a negative tol, whose square below would be
    // positive.
    if (std::fabs(dx) > tol || std::fabs(dy) > tol || std::fabs(dz) > tol)
        return 0;
    // Compares squares to avoid a root. With tol 1, an offset of (0.8, 0.8, 0) passes the axis
    // test but fails here, as 1.28 exceeds 1; ArePosSame accepts it.
    return tol * tol > dx * dx + dy * dy + dz * dz ? 1 : 0;
}

double QVPosition::len() const { return std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z); }

double QVPosition::distance(const QVPosition& p) const { return (*this - p).len(); }

// The dot product is the signed length along the unit direction: (3, 4, 0) with P at the origin
// and v = (2, 0, 0) gives 3, so the foot is (3, 0, 0).
QVPosition QVPosition::project(QVPosition P, QVVector v) const {
    QVUnitVector u = normalise(v);
    return P + ((*this - P) % u) * static_cast<const QVVector&>(u);
}

QVPosition QVPosition::project_on_plane(QVPosition P, QVUnitVector n) const {
    QVUnitVector u = normalise(n);
    // Signed distance from the plane: for (1, 2, 5), P = (0, 0, 3) and n = (0, 0, 1) it is 2, and
    // the foot is (1, 2, 3).
    double s = (*this % u) - (P % u);
    return *this - s * static_cast<const QVVector&>(u);
}

int QVPosition::is_on_line(QVUnitVector u, QVPosition P) const {
    // Without this test project would return P, and P itself would count as on the line.
    if (u == QVNullVector)
        return 0;
    return project(P, u) == *this;
}

int QVPosition::is_on_line(const QVUnitVector& u, const QVPosition& P, const double& tol) const {
    if (u == QVNullVector)
        return 0;
    return distance(project(P, u)) < tol ? 1 : 0;
}

int QVPosition::is_on_plane(const QVPosition& P, const QVUnitVector& n) const {
    // Without this test every point would pass, because project_on_plane returns the point
    // unchanged for a null normal.
    if (n == QVNullVector)
        return 0;
    return project_on_plane(P, n) == *this;
}

int POSEQ(const QVPosition& a, const QVPosition& b, double tol) { return a.is_pos_within_tol(b, tol); }

QVPosition operator+(const QVPosition& a, const QVPosition& b) {
    return QVPosition(a.x() + b.x(), a.y() + b.y(), a.z() + b.z());
}

QVPosition operator+(const QVPosition& p, const QVVector& v) {
    return QVPosition(p.x() + v.x(), p.y() + v.y(), p.z() + v.z());
}

QVPosition operator+(const QVVector& v, const QVPosition& p) { return p + v; }

QVVector operator-(const QVPosition& a, const QVPosition& b) {
    return QVVector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}

QVPosition operator-(const QVPosition& p, const QVVector& v) {
    return QVPosition(p.x() - v.x(), p.y() - v.y(), p.z() - v.z());
}

QVPosition operator*(const QVPosition& p, double s) { return QVPosition(p.x() * s, p.y() * s, p.z() * s); }

// s is not checked for zero.
QVPosition operator/(const QVPosition& p, double s) { return QVPosition(p.x() / s, p.y() / s, p.z() / s); }

double operator%(const QVPosition& p, const QVVector& v) { return p.x() * v.x() + p.y() * v.y() + p.z() * v.z(); }

double operator%(const QVVector& v, const QVPosition& p) { return p % v; }

double operator%(const QVPosition& p, const QVUnitVector& u) { return p % static_cast<const QVVector&>(u); }

double operator%(const QVUnitVector& u, const QVPosition& p) { return p % static_cast<const QVVector&>(u); }

QVPosition operator*(const QVPosition& p, const QVUnitVector& u) {
    return QVPosition(p.y() * u.z() - p.z() * u.y(), p.z() * u.x() - p.x() * u.z(), p.x() * u.y() - p.y() * u.x());
}

// Swapping the factors of a cross product flips its sign, which negating u makes up for.
QVPosition operator*(const QVUnitVector& u, const QVPosition& p) { return p * (-u); }

// The weighted form returns a at t = 0 and b at t = 1 without rounding for finite coordinates; t =
// 0.25 between 2 and 10 gives 1.5 + 2.5 = 4.
QVPosition interpolate(double t, const QVPosition& a, const QVPosition& b) {
    return QVPosition((1.0 - t) * a.x() + t * b.x(), (1.0 - t) * a.y() + t * b.y(), (1.0 - t) * a.z() + t * b.z());
}
