// Tangent points between circles and points in the section plane.
#include <gtest/gtest.h>

#include <cmath>

#include "BuilderFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "process/ProcessFixtures.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// A tangent point lies at angle acos(radius / distance) from the direction to the outside point.
// Here that is acos(5 / 10) = 60 degrees, giving 5 cos 60 = 2.5 along the direction and 5 sin 60 =
// h, about 4.33, across it. The circle is given by centre and radius alone, so the direction
// decides the plane of rotation: from +x, y and z tie at 0 and y is held. The order is part of the
// contract, with -h first.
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

// A point that is not outside has no two distinct tangents, yet two equal points come back, so
// callers can still index both. From (2, 1, 0), one unit from the centre, the result is pushed out
// to radius 2 at (3, 1, 0). The centre has no direction to push along and is returned unchanged,
// so that result is not on the circle.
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
            // For the inside point radius / distance is 2, outside the domain of acos, and at the
            // centre the distance is 0; either could turn into NaN or infinity.
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z())) << c.name;
            EXPECT_LT(p.distance(c.expected), 1e-12) << c.name;
        }
    }
    // Two circles: two points on each, the first pair on the first circle.
    std::vector<QVPosition> both;
    ProfileBuilder().CircleCircleTangentPoints({QVPosition(0, 0, 0), 1.0}, {QVPosition(10, 0, 0), 2.0}, both);
    ASSERT_EQ(both.size(), 4u);
    // These are tangents from the other circle's centre, not common tangents of both circles:
    // sqrt(10 * 10 - 1 * 1) here and sqrt(10 * 10 - 2 * 2) for the second circle.
    EXPECT_NEAR(both[0].distance(QVPosition(10, 0, 0)), std::sqrt(99.0), 1e-9);
    EXPECT_NEAR(both[3].distance(QVPosition(0, 0, 0)), std::sqrt(96.0), 1e-9);
}

// One coordinate equal on the same axis is enough. A difference of 1e-9 still counts as equal,
// 1e-4 does not.
TEST(TangentPoints, SharedCoordinateUsesAFixedTolerance) {
    const ProfileBuilder builder;
    EXPECT_EQ(builder.PositionsShareCoordinate({1, 2, 3}, {1.000000001, 5, 6}), 1);
    EXPECT_EQ(builder.PositionsShareCoordinate({1, 2, 3}, {1.0001, 5, 6}), 0);
    EXPECT_EQ(builder.PositionsShareCoordinate({1, 2, 3}, {7, 8, 3}), 1);
}



// Makes a cylinder of radius 1 and height 4 along +z and returns its curved side, or 0 if none is
// found. The caller must delete the body, which it reaches through the face.
int TrimCylinderSide(double x, double y, double z) {
    PK_AXIS2_sf_t basis{};
    basis.location = {{x, y, z}};
    basis.axis = {{0.0, 0.0, 1.0}};
    basis.ref_direction = {{1.0, 0.0, 0.0}};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(1.0, 4.0, &basis, &body), PK_ERROR_no_errors);
    // The flat ends have a unit plane normal, so a length below 0.5 picks out the side.
    for (int face : processtest::Faces(body))
        if (QVFace(face).GetPlaneNormal().len() < 0.5) return face;
    return 0;
}

TEST(TangentTrims, CylindersWithoutACommonCoordinateLeaveThePiece) {
    mdltest::StartKernel();
    // The sheet has to outlive the loop, because the plane used by each trim is the surface of its
    // face.
    const QVBody section = buildertest::SectionSheet(2.0);
    const QVSurface plane = GetSurfaceOfFace(section.GetFirstFace());
    struct Case {
        const char* name;
        QVPosition other;
        int result;
        int moved;
    };
    const Case cases[] = {
        // Differing in x, y and z: nothing to trim, and success.
        {"no shared coordinate", {3, 4, 1}, 1, 0},
        // Sharing x: the trim looks for the face's edge between the ends, which these do not bound.
        {"shared x", {0, 4, 1}, 0, 0},
    };
    const ProfileBuilder builder;
    for (const Case& c : cases) {
        const int r = TrimCylinderSide(0, 0, 0), s = TrimCylinderSide(c.other.x(), c.other.y(), c.other.z());
        QVPosition a(1, 0, 2), b(7, 7, 2);
        // A result of 1 does not mean that the segment was trimmed: without a shared coordinate
        // the call succeeds and leaves both ends alone.
        EXPECT_EQ(builder.TrimSegmentToCommonTangent(plane, QVFace(r), QVFace(s), a, b), c.result) << c.name;
        EXPECT_EQ(a == QVPosition(1, 0, 2) && b == QVPosition(7, 7, 2) ? 0 : 1, c.moved) << c.name;
        EXPECT_EQ(builder.TrimSegmentToCommonTangent(plane, QVFace(), QVFace(s), a, b), 0) << c.name;
        buildertest::DeleteBody(QVFace(r).GetBody().GetTag());
        buildertest::DeleteBody(QVFace(s).GetBody().GetTag());
    }
    QVSegmentList empty;
    EXPECT_EQ(builder.TrimFirstSegmentToTangentFromPoint(plane, &empty, QVFace(1), QVPosition()), 0);
    QVPosition p;
    EXPECT_EQ(builder.ProfileChainStartPoint(&empty, p), 0);
    QVBody(section).DeleteBody();
}

TEST(TangentTrims, ChainStartIsTheFreeEndOfTheFirstSegment) {
    mdltest::StartKernel();
    QVSegmentList* single = buildertest::Polygon({{0, 0, 0}, {1, 0, 0}});
    // Two corners give a segment out and one back. The second is fetched before remove drops its
    // entry, then deleted by hand, which leaves an open chain of one segment.
    QVProfileSegment* back = (*single)[1];
    single->remove(1);
    delete back;
    QVSegmentList* chain = buildertest::Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const ProfileBuilder builder;
    QVPosition p;
    ASSERT_EQ(builder.ProfileChainStartPoint(single, p), 1);
    EXPECT_EQ(p == QVPosition(0, 0, 0), 1);
    // In a closed triangle the first segment's start is shared, so its end is taken.
    ASSERT_EQ(builder.ProfileChainStartPoint(chain, p), 1);
    EXPECT_EQ(p == QVPosition(1, 0, 0), 1);
    ProfileBuilder::FreeProfileSegmentList(single);
    ProfileBuilder::FreeProfileSegmentList(chain);
}

}  // namespace
