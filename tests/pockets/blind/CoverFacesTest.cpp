// Cover faces of a floor partly covered by an overhang: the nearest cover above an edge, the faces
// between the floor and a cover, the faces lying parallel over the floor, and the registry test of
// walls of accepted bottom faces.
#include <vector>

#include "BlindTestSupport.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindBottomFaceTests.h"

namespace blindtest {
namespace {

class CoverFacesTest : public BlindTest, public ::testing::WithParamInterface<bool> {};


TEST(CoverFaceBoxes, PositionInsideOnTwoOfThreeAxes) {
    const QVBox box(QVPosition(0, 0, 0), QVPosition(2, 2, 2));
    struct Case {
        QVPosition p;
        int expected;
    } cases[] = {
        {QVPosition(1, 1, 1), 1}, {QVPosition(1, 1, 5), 1}, {QVPosition(5, 1, 1), 1},
        {QVPosition(5, 5, 1), 0}, {QVPosition(5, 5, 5), 0}, {QVPosition(2 + 5e-7, 5, 1), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxContainsPositionInTwoAxes(box, c.p), c.expected) << c.p.x() << " " << c.p.y() << " " << c.p.z();
}

TEST_P(CoverFacesTest, NearestCoverAboveAnEdgeOfTheFloor) {
    const Part part = MakeOverhangPocket(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
    const int slabTop = PlanarFace(part, kUp, QVPosition(7, 10, 8));
    const int underside = PlanarFace(part, kDown, QVPosition(7, 10, 7));
    const int blockTop = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int wallLeft = PlanarFace(part, QVVector(1, 0, 0), QVPosition(5, 10, 6));
    const int wallRight = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 7));
    ASSERT_TRUE(floor && slabTop && underside && blockTop && wallLeft && wallRight);
    const QVCoEdge underSlab(CoEdgeTowards(floor, wallLeft));
    const QVCoEdge open(CoEdgeTowards(floor, wallRight));
    ASSERT_FALSE(underSlab.IsNull() || open.IsNull());
    const AQVList<int> used = Ints({blockTop, underside, slabTop});
    AQVList<int> cover;
    // The midpoint (5, 10, 5) projects onto the slab top's boundary edge; nudged into the floor it
    // lands on the slab top. The block top's opening edge lies above too, but the nudged point
    // falls into the opening.
    FindNearestCoverFace(underSlab, used, cover);
    EXPECT_EQ(Items(cover), std::vector<int>({slabTop}));
    FindNearestCoverFace(open, used, cover);
    EXPECT_EQ(cover.GetCount(), 0);
    // A parallel face above that faces the other way is no cover, but lies below the cover.
    FindNearestCoverFace(underSlab, Ints({underside}), cover);
    EXPECT_EQ(cover.GetCount(), 0);
    EXPECT_EQ(HasFaceBelowCover(underSlab, Ints({underside}), Ints({slabTop})), 1);
    EXPECT_EQ(HasFaceBelowCover(underSlab, Ints({blockTop}), Ints({slabTop})), 0);
    EXPECT_EQ(HasFaceBelowCover(underSlab, AQVList<int>(), Ints({slabTop})), 0);
    // A face at the cover's own height counts as below it.
    EXPECT_EQ(HasFaceBelowCover(underSlab, Ints({slabTop}), Ints({slabTop})), 1);
    QVPosition test, projected;
    EXPECT_EQ(ProjectCoEdgeMidOnFace(QVFace(slabTop), underSlab, test, projected), 1);
    EXPECT_NEAR(projected.z(), 8.0, 1e-6);
    EXPECT_GT(test.x(), 5.0); // nudged off the edge into the floor
    EXPECT_EQ(ProjectCoEdgeMidOnFace(QVFace(blockTop), underSlab, test, projected), 0);
    EXPECT_NEAR(test.x(), 5.0, 1e-9);
}

TEST_P(CoverFacesTest, FacesParallelOverTheFloor) {
    const Part part = MakeOverhangPocket(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
    const int slabTop = PlanarFace(part, kUp, QVPosition(7, 10, 8));
    const int underside = PlanarFace(part, kDown, QVPosition(7, 10, 7));
    const int blockTop = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int front = PlanarFace(part, QVVector(1, 0, 0), QVPosition(10, 10, 7.5));
    ASSERT_TRUE(floor && slabTop && underside && blockTop && front);
    AQVList<int> over;
    CollectParallelFacesOver(QVFace(floor), Ints({blockTop, front, underside, slabTop}), over);
    EXPECT_EQ(Items(over), std::vector<int>({underside, slabTop}));
    // The slab top's edges project onto the underside's boundary only; the floor lies below the
    // slab top.
    const QVBox all(QVPosition(-1, -1, -1), QVPosition(21, 21, 11));
    EXPECT_EQ(IsParallelFaceOver(QVFace(slabTop), QVFace(underside), all), 0);
    EXPECT_EQ(IsParallelFaceOver(QVFace(floor), QVFace(slabTop), all), 0);
    EXPECT_EQ(IsParallelFaceOver(QVFace(front), QVFace(floor), all), 0);
    EXPECT_EQ(IsParallelFaceOver(QVFace(slabTop), QVFace(floor), all), 1);
}

TEST_F(CoverFacesTest, WallOfAComparableAcceptedBottomFace) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    const int side = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(0, 10, 5));
    const std::vector<int> walls = PocketWalls(part);
    ASSERT_TRUE(floor && top && side);
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(walls[0]), AQVList<int>()), 0); // nothing registered
    RegisterBottomFaceWalls(floor, Ints({walls[0], side}));
    RegisterBottomFaceWalls(walls[1], Ints({top}));
    // A wall of diagonal 11.2 beside the floor's 14.1, the block side (22.4) too; the top (28.3)
    // is more than twice the diagonal of the wall it stands on.
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(walls[0]), AQVList<int>()), 1);
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(side), AQVList<int>()), 1);
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(top), AQVList<int>()), 0);
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(walls[0]), Ints({floor})), 0);
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(walls[2]), AQVList<int>()), 0);
    EXPECT_EQ(IsWallOfLargerBottomFace(QVFace(), AQVList<int>()), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, CoverFacesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

} // namespace
} // namespace blindtest
