/*
 * Checks closed-form 3D intersections of lines, planes and circles, comparing return codes and
 * output points with answers worked out by hand. The routines hand their results back through
 * reference or array parameters, so tests first load those outputs with a recognisable value and
 * then see whether a failed call left them alone. Circle against plane differs, because it resets
 * its array even when nothing is hit. Line against circle delivers an array that the caller gives
 * back through RemovePositions before the pointer is used again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/QVIntersect3D.h"

namespace {

void ExpectAt(const QVPosition& p, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(p.x(), x, tol);
    EXPECT_NEAR(p.y(), y, tol);
    EXPECT_NEAR(p.z(), z, tol);
}

const QVPosition kOrigin(0, 0, 0);
// No case computes this point, so finding it in an output shows that the call did not write there.
const QVPosition kUntouched(9, 9, 9);

TEST(Intersect3D, LineMeetsPlane) {
    QVPosition X = kUntouched;
    // A line along the normal meets the plane at the foot of its point.
    EXPECT_EQ(QVIntersectLinePlane(QVPosition(0, 0, 5), QVZAxis, kOrigin, QVZAxis, X), 1);
    ExpectAt(X, 0, 0, 0);
    EXPECT_EQ(QVIntersectLinePlane(QVPosition(3, 4, 5), -QVZAxis, kOrigin, QVZAxis, X), 1);
    ExpectAt(X, 3, 4, 0);
    // From z = 5 the direction drops one unit for each unit of x, so z = 0 is reached at x = 5.
    EXPECT_EQ(QVIntersectLinePlane(QVPosition(0, 0, 5), QVUnitVector(1, 0, -1), kOrigin, QVZAxis, X), 1);
    ExpectAt(X, 5, 0, 0);

    // X still holds the last hit and must be reset, or the check below could not tell an untouched
    // output. The line runs parallel to the plane at height 5.
    X = kUntouched;
    EXPECT_EQ(QVIntersectLinePlane(QVPosition(0, 0, 5), QVXAxis, kOrigin, QVZAxis, X), 0);
    ExpectAt(X, 9, 9, 9);
}

TEST(Intersect3D, PlanesMeetInALineOnBoth) {
    QVPosition X;
    QVUnitVector d;
    // The direction is the cross product of the normals in argument order, Z x X = +Y, so swapping
    // the planes would flip its sign. Any y is valid for X on this line, so only x and z are
    // checked.
    ASSERT_EQ(QVIntersectPlanePlane(kOrigin, QVPosition(2, 0, 0), QVZAxis, QVXAxis, X, d), 1);
    ExpectAt(QVPosition(d.x(), d.y(), d.z()), 0, 1, 0);
    EXPECT_NEAR(X.x(), 2, 1e-12);
    EXPECT_NEAR(X.z(), 0, 1e-12);

    // An oblique pair: the point must satisfy both plane equations.
    const QVUnitVector n1(1, 1, 0), n2(0, 1, 1);
    const QVPosition p1(1, 0, 0), p2(0, 0, 3);
    ASSERT_EQ(QVIntersectPlanePlane(p1, p2, n1, n2, X, d), 1);
    EXPECT_NEAR((X - p1) % n1, 0, 1e-12);
    EXPECT_NEAR((X - p2) % n2, 0, 1e-12);
    EXPECT_NEAR(d % n1, 0, 1e-12);
    EXPECT_NEAR(d % n2, 0, 1e-12);

    X = kUntouched;
    // Equal, opposite and null normals give no line. The three calls share one X, so the single
    // check at the end catches a write by any of them.
    EXPECT_EQ(QVIntersectPlanePlane(kOrigin, QVPosition(0, 0, 1), QVZAxis, QVZAxis, X, d), 0);
    EXPECT_EQ(QVIntersectPlanePlane(kOrigin, QVPosition(0, 0, 1), QVZAxis, -QVZAxis, X, d), 0);
    EXPECT_EQ(QVIntersectPlanePlane(kOrigin, QVPosition(0, 0, 1), QVNullUnitVector, QVXAxis, X, d), 0);
    ExpectAt(X, 9, 9, 9);
}

TEST(Intersect3D, CircleCrossesPlane) {
    const double r = 2.0;
    QVPosition out[2] = {kUntouched, kUntouched};
    // The plane x = 1 cuts the circle of radius 2 where y = ±sqrt(4 - 1), and the order of the two
    // points is part of the check.
    ASSERT_EQ(QVIntersectCirclePlane(kOrigin, r, QVZAxis, QVPosition(1, 0, 0), QVXAxis, out), 2);
    ExpectAt(out[0], 1, std::sqrt(3.0), 0);
    ExpectAt(out[1], 1, -std::sqrt(3.0), 0);

    // A tangent plane returns 1, yet both slots receive the touching point.
    ASSERT_EQ(QVIntersectCirclePlane(kOrigin, r, QVZAxis, QVPosition(2, 0, 0), QVXAxis, out), 1);
    ExpectAt(out[0], 2, 0, 0);
    ExpectAt(out[1], 2, 0, 0);

    // Misses and parallel planes still reset the array to two origins.
    out[0] = out[1] = kUntouched;
    EXPECT_EQ(QVIntersectCirclePlane(kOrigin, r, QVZAxis, QVPosition(3, 0, 0), QVXAxis, out), 0);
    ExpectAt(out[0], 0, 0, 0);
    ExpectAt(out[1], 0, 0, 0);
    out[0] = out[1] = kUntouched;
    EXPECT_EQ(QVIntersectCirclePlane(kOrigin, r, QVZAxis, QVPosition(0, 0, 1), QVZAxis, out), 0);
    ExpectAt(out[0], 0, 0, 0);
}

TEST(Intersect3D, LinesMeetOnlyWhenCoplanarAndNotParallel) {
    QVPosition X = kUntouched;
    ASSERT_EQ(QVIntersectLineLine(kOrigin, QVPosition(1, -1, 0), QVXAxis, QVYAxis, X), 1);
    ExpectAt(X, 1, 0, 0);
    // Oblique directions in a tilted plane.
    ASSERT_EQ(QVIntersectLineLine(QVPosition(0, 0, 1), QVPosition(4, 0, 5), QVUnitVector(1, 1, 1),
                                  QVUnitVector(-1, 1, -1), X),
              1);
    // Two steps along each unnormalised direction meet here: (0, 0, 1) + 2(1, 1, 1) and (4, 0, 5)
    // + 2(-1, 1, -1) both give (2, 2, 3).
    ExpectAt(X, 2, 2, 3);

    X = kUntouched;
    EXPECT_EQ(QVIntersectLineLine(kOrigin, QVPosition(1, -1, 1), QVXAxis, QVYAxis, X), 0);  // skew
    EXPECT_EQ(QVIntersectLineLine(kOrigin, QVPosition(5, 0, 0), QVXAxis, QVXAxis, X), 0);   // coincident
    EXPECT_EQ(QVIntersectLineLine(kOrigin, QVPosition(0, 1, 0), QVXAxis, -QVXAxis, X), 0);  // parallel
    ExpectAt(X, 9, 9, 9);
}

TEST(Intersect3D, LineCrossesCircle) {
    int count = -1;
    QVPosition* points = nullptr;
    ASSERT_EQ(QVIntersectLineCircle(QVPosition(-5, 0, 0), QVXAxis, kOrigin, 1.0, count, points), 1);
    ASSERT_EQ(count, 2);
    // The point farther along the direction comes first: x = 1 before x = -1, although the line
    // starts at x = -5.
    ExpectAt(points[0], 1, 0, 0);
    ExpectAt(points[1], -1, 0, 0);
    points->RemovePositions();

    ASSERT_EQ(QVIntersectLineCircle(QVPosition(3, 0.6, 0), QVXAxis, kOrigin, 1.0, count, points), 1);
    ASSERT_EQ(count, 2);
    // At height 0.6 the half chord is sqrt(1 - 0.36) = 0.8.
    ExpectAt(points[0], 0.8, 0.6, 0);
    ExpectAt(points[1], -0.8, 0.6, 0);
    points->RemovePositions();

    ASSERT_EQ(QVIntersectLineCircle(QVPosition(-5, 1, 0), QVXAxis, kOrigin, 1.0, count, points), 1);
    // A tangent line also returns 1, so the number of valid points has to be read from count.
    ASSERT_EQ(count, 1);
    ExpectAt(points[0], 0, 1, 0);
    points->RemovePositions();

    // A miss must write neither output. The pointer still refers to the array given back above, so
    // it is cleared to make the null check meaningful.
    count = -1;
    points = nullptr;
    EXPECT_EQ(QVIntersectLineCircle(QVPosition(-5, 1.5, 0), QVXAxis, kOrigin, 1.0, count, points), 0);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(points, nullptr);
}

TEST(Intersect3D, IdenticalAxis) {
    struct Case {
        QVPosition p1;
        QVUnitVector u1;
        QVPosition p2;
        QVUnitVector u2;
        double tol;
        int expected;
    };
    // The tolerance limits only the distance between the axes. Parallelism has its own limit,
    // which is why crossing and tilted axes fail even with a tolerance of 100. A tilt of 0.1
    // lowers the cosine by about 0.005 and is refused, while 0.01 lowers it by about 0.00005 and
    // passes.
    const Case cases[] = {
        {kOrigin, QVZAxis, QVPosition(0, 0, 7), -QVZAxis, 0.001, 1},          // same line, opposite sense
        {kOrigin, QVZAxis, QVPosition(0.0005, 0, 3), QVZAxis, 0.001, 1},      // offset within tol
        {kOrigin, QVZAxis, QVPosition(0.01, 0, 0), QVZAxis, 0.001, 0},        // parallel, apart
        {kOrigin, QVZAxis, kOrigin, QVXAxis, 100.0, 0},                       // crossing axes
        {kOrigin, QVZAxis, kOrigin, QVUnitVector(0, 0.1, 1), 100.0, 0},       // tilted by 0.1 rad
        {kOrigin, QVZAxis, kOrigin, QVUnitVector(0, 0.01, 1), 0.001, 1},      // cosine within QV_RESABS of 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdenticalAxis(c.p1, c.u1, c.p2, c.u2, c.tol), c.expected)
            << "p2 (" << c.p2.x() << ", " << c.p2.y() << ", " << c.p2.z() << ")";
    }
}

}  // namespace
