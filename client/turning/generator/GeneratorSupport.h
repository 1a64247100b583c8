// Small helpers the generator's steps share: deleting the bodies a step made (a tag that no longer
// names a body is passed over, as after a boolean that used it up) and the axis direction test.
#pragma once

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "containers/AQVList.h"
#include "geometry/QVTolerance.h"

namespace turngen {

// The turns the generator rotates by, in radians.
inline constexpr double kFullTurn = 6.28318530717958;
inline constexpr double kHalfTurn = 3.14159265358979;
inline constexpr double kQuarterTurn = 1.5707963267949;
inline constexpr double kDegree = 3.14159265358979 / 180.0;

inline void DeleteQuietly(QVBody& body) {
    if (body.GetTag() && MDLIsEntity(body.GetTag())) body.DeleteBody();
    body = QVBody();
}

inline void DeleteListBodies(AQVList<int>& bodies) {
    for (int i = 0; i < bodies.GetCount(); ++i) {
        QVBody body(bodies[i]);
        DeleteQuietly(body);
    }
    bodies.RemoveAll();
}

inline void DeleteTagBodies(QVTagList& bodies) {
    for (int i = 0; i < bodies.GetCount(); ++i) {
        QVBody body(bodies[i]);
        DeleteQuietly(body);
    }
    bodies.clear();
}

// 1 when the directions agree, either way round, componentwise within QV_RESABS.
inline int SameOrOpposite(const QVVector& a, const QVVector& b) {
    auto same = [](const QVVector& u, const QVVector& v) {
        return std::fabs(u.x() - v.x()) < QV_RESABS && std::fabs(u.y() - v.y()) < QV_RESABS &&
               std::fabs(u.z() - v.z()) < QV_RESABS;
    };
    return same(a, b) || same(a, -b) ? 1 : 0;
}

}  // namespace turngen
