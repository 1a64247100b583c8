// Small readers of hole and chain geometry shared by the chain builder's sources: the values of a
// parameter record and of a chain as geometry values, and the tolerant tests the steps use.
#pragma once

#include <cmath>

#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace hole_chain_geom {

constexpr double kFixedTol = 1e-8;

inline QVVector AxisOf(QVHoleParam* p) {
    double a[3] = {0, 0, 0};
    p->GetAxis(a);
    return QVVector(a[0], a[1], a[2]);
}
inline QVPosition AxisPointOf(QVHoleParam* p) {
    QVPosition q;
    p->GetAxisPoint(q);
    return q;
}
inline QVPosition End1Of(QVHoleParam* p) {
    QVPosition q;
    p->GetEnd1AxisPoint(q);
    return q;
}
inline QVPosition End2Of(QVHoleParam* p) {
    QVPosition q;
    p->GetEnd2AxisPoint(q);
    return q;
}
inline QVVector DirectionOf(QVHoleChain* c) {
    double d[3] = {0, 0, 0};
    c->GetDirection(d);
    return QVVector(d[0], d[1], d[2]);
}
inline void SetDirectionOf(QVHoleChain* c, const QVVector& v) {
    double d[3] = {v.x(), v.y(), v.z()};
    c->SetDirection(d);
}
inline QVPosition OriginOf(QVHoleChain* c) {
    QVPosition q;
    c->GetOrigin(q);
    return q;
}
inline QVPosition AxisPositionOf(QVHoleChain* c) {
    QVPosition q;
    c->GetAxisPosition(q);
    return q;
}
// Unit vector of v; the null vector for a vector too short to have a direction.
inline QVVector UnitOf(const QVVector& v) { return QVVector(normalise(v)); }
// Dot product of the two unit vectors, clamped to [-1, 1].
inline double UnitDot(const QVVector& a, const QVVector& b) {
    double t = UnitOf(a) % UnitOf(b);
    if (t > 1.0) t = 1.0;
    if (t < -1.0) t = -1.0;
    return t;
}
// Equality of two vectors taken as positions within the fixed tolerance.
inline int SameWithinFixed(const QVVector& a, const QVVector& b) {
    return POSEQ(QVPosition(a.x(), a.y(), a.z()), QVPosition(b.x(), b.y(), b.z()), kFixedTol);
}
// The fixed entry side for a chain whose ends tell none (both ends alike and of one size): a chain
// runs down the Z axis, as a tool entering from above does; one lying across Z runs down Y, and one
// across both runs down X. 1 when a chain along d runs the other way and is to be turned round. It
// reads only the axis, so a hole gets the same direction whichever of its end loops a model lists first.
inline int RunsAgainstFixedEntrySide(const QVVector& d) {
    const QVVector u = UnitOf(d);
    const double components[3] = {u.z(), u.y(), u.x()};
    for (double c : components) {
        if (std::fabs(c) > kFixedTol) return c > 0.0 ? 1 : 0;
    }
    return 0;
}
// The foot of the perpendicular from q onto the line through p along d.
inline QVPosition ProjectOnLine(const QVPosition& q, const QVPosition& p, const QVVector& d) {
    const QVVector u = UnitOf(d);
    const double t = (q - p) % u;
    return p + u * t;
}

}  // namespace hole_chain_geom
