// Axis-aligned boxes in model space: three intervals, x, y and z. Nearly every operation applies the
// interval operation of the same sign to each range, so a box inherits the interval kinds, the empty
// state and the interval tolerance of 1e-6. A box is empty when any range is empty.
#pragma once

#include "geometry/QVInterval.h"
#include "geometry/QVMatrix.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVBox {
public:
    // Three empty ranges.
    QVBox() = default;
    QVBox(const QVInterval& x, const QVInterval& y, const QVInterval& z);
    // The single-point box.
    explicit QVBox(const QVPosition& p);
    // The box with a and b as opposite corners.
    QVBox(const QVPosition& a, const QVPosition& b);
    QVBox(const QVBox&) = default;
    QVBox& operator=(const QVBox&) = default;

    QVInterval x_range() const { return m_x; }
    QVInterval y_range() const { return m_y; }
    QVInterval z_range() const { return m_z; }
    void x_setrange(const QVInterval& r) { m_x = r; }
    void y_setrange(const QVInterval& r) { m_y = r; }
    void z_setrange(const QVInterval& r) { m_z = r; }

    QVPosition low() const;
    QVPosition high() const;
    QVPosition mid() const;
    int empty() const;

    QVBox& operator|=(const QVBox& b);
    QVBox& operator&=(const QVBox& b);
    QVBox& operator+=(const QVVector& v);
    QVBox& operator-=(const QVVector& v);
    QVBox& operator*=(double s);
    QVBox& operator/=(double s);
    // The box of the image of every point under p·M.
    QVBox& operator*=(const QVMatrix& m);

    // 1 when both corners are the same within t by QVPosition::ArePosSame.
    int AreBoxSame(const QVBox& other, double t) const;
    // Every range grows by d on both sides; a negative d shrinks and can empty the box.
    void offset(double d);
    void expand(double d);
    void offset_along_x(double d);
    void offset_along_y(double d);
    void offset_along_z(double d);

private:
    QVInterval m_x;
    QVInterval m_y;
    QVInterval m_z;
};

QVBox operator|(const QVBox& a, const QVBox& b);
QVBox operator&(const QVBox& a, const QVBox& b);
// 1 when all three pairs of ranges overlap (within 1e-6).
int operator&&(const QVBox& a, const QVBox& b);
QVBox operator+(const QVBox& box, const QVVector& v);
QVBox operator+(const QVVector& v, const QVBox& box);
QVBox operator-(const QVBox& box, const QVVector& v);
QVBox operator*(const QVBox& box, double s);
QVBox operator*(double s, const QVBox& box);
QVBox operator/(const QVBox& box, double s);
QVBox operator*(const QVBox& box, const QVMatrix& m);
// The box contains the position (within 1e-6 per range).
int operator>>(const QVBox& box, const QVPosition& p);
// a contains b, range by range.
int operator>>(const QVBox& a, const QVBox& b);
int operator<<(const QVPosition& p, const QVBox& box);
int operator<<(const QVBox& a, const QVBox& b);
// Both corners equal by QVPosition equality (within QV_RESABS).
int operator==(const QVBox& a, const QVBox& b);
int operator!=(const QVBox& a, const QVBox& b);
// The interval of the box projected on u (components used as they are).
QVInterval operator%(const QVUnitVector& u, const QVBox& box);
QVInterval operator%(const QVBox& box, const QVUnitVector& u);

// The corner farthest along the direction; of equal corners the first in corner order wins.
QVPosition GetFarthestPointOnBoxAlongDirection(const QVBox& box, const QVUnitVector& direction);
// The box of the eight corners projected onto the plane through point with the normal.
QVBox GetProjectedBox(const QVBox& box, const QVPosition& point, const QVUnitVector& normal);
// The box of n positions; the single-point box at the origin for n = 0.
QVBox CreateBoxFromPoints(const QVPosition* points, int n);
