// Vectors and unit directions in the (u, v) parameter plane of a surface.
#pragma once

#include "geometry/QVParameter.h"

class QVParDirection;

class QVParVector {
public:
    QVParVector() = default;
    QVParVector(double du, double dv) : m_du(du), m_dv(dv) {}
    explicit QVParVector(const double* values);
    // The two components of the direction.
    QVParVector(const QVParDirection& d);
    QVParVector(const QVParVector&) = default;
    QVParVector(QVParVector&&) = default;
    QVParVector& operator=(const QVParVector&) = default;
    QVParVector& operator=(QVParVector&&) = default;

    QVParameter& du() { return m_du; }
    QVParameter& dv() { return m_dv; }
    const QVParameter& du() const { return m_du; }
    const QVParameter& dv() const { return m_dv; }

    const QVParVector& operator+=(const QVParVector& b);
    const QVParVector& operator-=(const QVParVector& b);
    const QVParVector& operator*=(double s);
    const QVParVector& operator/=(double s);

    // sqrt(du² + dv²).
    double len() const;

private:
    QVParameter m_du;
    QVParameter m_dv;
};

QVParVector operator-(const QVParVector& a);
QVParVector operator+(const QVParVector& a, const QVParVector& b);
QVParVector operator-(const QVParVector& a, const QVParVector& b);
QVParVector operator*(const QVParVector& a, double s);
QVParVector operator*(double s, const QVParVector& a);
QVParVector operator/(const QVParVector& a, double s);
// Dot product.
double operator%(const QVParVector& a, const QVParVector& b);
// Two-dimensional cross product du·dv' − dv·du': positive when b lies counter-clockwise of a.
double operator*(const QVParVector& a, const QVParVector& b);

// A unit direction in the parameter plane, or (0, 0) when built from a vector shorter than QV_RESNOR.
class QVParDirection {
public:
    QVParDirection() = default;
    // All of these normalise.
    QVParDirection(double u, double v);
    explicit QVParDirection(const double* values);
    explicit QVParDirection(const QVParVector& vec);
    QVParDirection(const QVParDirection&) = default;
    QVParDirection(QVParDirection&&) = default;
    QVParDirection& operator=(const QVParDirection&) = default;
    QVParDirection& operator=(QVParDirection&&) = default;

    double u() const { return m_vec.du(); }
    double v() const { return m_vec.dv(); }
    const QVParVector& vector() const { return m_vec; }

    // Both components negated, without normalising again.
    QVParDirection operator-() const;

private:
    void Normalise(double u, double v);

    QVParVector m_vec;
};
