// Points in model space.
//
// QVPosition is three contiguous doubles x, y, z. A position is not a vector: the difference of two
// positions is a QVVector, and a position moves by adding a vector. Equality compares each
// coordinate within QV_RESABS (per coordinate, not by distance).
#pragma once

#include "geometry/QVVector.h"

class QVPosition {
public:
    constexpr QVPosition() : m_x(0.0), m_y(0.0), m_z(0.0) {}
    constexpr QVPosition(const QVPosition&) = default;
    constexpr QVPosition(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
    explicit QVPosition(const double* coords);
    QVPosition& operator=(const QVPosition&) = default;

    double& x() { return m_x; }
    double& y() { return m_y; }
    double& z() { return m_z; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    // Index 0, 1, 2 for x, y, z; not range-checked.
    double& operator[](int i) { return (&m_x)[i]; }
    double operator[](int i) const { return (&m_x)[i]; }
    double& coordinate(int i) { return (&m_x)[i]; }
    double coordinate(int i) const { return (&m_x)[i]; }

    void set_x(double v) { m_x = v; }
    void set_y(double v) { m_y = v; }
    void set_z(double v) { m_z = v; }
    void set_coordinate(int i, double v) { (&m_x)[i] = v; }

    double* get_coords() { return &m_x; }
    const double* get_coords() const { return &m_x; }

    // Deletes this position, which must come from the plain allocation operator.
    void RemovePosition();
    // Deletes this array of positions, which must come from the array allocation operator.
    void RemovePositions();

    QVPosition& operator+=(const QVVector& v);
    QVPosition& operator+=(const QVPosition& p);
    QVPosition& operator-=(const QVVector& v);
    QVPosition& operator*=(double s);
    // p = p·M (row vector).
    QVPosition& operator*=(const QVMatrix& m);
    // p = p·M, then p = p·s, then p = p + t.
    QVPosition& operator*=(const QVTransf& t);
    QVPosition operator-() const;

    // 1 when every absolute coordinate difference is below QV_RESABS.
    int operator==(const QVPosition& p) const;
    int operator!=(const QVPosition& p) const;
    // The same test as operator==.
    int operator&&(const QVPosition& p);
    // 1 when each coordinate is strictly within tol of the other's.
    int ArePosSame(const QVPosition& p, double tol) const;
    // 1 when each absolute coordinate difference is <= tol and the distance is strictly below tol.
    int is_pos_within_tol(const QVPosition& p, double tol) const;

    // Distance from the origin.
    double len() const;
    double distance(const QVPosition& p) const;

    // Foot of this point on the line through P along v; P when v is shorter than QV_RESNOR.
    QVPosition project(QVPosition P, QVVector v) const;
    // Foot of this point on the plane through P with normal n; this point when n has no direction.
    QVPosition project_on_plane(QVPosition P, QVUnitVector n) const;
    // 0 for a null direction; else 1 when the projection on the line equals this point.
    int is_on_line(QVUnitVector u, QVPosition P) const;
    // 0 for a null direction; else 1 when the distance to the line is below tol.
    int is_on_line(const QVUnitVector& u, const QVPosition& P, const double& tol) const;
    // 0 for a null normal; else 1 when the projection on the plane equals this point.
    int is_on_plane(const QVPosition& P, const QVUnitVector& n) const;

private:
    double m_x;
    double m_y;
    double m_z;
};

// The result of is_pos_within_tol on a with b and tol.
int POSEQ(const QVPosition& a, const QVPosition& b, double tol);

QVPosition operator+(const QVPosition& a, const QVPosition& b);
QVPosition operator+(const QVPosition& p, const QVVector& v);
QVPosition operator+(const QVVector& v, const QVPosition& p);
// The vector from b to a.
QVVector operator-(const QVPosition& a, const QVPosition& b);
QVPosition operator-(const QVPosition& p, const QVVector& v);
QVPosition operator*(const QVPosition& p, double s);
QVPosition operator/(const QVPosition& p, double s);

// Dot products of the coordinates with a vector (never clamped).
double operator%(const QVPosition& p, const QVVector& v);
double operator%(const QVVector& v, const QVPosition& p);
double operator%(const QVPosition& p, const QVUnitVector& u);
double operator%(const QVUnitVector& u, const QVPosition& p);
// p × u as a position.
QVPosition operator*(const QVPosition& p, const QVUnitVector& u);
// u × p, computed as p × (−u), as a position.
QVPosition operator*(const QVUnitVector& u, const QVPosition& p);

// (1 − t)·a + t·b; t is not limited to [0, 1].
QVPosition interpolate(double t, const QVPosition& a, const QVPosition& b);
