// Ring regions among pocket faces: the walls of a pocket form a band with two separate loops that
// stands above its floor.
#include <algorithm>
#include <vector>

#include "BlindTestSupport.h"
#include "profiles/QVRegion.h"

namespace blindtest {
namespace {

class RingRegionTest : public BlindTest, public ::testing::WithParamInterface<bool> {};

struct RingCase {
    const char* name;
    Shape shape;
    bool walls; // the region of the pocket's walls, else of its floor alone
    bool overFloor;
    int expected;
};

TEST_P(RingRegionTest, WallBandsStandingAboveTheFloorAreRings) {
    const RingCase cases[] = {
        {"four walls over the floor", Shape::Sharp, true, true, 1},
        {"four walls against the top: the floor loop lies below it", Shape::Sharp, true, false, 0},
        {"one curved wall: no chain of faces round the band", Shape::Round, true, true, 0},
        {"a floor has one boundary", Shape::Sharp, false, true, 0},
    };
    for (const RingCase& c : cases) {
        const Part part = MakePart(c.shape, GetParam());
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        ASSERT_TRUE(floor && top) << c.name;
        std::vector<int> faces = c.shape == Shape::Round ? CurvedFaces(part) : PocketWalls(part);
        if (!c.walls)
            faces = {floor};
        QVRegion region(Ints(faces), 1);
        AQVList<int> ring;
        EXPECT_EQ(IsRingRegionOverFace(QVFace(c.overFloor ? floor : top), &region, ring), c.expected) << c.name;
        if (c.expected) {
            std::vector<int> got = Items(ring), want = faces;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << c.name;
        }
    }
    AQVList<int> none;
    EXPECT_EQ(IsRingRegionOverFace(QVFace(), nullptr, none), 0);
}

TEST_P(RingRegionTest, FacesAwayFromConcaveVertices) {
    const Part part = MakePart(Shape::Sharp, GetParam());
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int bottom = PlanarFace(part, QVVector(0, 0, -1), QVPosition(1, 1, 0));
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    ASSERT_TRUE(top && bottom && floor);
    AQVList<int> kept;
    // The top's own edges are convex, but the pocket's concave corner edges end at its rim.
    GetFacesWithoutConcaveVertices(Ints({top, bottom, floor, bottom}), kept);
    EXPECT_EQ(Items(kept), std::vector<int>({bottom}));
    EXPECT_EQ(AreEdgesAboveFace(AQVList<int>(), QVFace(floor)), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, RingRegionTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

} // namespace
} // namespace blindtest
