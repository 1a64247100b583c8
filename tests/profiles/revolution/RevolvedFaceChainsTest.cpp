// Axes of faces of revolution, the axial extent of their chains and the grouping of face lists
// into chains about a common axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "NurbsFaceFixtures.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "RevolutionFixtures.h"
#include "profiles/revolution/RevolvedFaceChains.h"

namespace {

using processtest::Items;

// The order of the tags is kept, and the chain tests depend on it: the first face in the list that
// the code accepts becomes the seed of the chain.
AQVList<int> ChainListOf(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Add(t);
    return list;
}

// Either sense of the axis passes, since the absolute value of z is compared with 1: (0, 0, -1) is
// as good as (0, 0, 1). A zero vector misses by 1 and fails, so the chain tests can also use this
// to tell a cleared axis from a real one.
bool AlongZ(const QVVector& v) {
    return std::fabs(std::fabs(v.z()) - 1.0) < 1e-9 && std::hypot(v.x(), v.y()) < 1e-9;
}

TEST(RevolvedFaceChains, AxisOfFacesOfRevolution) {
    mdltest::StartKernel();
    const int block = processtest::MakeBlock();
    const int cylinder = processtest::MakeCylinder();
    const int cone = revtest::MakeCone();
    const int torus = revtest::MakeTorusSegment();
    const int sphere = revtest::MakeSphere();
    const int nurbsHalf = revtest::MakeNurbsHalfCylinder();
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    const struct {
        const char* name;
        int face;
        bool revolved;
        QVPosition onAxis;
        bool zeroAxis;
    } cases[] = {
        {"plane", processtest::FaceWithNormal(block, 0, 0, 1), false, {}, false},
        {"extrusion", miltest::MakeNurbsExtrudedFace(), false, {}, false},
        {"face without geometry", sheet.faces[0], false, {}, false},
        {"cylinder", revtest::CurvedFacesOf(cylinder)[0], true, QVPosition(0, 0, 0), false},
        {"cone", revtest::CurvedFacesOf(cone)[0], true, QVPosition(40, 0, 0), false},
        {"torus", revtest::CurvedFacesOf(torus)[0], true, QVPosition(60, 0, 0), false},
        {"B-spline half cylinder", revtest::CurvedFacesOf(nurbsHalf)[0], true, revtest::kHalfCentre, false},
        // A sphere has no axis of its own: the direction stays zero, the point is the centre.
        {"sphere", mdltest::FacesOf(sphere)[0], true, QVPosition(80, 0, 0), true},
    };
    for (const auto& c : cases) {
        // The outputs start at values that cannot pass for an axis along z or for a point on the z
        // axis, so a call that returns true without writing them fails the checks below.
        QVUnitVector axis(QVVector(7, 7, 7));
        QVPosition point(9, 9, 9);
        EXPECT_EQ(GetFaceRevolutionAxis(c.face, axis, &point), c.revolved) << c.name;
        // For a face that is not revolved the return value is the whole contract here; what the
        // call leaves in the axis and the point is not pinned down.
        if (!c.revolved)
            continue;
        if (c.zeroAxis) {
            EXPECT_LT(axis.len(), 1e-9) << c.name;
            // The centre of a sphere is a single point, so all three coordinates count, unlike the
            // axis cases below.
            EXPECT_LT(point.distance(c.onAxis), 1e-6) << c.name;
        } else {
            EXPECT_TRUE(AlongZ(axis)) << c.name;
            // Any point of a line along z describes the same axis, so z is left out: for the cone
            // (40, 0, 3) would pass just as (40, 0, 0) does.
            EXPECT_LT(std::hypot(point.x() - c.onAxis.x(), point.y() - c.onAxis.y()), 1e-6) << c.name;
        }
        // The point is an optional output: a null pointer must not change the result.
        EXPECT_TRUE(GetFaceRevolutionAxis(c.face, axis, nullptr)) << c.name;
    }
}

TEST(RevolvedFaceChains, AxialExtentOfAChain) {
    mdltest::StartKernel();
    const int cylinder = processtest::MakeCylinder();
    const int split = revtest::MakeSplitCylinder();
    const int cone = revtest::MakeCone();
    const struct {
        const char* name;
        int face;
        double length, r1, r2;
    } cases[] = {
        {"cylinder", revtest::CurvedFacesOf(cylinder)[0], 10, 5, 5},
        // Both halves measure the same two ends: the first pair met stands.
        {"half of a split cylinder", revtest::CurvedFacesOf(split)[1], 10, 5, 5},
        {"cone", revtest::CurvedFacesOf(cone)[0], 4, 3, 1},
    };
    for (const auto& c : cases) {
        QVPosition a, b;
        // No radius is negative, so -1 shows up in the comparisons if the call leaves an output
        // unset.
        double r1 = -1, r2 = -1;
        ASSERT_TRUE(GetRevolvedChainAxialExtent(c.face, QVVector(0, 0, 1), a, b, r1, r2)) << c.name;
        EXPECT_NEAR(a.distance(b), c.length, 1e-6) << c.name;
        // Which end comes back first is not fixed. The cone may give 3 and 1 or 1 and 3; comparing
        // larger with larger and smaller with smaller accepts both.
        EXPECT_NEAR(std::max(r1, r2), std::max(c.r1, c.r2), 1e-6) << c.name;
        EXPECT_NEAR(std::min(r1, r2), std::min(c.r1, c.r2), 1e-6) << c.name;
    }
    // The flat top has no extent about the axis. A refused call must leave the caller's values
    // alone, and since the two points and the two radii differ from each other, a swap would be
    // noticed too.
    QVPosition a(1, 1, 1), b(2, 2, 2);
    double r1 = -1, r2 = -2;
    EXPECT_FALSE(GetRevolvedChainAxialExtent(processtest::FaceWithNormal(cylinder, 0, 0, 1),
                                             QVVector(0, 0, 1), a, b, r1, r2));
    EXPECT_EQ(a, QVPosition(1, 1, 1));
    EXPECT_EQ(r2, -2);
}

TEST(RevolvedFaceChains, ChainSeededFromTheFirstAcceptedFace) {
    mdltest::StartKernel();
    const int cylinder = processtest::MakeCylinder();
    const int cone = revtest::MakeCone();
    const int top = processtest::FaceWithNormal(cylinder, 0, 0, 1);
    const int side = revtest::CurvedFacesOf(cylinder)[0];
    // Two of the lists start with a stale tag, so a builder that appended to them instead of
    // replacing their contents would be caught.
    AQVList<int> chain = processtest::List({99}), second = processtest::List({98}), third, fourth;
    QVVector axis;
    QVPosition point(5, 5, 5);
    // The plane in front cannot seed a chain, so it is passed over and the side of the cylinder
    // becomes the seed.
    ASSERT_EQ(BuildRevolvedFaceChain(ChainListOf({top, side, revtest::CurvedFacesOf(cone)[0]}), chain, second,
                                     third, fourth, &axis, &point),
              1);
    // The cone after the seed is not offered; the lists are replaced, not added to.
    EXPECT_EQ(Items(chain), std::vector<int>{side});
    EXPECT_EQ(second.GetCount(), 0);
    EXPECT_TRUE(AlongZ(axis));
    EXPECT_LT(std::hypot(point.x(), point.y()), 1e-6);

    // The list is refilled to show the other half of the rule: when no face can seed a chain the
    // result is 0 and the old contents, here 99, stay. Null is accepted for both the axis and the
    // point.
    chain = processtest::List({99});
    EXPECT_EQ(BuildRevolvedFaceChain(ChainListOf({top}), chain, second, third, fourth, nullptr, nullptr), 0);
    EXPECT_EQ(Items(chain), std::vector<int>{99});
}

TEST(RevolvedFaceChains, CollectedChainsKeepTheAxisOfAnAcceptedChain) {
    mdltest::StartKernel();
    const int split = revtest::MakeSplitCylinder();
    const int top = processtest::FaceWithNormal(split, 0, 0, 1);
    const std::vector<int> halves = revtest::CurvedFacesOf(split);
    // The cases below index both halves, so the test has to stop here if the side was not split in
    // two.
    ASSERT_EQ(halves.size(), 2u);
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    const struct {
        const char* name;
        std::vector<int> faces;
        int mode;
        int result;
        // The order is part of the expectation, seed first. In the mode 1 case the input names
        // just halves[1], yet halves[0] is expected behind it: the chain grows onto a neighbouring
        // face that the list does not contain.
        std::vector<int> chained;
        bool axisAlongZ;
    } cases[] = {
        // The second half joined the first chain; the top face, met last, starts a chain that
        // rejects it, and has no axis to report.
        {"halves, then a plane", {halves[0], halves[1], top}, 0, 1, {halves[0], halves[1]}, true},
        {"a plane, then the halves", {top, halves[1]}, 1, 1, {halves[1], halves[0]}, true},
        {"a plane only", {top}, 0, 0, {}, false},
        {"faces at a non-manifold edge", sheet.faces, 0, 0, {}, false},
        {"mode 2", {halves[0]}, 2, 0, {}, false},
    };
    for (const auto& c : cases) {
        AQVList<int> chained, second, third, fourth;
        // A start value that is neither zero nor along z separates three outcomes: left alone,
        // cleared, and set from a chain.
        QVVector axis(3, 3, 3);
        QVPosition point(4, 4, 4);
        EXPECT_EQ(CollectRevolvedFaceChains(ChainListOf(c.faces), chained, second, third, fourth, c.mode,
                                            &axis, &point),
                  c.result)
            << c.name;
        EXPECT_EQ(Items(chained), c.chained) << c.name;
        // Mode 2 leaves the axis as it was passed in, so the checks for a found or cleared axis
        // below do not apply to it.
        if (c.mode == 2) {
            EXPECT_EQ(axis, QVVector(3, 3, 3)) << c.name;
            continue;
        }
        EXPECT_EQ(AlongZ(axis), c.axisAlongZ) << c.name;
        // In modes 0 and 1 a run that ends without a chain clears the axis to zero; it does not
        // keep the (3, 3, 3) passed in.
        if (!c.axisAlongZ) {
            EXPECT_LT(axis.len(), 1e-9) << c.name;
        }
    }
}

TEST(RevolvedFaceChains, PointPairsOnTheAxisLine) {
    using Record = QVPosition[4];
    // Fills the last two places of each record. It lies well off the z axis, so the cases
    // expecting true also show that just the first two points of a record are judged.
    const QVPosition far(50, 50, 50);
    // A single record passes whatever its points are: (0, 0, 0) and (5, 5, 0) do not lie along z,
    // but there is no second record to hold them against. In the last case (0, 1, 2) is 1 away
    // from the line through the origin, which is enough to fail the whole set.
    const struct {
        const char* name;
        std::vector<std::vector<QVPosition>> records;
        bool onLine;
    } cases[] = {
        {"one record, anywhere", {{{0, 0, 0}, {5, 5, 0}, far, far}}, true},
        {"along the axis", {{{0, 0, 0}, {0, 0, 3}, far, far}, {{0, 0, -2}, {0, 0, 7}, far, far}}, true},
        {"coincident within the resolution",
         {{{0, 0, 0}, {0.5e-4, 0, 0}, far, far}, {{0, 0, 1}, {0, 0, 2}, far, far}},
         true},
        {"one off the line", {{{0, 0, 0}, {0, 0, 3}, far, far}, {{0, 1, 2}, {0, 0, 7}, far, far}}, false},
    };
    for (const auto& c : cases) {
        std::vector<Record> records(c.records.size());
        // A record is a plain array and cannot be assigned as a whole, so its four points are
        // copied one by one.
        for (size_t i = 0; i < c.records.size(); ++i)
            for (int j = 0; j < 4; ++j)
                records[i][j] = c.records[i][j];
        EXPECT_EQ(
            ArePointPairsOnAxisLine(records.data(), static_cast<int>(records.size()), QVUnitVector(0, 0, 1)),
            c.onLine)
            << c.name;
    }
}

} // namespace
