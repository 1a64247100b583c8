// Axis tests, directions about an axis, face sides and the vector ordering.
#include <gtest/gtest.h>

#include <set>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

TEST(TurnAxisGeometry, AxesAreCollinearOnOneLineEitherWay) {
    const QVUnitVector z(0, 0, 1), minusZ(0, 0, -1), tilted(0, 0.1, 1);
    const QVPosition o(0, 0, 0), up(0, 0, 5), aside(0.5, 0, 1);
    struct Case {
        QVUnitVector d2;
        QVPosition p2;
        int collinear, sameSense;
    };
    // The first axis is always z through o. The aside axis is parallel but 0.5 off the line, and
    // the tilted one passes through o but leans, so each breaks just one condition.
    const Case cases[] = {{minusZ, up, 1, 0}, {z, o, 1, 1}, {z, aside, 0, 0}, {tilted, o, 0, 0}, {z, up, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AreAxesCollinear(z, o, c.d2, c.p2), c.collinear);
        EXPECT_EQ(AreAxesCollinearSameSense(z, o, c.d2, c.p2), c.sameSense);
    }
}

TEST(TurnAxisGeometry, DirectionsLeaningAwayFromTheAxisCompareLarger) {
    // The point p lies 5 out from the axis along +x, so +x leads away from the axis and -x back
    // toward it. A result of 1 means the first direction is larger, 2 the second, 0 neither.
    const double a[3] = {0, 0, 1}, p[3] = {5, 0, 2}, c[3] = {0, 0, 0};
    const double along[3] = {0, 0, 1}, away[3] = {1, 0, 0}, toward[3] = {-1, 0, 0}, back[3] = {0, 0, -1};
    EXPECT_EQ(CompareDirectionsAboutAxis(a, p, c, away, along), 1);
    EXPECT_EQ(CompareDirectionsAboutAxis(a, p, c, along, away), 2);
    EXPECT_EQ(CompareDirectionsAboutAxis(a, p, c, away, away), 0);
    EXPECT_EQ(CompareDirectionsAboutAxis(a, p, c, along, toward), 1);
    EXPECT_EQ(CompareDirectionsAboutAxis(a, p, c, toward, back), 1);  // -pi/2 against -pi
}

TEST(TurnAxisGeometry, FacesTellTheirSideAboutTheAxis) {
    const turntest::Fixture& bushing = turntest::Fixtures()[7];
    // The fixture is picked by position, so a reordered list stops the test here.
    ASSERT_EQ(bushing.name, "BoredBushing");
    for (const bool bsurface : {false, true}) {
        const int body = turntest::MakeFixtureBody(bushing, bsurface);
        // A multiset keeps both zeros, which a set would merge, and makes the face order
        // irrelevant.
        std::multiset<int> sides;
        for (int face : mdltest::FacesOf(body))
            sides.insert(GetFaceSideAboutAxis(QVFace(face), QVPosition(0, 0, 0), QVUnitVector(0, 0, 1)));
        // The outside, the bore and the two end faces square to the axis.
        EXPECT_EQ(sides, (std::multiset<int>{0, 0, 1, 2})) << bsurface;
        turntest::DeleteBody(body);
    }
}

TEST(TurnAxisGeometry, VectorsOrderByTheirComponentsWithinATolerance) {
    // The x step of 5e-11 must count as equal and the z step of 1e-9 as larger, so the tolerance
    // is held between them.
    const QVVector a(1, 2, 3), b(1 + 5e-11, 2, 3), c(1, 2, 3 + 1e-9);
    CompareVector less;
    EXPECT_FALSE(less(&a, &b));
    EXPECT_FALSE(less(&b, &a));
    EXPECT_TRUE(less(&a, &c));
    EXPECT_FALSE(less(nullptr, &a));
    EXPECT_FALSE(less(&a, nullptr));
}

}  // namespace
