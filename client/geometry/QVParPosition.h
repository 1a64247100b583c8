// Positions in the (u, v) parameter plane of a surface.
#pragma once

#include "geometry/QVParVector.h"

class QVParPosition {
public:
    QVParPosition() = default;
    QVParPosition(double u, double v) : m_u(u), m_v(v) {}
    // u first.
    explicit QVParPosition(const double* values);
    QVParPosition(const QVParPosition&) = default;
    QVParPosition(QVParPosition&&) = default;
    QVParPosition& operator=(const QVParPosition&) = default;
    QVParPosition& operator=(QVParPosition&&) = default;

    QVParameter& u() { return m_u; }
    QVParameter& v() { return m_v; }
    const QVParameter& u() const { return m_u; }
    const QVParameter& v() const { return m_v; }

    const QVParPosition& operator+=(const QVParVector& d);
    const QVParPosition& operator-=(const QVParVector& d);

private:
    QVParameter m_u;
    QVParameter m_v;
};

QVParPosition operator+(const QVParPosition& p, const QVParVector& d);
QVParPosition operator+(const QVParVector& d, const QVParPosition& p);
QVParPosition operator-(const QVParPosition& p, const QVParVector& d);
// The vector from b to a.
QVParVector operator-(const QVParPosition& a, const QVParPosition& b);
// The position's coordinates dotted with the vector or direction.
double operator%(const QVParPosition& p, const QVParVector& d);
double operator%(const QVParVector& d, const QVParPosition& p);
double operator%(const QVParPosition& p, const QVParDirection& d);
double operator%(const QVParDirection& d, const QVParPosition& p);
