// Boxes in the (u, v) parameter plane: a u range and a v range. Every operation applies the
// interval operation to each range (the overlap and containment tests allow the interval tolerance
// of 1e-6).
#pragma once

#include "geometry/QVInterval.h"
#include "geometry/QVParPosition.h"

class QVParBox {
public:
    // Two empty ranges.
    QVParBox() = default;
    QVParBox(const QVInterval& u, const QVInterval& v);
    // The single-point box.
    explicit QVParBox(const QVParPosition& p);
    // The box with a and b as opposite corners.
    QVParBox(const QVParPosition& a, const QVParPosition& b);
    QVParBox(const QVParBox&) = default;
    QVParBox& operator=(const QVParBox&) = default;

    QVInterval u_range() const { return m_u; }
    QVInterval v_range() const { return m_v; }
    void SetURange(QVInterval r) { m_u = r; }
    void SetVRange(QVInterval r) { m_v = r; }

    QVParPosition low() const;
    QVParPosition high() const;
    QVParPosition mid() const;

    QVParBox& operator|=(const QVParBox& b);
    QVParBox& operator&=(const QVParBox& b);
    QVParBox& operator+=(const QVParVector& d);
    QVParBox& operator-=(const QVParVector& d);

private:
    QVInterval m_u;
    QVInterval m_v;
};

QVParBox operator|(const QVParBox& a, const QVParBox& b);
QVParBox operator&(const QVParBox& a, const QVParBox& b);
int operator&&(const QVParBox& a, const QVParBox& b);
QVParBox operator+(const QVParBox& box, const QVParVector& d);
QVParBox operator+(const QVParVector& d, const QVParBox& box);
QVParBox operator-(const QVParBox& box, const QVParVector& d);
int operator>>(const QVParBox& box, const QVParPosition& p);
int operator>>(const QVParBox& a, const QVParBox& b);
int operator<<(const QVParPosition& p, const QVParBox& box);
int operator<<(const QVParBox& a, const QVParBox& b);
// The interval of the box projected on the direction.
QVInterval operator%(const QVParDirection& d, const QVParBox& box);
QVInterval operator%(const QVParBox& box, const QVParDirection& d);
