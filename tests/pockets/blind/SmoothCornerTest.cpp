// The smooth concave corner test on pockets with sharp and with rounded vertical corners.
#include <vector>

#include "BlindTestSupport.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {
namespace {

class SmoothCornerTest : public BlindTest, public ::testing::WithParamInterface<bool> {};

QVTagList Outer(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// A wall of the pocket with rounded corners turns from its foot on the floor into a smooth concave
// edge with a corner fillet; the short convex top edge beside it stands above the floor.
TEST_P(SmoothCornerTest, RoundedCornerIsAcceptedThroughItsNeighbour) {
    const Part part = MakePart(Shape::CornerRadii, GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    ASSERT_TRUE(floor && walls[0]);
    const int foot = CoEdgeTowards(walls[0], floor);
    ASSERT_NE(foot, 0);
    McBlindCorner corner{QVCoEdge(foot), QVCoEdge(foot).GetNext()};
    ASSERT_EQ(corner.Second.GetConvexity(), 3);
    EXPECT_EQ(IsTangentCornerByNeighbour(corner, QVFace(floor)), 1);
    EXPECT_EQ(IsSmoothConcaveCornerBlend(corner, QVFace(floor)), 1);
    // Seen from the other side the neighbour lies below a face facing down.
    EXPECT_EQ(IsTangentCornerByNeighbour(corner, QVFace(PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0)))),
              0);
    EXPECT_EQ(IsSmoothConcaveCornerBlend(McBlindCorner{QVCoEdge(foot), QVCoEdge()}, QVFace(floor)), 0);
}

TEST_P(SmoothCornerTest, SharpCornersAreNotSmoothConcaveAndStraightRunsStopAtCorners) {
    const Part part = MakePart(Shape::Sharp, GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    const QVTagList loop = Outer(floor);
    ASSERT_EQ(loop.num_entry(), 4);
    for (int i = 0; i < 4; ++i) {
        McBlindCorner corner{QVCoEdge(loop[i]), QVCoEdge(loop[i]).GetNext()};
        EXPECT_EQ(IsSmoothConcaveCornerBlend(corner, QVFace(floor)), 0); // sharp concave
    }
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const QVTagList topLoop = Outer(top);
    McBlindCorner convex{QVCoEdge(topLoop[0]), QVCoEdge(topLoop[0]).GetNext()};
    EXPECT_EQ(IsSmoothConcaveCornerBlend(convex, QVFace(top)), 0);
    QVTagList run;
    GetCollinearCoEdgeRun(QVCoEdge(loop[0]), run);
    EXPECT_EQ(run.num_entry(), 0);
    GetCollinearCoEdgeRun(QVCoEdge(), run);
    EXPECT_EQ(run.num_entry(), 0);
    // A face without a blend has no blend sides to continue.
    EXPECT_EQ(GetBlendSideContinuations(QVFace(walls[0]), run), 0);
    EXPECT_EQ(IsCoaxialBlendCorner(McBlindCorner{QVCoEdge(loop[0]), QVCoEdge(loop[1])}), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, SmoothCornerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

} // namespace
} // namespace blindtest
