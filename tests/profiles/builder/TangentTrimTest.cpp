// Tangent points between circles and points in the section plane.
#include <gtest/gtest.h>

#include <cmath>

#include "profiles/builder/ProfileBuilder.h"

namespace {

TEST(TangentPoints, RotateAcrossTheSmallestComponentInOrder) {
    const double h = 5.0 * std::sqrt(3.0) / 2.0;
    struct Case {
        const char* name;
        QVPosition from;
        QVPosition first;
        QVPosition second;
    };
    const Case cases[] = {
        {"from +x: x and z", {10, 0, 0}, {2.5, 0, -h}, {2.5, 0, h}},
        {"from +y: y and z", {0, 10, 0}, {0, 2.5, -h}, {0, 2.5, h}},
    };
    const SectionCircle circle{QVPosition(0, 0, 0), 5.0};
    for (const Case& c : cases) {
        std::vector<QVPosition> points;
        ProfileBuilder().CircleTangentPointsFromPoint(circle, c.from, points);
        ASSERT_EQ(points.size(), 2u) << c.name;
        EXPECT_LT(points[0].distance(c.first), 1e-9) << c.name;
        EXPECT_LT(points[1].distance(c.second), 1e-9) << c.name;
    }
}

TEST(TangentPoints, FromOnOrInsideTheCircleGiveItsNearestPoint) {
    const SectionCircle circle{QVPosition(1, 1, 0), 2.0};
    struct Case {
        const char* name;
        QVPosition from;
        QVPosition expected;
    };
    const Case cases[] = {
        {"inside", {2, 1, 0}, {3, 1, 0}},
        {"on the circle", {1, 3, 0}, {1, 3, 0}},
        {"at the centre", {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<QVPosition> points;
        ProfileBuilder().CircleTangentPointsFromPoint(circle, c.from, points);
        ASSERT_EQ(points.size(), 2u) << c.name;
        for (const QVPosition& p : points) {
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z())) << c.name;
            EXPECT_LT(p.distance(c.expected), 1e-12) << c.name;
        }
    }
    // Two circles: two points on each, the first pair on the first circle.
    std::vector<QVPosition> both;
    ProfileBuilder().CircleCircleTangentPoints({QVPosition(0, 0, 0), 1.0}, {QVPosition(10, 0, 0), 2.0}, both);
    ASSERT_EQ(both.size(), 4u);
    EXPECT_NEAR(both[0].distance(QVPosition(10, 0, 0)), std::sqrt(99.0), 1e-9);
    EXPECT_NEAR(both[3].distance(QVPosition(0, 0, 0)), std::sqrt(96.0), 1e-9);
}

TEST(TangentPoints, SharedCoordinateUsesAFixedTolerance) {
    const ProfileBuilder builder;
    EXPECT_EQ(builder.PositionsShareCoordinate({1, 2, 3}, {1.000000001, 5, 6}), 1);
    EXPECT_EQ(builder.PositionsShareCoordinate({1, 2, 3}, {1.0001, 5, 6}), 0);
    EXPECT_EQ(builder.PositionsShareCoordinate({1, 2, 3}, {7, 8, 3}), 1);
}

}  // namespace
