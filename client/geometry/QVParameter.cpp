// Parameter values, vectors, directions, positions and boxes of the (u, v) plane.
#include "geometry/QVParameter.h"

#include <cmath>

#include "geometry/QVParBox.h"
#include "geometry/QVParPosition.h"
#include "geometry/QVParVector.h"
#include "geometry/QVTolerance.h"

// ---------------------------------------------------------------------------------------------
// QVParameter
// ---------------------------------------------------------------------------------------------

QVParameter QVParameter::operator+=(double x) {
    m_value += x;
    return *this;
}

QVParameter QVParameter::operator-=(double x) {
    m_value -= x;
    return *this;
}

QVParameter QVParameter::operator*=(double x) {
    m_value *= x;
    return *this;
}

QVParameter QVParameter::operator/=(double x) {
    m_value /= x;
    return *this;
}

double operator+(const QVParameter& a, const QVParameter& b) { return double(a) + double(b); }
double operator+(const QVParameter& a, double b) { return double(a) + b; }
double operator+(double a, const QVParameter& b) { return a + double(b); }
double operator-(const QVParameter& a, const QVParameter& b) { return double(a) - double(b); }
double operator-(const QVParameter& a, double b) { return double(a) - b; }
double operator-(double a, const QVParameter& b) { return a - double(b); }
double operator*(const QVParameter& a, const QVParameter& b) { return double(a) * double(b); }
double operator*(const QVParameter& a, double b) { return double(a) * b; }
double operator*(double a, const QVParameter& b) { return a * double(b); }
double operator/(const QVParameter& a, const QVParameter& b) { return double(a) / double(b); }
double operator/(const QVParameter& a, double b) { return double(a) / b; }
double operator/(double a, const QVParameter& b) { return a / double(b); }

int operator<(const QVParameter& a, const QVParameter& b) { return double(a) < double(b); }
int operator<(const QVParameter& a, double b) { return double(a) < b; }
int operator<(double a, const QVParameter& b) { return a < double(b); }
int operator<=(const QVParameter& a, const QVParameter& b) { return double(a) <= double(b); }
int operator<=(const QVParameter& a, double b) { return double(a) <= b; }
int operator<=(double a, const QVParameter& b) { return a <= double(b); }
int operator>(const QVParameter& a, const QVParameter& b) { return double(a) > double(b); }
int operator>(const QVParameter& a, double b) { return double(a) > b; }
int operator>(double a, const QVParameter& b) { return a > double(b); }
int operator>=(const QVParameter& a, const QVParameter& b) { return double(a) >= double(b); }
int operator>=(const QVParameter& a, double b) { return double(a) >= b; }
int operator>=(double a, const QVParameter& b) { return a >= double(b); }

// ---------------------------------------------------------------------------------------------
// QVParVector and QVParDirection
// ---------------------------------------------------------------------------------------------

QVParVector::QVParVector(const double* values) : m_du(values[0]), m_dv(values[1]) {}

QVParVector::QVParVector(const QVParDirection& d) : m_du(d.u()), m_dv(d.v()) {}

const QVParVector& QVParVector::operator+=(const QVParVector& b) {
    m_du = m_du + b.m_du;
    m_dv = m_dv + b.m_dv;
    return *this;
}

const QVParVector& QVParVector::operator-=(const QVParVector& b) {
    m_du = m_du - b.m_du;
    m_dv = m_dv - b.m_dv;
    return *this;
}

const QVParVector& QVParVector::operator*=(double s) {
    m_du = m_du * s;
    m_dv = m_dv * s;
    return *this;
}

const QVParVector& QVParVector::operator/=(double s) {
    m_du = m_du / s;
    m_dv = m_dv / s;
    return *this;
}

double QVParVector::len() const { return std::sqrt(m_du * m_du + m_dv * m_dv); }

QVParVector operator-(const QVParVector& a) { return QVParVector(-double(a.du()), -double(a.dv())); }

QVParVector operator+(const QVParVector& a, const QVParVector& b) {
    return QVParVector(a.du() + b.du(), a.dv() + b.dv());
}

QVParVector operator-(const QVParVector& a, const QVParVector& b) {
    return QVParVector(a.du() - b.du(), a.dv() - b.dv());
}

QVParVector operator*(const QVParVector& a, double s) { return QVParVector(a.du() * s, a.dv() * s); }

QVParVector operator*(double s, const QVParVector& a) { return QVParVector(s * a.du(), s * a.dv()); }

QVParVector operator/(const QVParVector& a, double s) { return QVParVector(a.du() / s, a.dv() / s); }

double operator%(const QVParVector& a, const QVParVector& b) { return a.du() * b.du() + a.dv() * b.dv(); }

double operator*(const QVParVector& a, const QVParVector& b) { return a.du() * b.dv() - a.dv() * b.du(); }

QVParDirection::QVParDirection(double u, double v) { Normalise(u, v); }

QVParDirection::QVParDirection(const double* values) { Normalise(values[0], values[1]); }

QVParDirection::QVParDirection(const QVParVector& vec) { Normalise(vec.du(), vec.dv()); }

QVParDirection QVParDirection::operator-() const {
    QVParDirection d;
    d.m_vec = QVParVector(-u(), -v());
    return d;
}

void QVParDirection::Normalise(double u, double v) {
    double l = std::sqrt(u * u + v * v);
    if (l < QV_RESNOR)
        m_vec = QVParVector(0.0, 0.0);
    else
        m_vec = QVParVector(u / l, v / l);
}

// ---------------------------------------------------------------------------------------------
// QVParPosition
// ---------------------------------------------------------------------------------------------

QVParPosition::QVParPosition(const double* values) : m_u(values[0]), m_v(values[1]) {}

const QVParPosition& QVParPosition::operator+=(const QVParVector& d) {
    m_u = m_u + d.du();
    m_v = m_v + d.dv();
    return *this;
}

const QVParPosition& QVParPosition::operator-=(const QVParVector& d) {
    m_u = m_u - d.du();
    m_v = m_v - d.dv();
    return *this;
}

QVParPosition operator+(const QVParPosition& p, const QVParVector& d) {
    return QVParPosition(p.u() + d.du(), p.v() + d.dv());
}

QVParPosition operator+(const QVParVector& d, const QVParPosition& p) { return p + d; }

QVParPosition operator-(const QVParPosition& p, const QVParVector& d) {
    return QVParPosition(p.u() - d.du(), p.v() - d.dv());
}

QVParVector operator-(const QVParPosition& a, const QVParPosition& b) {
    return QVParVector(a.u() - b.u(), a.v() - b.v());
}

double operator%(const QVParPosition& p, const QVParVector& d) { return p.u() * d.du() + p.v() * d.dv(); }

double operator%(const QVParVector& d, const QVParPosition& p) { return p % d; }

double operator%(const QVParPosition& p, const QVParDirection& d) { return p.u() * d.u() + p.v() * d.v(); }

double operator%(const QVParDirection& d, const QVParPosition& p) { return p % d; }

// ---------------------------------------------------------------------------------------------
// QVParBox
// ---------------------------------------------------------------------------------------------

QVParBox::QVParBox(const QVInterval& u, const QVInterval& v) : m_u(u), m_v(v) {}

QVParBox::QVParBox(const QVParPosition& p) : m_u(double(p.u())), m_v(double(p.v())) {}

QVParBox::QVParBox(const QVParPosition& a, const QVParPosition& b) : m_u(a.u(), b.u()), m_v(a.v(), b.v()) {}

QVParPosition QVParBox::low() const { return QVParPosition(m_u.start_pt(), m_v.start_pt()); }

QVParPosition QVParBox::high() const { return QVParPosition(m_u.end_pt(), m_v.end_pt()); }

QVParPosition QVParBox::mid() const { return QVParPosition(m_u.mid_pt(), m_v.mid_pt()); }

QVParBox& QVParBox::operator|=(const QVParBox& b) {
    m_u |= b.m_u;
    m_v |= b.m_v;
    return *this;
}

QVParBox& QVParBox::operator&=(const QVParBox& b) {
    m_u &= b.m_u;
    m_v &= b.m_v;
    return *this;
}

QVParBox& QVParBox::operator+=(const QVParVector& d) {
    m_u += double(d.du());
    m_v += double(d.dv());
    return *this;
}

QVParBox& QVParBox::operator-=(const QVParVector& d) {
    m_u -= double(d.du());
    m_v -= double(d.dv());
    return *this;
}

QVParBox operator|(const QVParBox& a, const QVParBox& b) { return QVParBox(a) |= b; }

QVParBox operator&(const QVParBox& a, const QVParBox& b) { return QVParBox(a) &= b; }

int operator&&(const QVParBox& a, const QVParBox& b) {
    return ((a.u_range() && b.u_range()) && (a.v_range() && b.v_range())) ? 1 : 0;
}

QVParBox operator+(const QVParBox& box, const QVParVector& d) { return QVParBox(box) += d; }

QVParBox operator+(const QVParVector& d, const QVParBox& box) { return QVParBox(box) += d; }

QVParBox operator-(const QVParBox& box, const QVParVector& d) { return QVParBox(box) -= d; }

int operator>>(const QVParBox& box, const QVParPosition& p) {
    return ((box.u_range() >> double(p.u())) && (box.v_range() >> double(p.v()))) ? 1 : 0;
}

int operator>>(const QVParBox& a, const QVParBox& b) {
    return ((a.u_range() >> b.u_range()) && (a.v_range() >> b.v_range())) ? 1 : 0;
}

int operator<<(const QVParPosition& p, const QVParBox& box) { return box >> p; }

int operator<<(const QVParBox& a, const QVParBox& b) { return b >> a; }

QVInterval operator%(const QVParDirection& d, const QVParBox& box) {
    return box.u_range() * d.u() + box.v_range() * d.v();
}

QVInterval operator%(const QVParBox& box, const QVParDirection& d) { return d % box; }
