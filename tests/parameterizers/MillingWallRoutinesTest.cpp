// The co-edges above a floor, the depth they span, the partner co-edges of faces and the wall-face
// chains, on a stepped pocket: the pocket [10, 30] x [8, 22] down to z = 14 with the pocket
// [15, 25] x [11, 19] in its floor down to z = 8, cut into the top z = 20 of a 40 x 30 x 20 block.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "OcctPocketParts.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/MillingWallRoutines.h"

namespace {

AQVList<int> RoutineList(const std::vector<int>& tags) {
    AQVList<int> out;
    for (int t : tags) out.Append(t);
    return out;
}

// The co-edges of all loops of the faces, in order.
AQVList<int> CoEdgesOfFaces(const std::vector<int>& faces) {
    AQVList<int> out;
    for (int f : faces) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(f), &coedges);
        for (int i = 0; i < coedges.num_entry(); ++i) out.Append(coedges[i]);
    }
    return out;
}

// Run on the part and on its copy whose faces all lie on B-surfaces.
class SteppedPocketRoutines : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = paramtest::MakeSteppedPocket(GetParam());
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.floors.size(), 2u);
        ASSERT_EQ(part.walls.size(), 8u);
        upperWalls.assign(part.walls.begin(), part.walls.begin() + 4);
        lowerWalls.assign(part.walls.begin() + 4, part.walls.end());
    }
    int UpperFloor() const { return part.floors[1]; }
    paramtest::OcctPocket part;
    std::vector<int> upperWalls, lowerWalls;
};

TEST_P(SteppedPocketRoutines, CoEdgesAboveTheFloorPlane) {
    // Of each upper wall's four co-edges, the one on the floor's plane stays out.
    AQVList<int> above;
    EXPECT_EQ(GetCoEdgesAbovePlane(CoEdgesOfFaces(upperWalls), QVFace(UpperFloor()), above), 1);
    EXPECT_EQ(above.GetCount(), 12);
    for (int i = 0; i < above.GetCount(); ++i) EXPECT_GT(QVCoEdge(above[i]).GetMidPos().z(), 14.0 + 1e-6);
    // The lower walls lie below the upper floor or end in its plane.
    AQVList<int> none;
    EXPECT_EQ(GetCoEdgesAbovePlane(CoEdgesOfFaces(lowerWalls), QVFace(UpperFloor()), none), 0);
    EXPECT_EQ(none.GetCount(), 0);
    // Tags held before count: the answer is 1 though nothing was added.
    AQVList<int> held = RoutineList({12345});
    EXPECT_EQ(GetCoEdgesAbovePlane(CoEdgesOfFaces(lowerWalls), QVFace(UpperFloor()), held), 1);
    EXPECT_EQ(held.GetCount(), 1);
    EXPECT_EQ(GetCoEdgesAbovePlane(AQVList<int>(), QVFace(UpperFloor()), held), 0);
    EXPECT_EQ(GetCoEdgesAbovePlane(CoEdgesOfFaces(upperWalls), QVFace(), held), 0);
}

TEST_P(SteppedPocketRoutines, DepthFromTheFloorRaisesTheCellOnly) {
    const AQVList<int> walls = CoEdgesOfFaces(upperWalls);
    struct Case {
        const char* name;
        double cell;
        int result;
        double after;
    } cases[] = {
        {"from zero", 0.0, 1, 6.0},
        {"a larger bound stays", 10.0, 0, 10.0},
        {"within the tolerance stays", 6.0 - 1e-5, 0, 6.0 - 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double depth = c.cell;
        EXPECT_EQ(GetCoEdgeDepthFromFloor(walls, RoutineList({UpperFloor()}), depth), c.result);
        EXPECT_NEAR(depth, c.after, 1e-9);
    }
    double depth = 0.0;
    EXPECT_EQ(GetCoEdgeDepthFromFloor(walls, AQVList<int>(), depth), 0);
    // Nothing of the lower walls rises above the upper floor.
    EXPECT_EQ(GetCoEdgeDepthFromFloor(CoEdgesOfFaces(lowerWalls), RoutineList({UpperFloor()}), depth), 0);
    EXPECT_EQ(depth, 0.0);
}

TEST_P(SteppedPocketRoutines, PartnerCoEdgesOfFaces) {
    const AQVList<int> own = CoEdgesOfFaces({UpperFloor()});
    // The upper floor has its outer loop and the lower pocket's rim as inner loop.
    ASSERT_EQ(own.GetCount(), 8);
    const int first = QVCoEdge(own[0]).GetPartner().GetTag();
    AQVList<int> partners = RoutineList({first});
    GetFacePartnerCoEdges(RoutineList({UpperFloor(), UpperFloor()}), partners);
    // Each partner once from the faces, appended after what the list held (the first twice).
    ASSERT_EQ(partners.GetCount(), 9);
    EXPECT_EQ(partners[0], first);
    EXPECT_EQ(partners[1], first);
    for (int i = 1; i < partners.GetCount(); ++i) EXPECT_NE(QVCoEdge(partners[i]).GetFace().GetTag(), UpperFloor());
    AQVList<int> untouched;
    GetFacePartnerCoEdges(AQVList<int>(), untouched);
    EXPECT_EQ(untouched.GetCount(), 0);
}

// 1 when the two faces share a co-edge.
bool Adjacent(int a, int b) { return !GetCoEdgeBetweenFaces(QVFace(a), QVFace(b), nullptr).IsNull(); }

TEST_P(SteppedPocketRoutines, WallChainsStartInTheSenseOfTheReferenceNormal) {
    const QVFace floor(UpperFloor());
    const QVUnitVector up = floor.GetPlaneNormal();
    // The chain of the four upper walls, given in any order: neighbours follow one another, and
    // the first step runs along the floor's normal.
    for (const std::vector<int>& given : {upperWalls, std::vector<int>{upperWalls[2], upperWalls[0], upperWalls[3],
                                                                       upperWalls[1]}}) {
        AQVList<int> chain;
        ASSERT_EQ(OrderWallFaceChain(RoutineList(given), floor, chain), 1);
        ASSERT_EQ(chain.GetCount(), 4);
        EXPECT_EQ(chain[0], given[0]);
        for (int i = 0; i + 1 < 4; ++i) EXPECT_TRUE(Adjacent(chain[i], chain[i + 1])) << i;
        const QVCoEdge step = GetCoEdgeBetweenFaces(QVFace(chain[0]), QVFace(chain[1]), nullptr);
        EXPECT_GT(step.GetMidTangent() % up, 0.0);
    }
    // Two neighbours come out in the same order whichever is given first.
    int a = upperWalls[0], b = 0;
    for (int w : upperWalls)
        if (w != a && Adjacent(a, w)) b = w;
    ASSERT_NE(b, 0);
    AQVList<int> ab, ba;
    ASSERT_EQ(OrderTwoWallFaces(RoutineList({a, b}), floor, ab), 1);
    ASSERT_EQ(OrderTwoWallFaces(RoutineList({b, a}), floor, ba), 1);
    EXPECT_EQ(ab[0], ba[0]);
    EXPECT_EQ(ab[1], ba[1]);
    // Two opposite walls share no co-edge: only the first is placed.
    int opposite = 0;
    for (int w : upperWalls)
        if (w != a && !Adjacent(a, w)) opposite = w;
    ASSERT_NE(opposite, 0);
    AQVList<int> apart;
    EXPECT_EQ(OrderTwoWallFaces(RoutineList({a, opposite}), floor, apart), 0);
    EXPECT_EQ(apart.GetCount(), 1);
    AQVList<int> broken;
    EXPECT_EQ(OrderWallFaceChain(RoutineList({a, opposite}), floor, broken), 0);
    ASSERT_EQ(broken.GetCount(), 1);
    EXPECT_EQ(broken[0], a);
    // One face is its own chain; three faces given with one from the other pocket do not chain.
    AQVList<int> single;
    EXPECT_EQ(OrderWallFaceChain(RoutineList({a}), floor, single), 1);
    AQVList<int> mixed;
    EXPECT_EQ(OrderWallFaceChain(RoutineList({a, b, lowerWalls[0]}), floor, mixed), 0);
    EXPECT_EQ(OrderWallFaceChain(AQVList<int>(), floor, mixed), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SteppedPocketRoutines, ::testing::Bool());

}  // namespace
