// Small helpers the generator's steps share: deleting the bodies a step made (a tag that no longer
// names a body is passed over, as after a boolean that used it up) and the axis direction test.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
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

// The pieces of a copy of the part outside a copy of the tool, appended to pieces (the copies are
// used up); 1 when the subtraction ran.
inline int PiecesOutside(const QVBody& part, const QVBody& tool, QVTagList& pieces) {
    QVBody a = part.Copy(), b = tool.Copy();
    if (a.GetTag() == 0 || b.GetTag() == 0 || !a.SubtractIntoPieces(b, pieces)) {
        DeleteQuietly(a);
        DeleteQuietly(b);
        return 0;
    }
    return 1;
}

// The volume of a body, 0 when it cannot be had.
inline double VolumeOf(const QVBody& body) {
    double v = 0.0;
    if (body.GetTag() == 0 || !body.GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr))
        return 0.0;
    return v;
}

// 1 when the directions agree, either way round, componentwise within QV_RESABS.
inline int SameOrOpposite(const QVVector& a, const QVVector& b) {
    auto same = [](const QVVector& u, const QVVector& v) {
        return std::fabs(u.x() - v.x()) < QV_RESABS && std::fabs(u.y() - v.y()) < QV_RESABS &&
               std::fabs(u.z() - v.z()) < QV_RESABS;
    };
    return same(a, b) || same(a, -b) ? 1 : 0;
}

inline void DeleteCurveTags(std::vector<int>& curves) {
    for (int& tag : curves) {
        if (tag && MDLIsEntity(tag)) {
            QVCurve curve(tag);
            DeleteCurveEntity(curve);
        }
        tag = 0;
    }
}

// A planar sheet of the curves (curve i from corner i to corner i + 1); the curves are the sheet's
// when it is made and deleted when it is not.
inline QVBody SheetOfCurves(std::vector<int>& curves, const std::vector<QVPosition>& corners, const QVUnitVector& normal) {
    const int n = static_cast<int>(curves.size());
    QVBody sheet;
    if (n > 0 && std::find(curves.begin(), curves.end(), 0) == curves.end()) {
        std::vector<double> xyz;
        for (const QVPosition& p : corners) xyz.insert(xyz.end(), {p.x(), p.y(), p.z()});
        QVModelOps ops;
        sheet = ops.MakeSheetFromCurves(n, curves.data(), xyz.data(), normal, nullptr, 0.0);
    }
    if (sheet.GetTag())
        curves.assign(curves.size(), 0);
    else
        DeleteCurveTags(curves);
    return sheet;
}

}  // namespace turngen
