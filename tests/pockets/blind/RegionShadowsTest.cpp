// Bottom regions of a floor partly covered from above: the geometry probes, the shadow
// subtraction of the cover faces and the removal of regions under a facing face.
#include <cmath>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {
namespace {

class RegionShadowsTest : public BlindTest, public ::testing::WithParamInterface<bool> {};


double FirstFaceArea(int body) {
    return QVBody(body).GetFirstFace().GetArea(0.1);
}

int Exists(int tag) {
    return tag != 0 && MDLIsEntity(tag) ? 1 : 0;
}

QVBox MakeBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    return QVBox(QVPosition(x0, y0, z0), QVPosition(x1, y1, z1));
}

struct Shadowed {
    QVTagList regions;
    AQVList<int> used;
    McPocketBottomFaceInfo record;
};

Shadowed Subtract(int floor, std::initializer_list<int> covers) {
    Shadowed out;
    out.regions = SubtractCoverShadows(QVFace(floor), QVPosition(12, 12, 5), Ints(covers), out.used, out.record);
    return out;
}

void DeleteAll(QVTagList& bodies) {
    for (int i = 0; i < bodies.num_entry(); ++i)
        if (Exists(bodies[i]))
            QVBody(bodies[i]).DeleteBody();
    bodies.clear();
}

TEST(RegionProbes, LoopSamplesOfAClosedLoopAreDistinctAndEndsAreExact) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    QVTagList outer;
    GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
    ASSERT_EQ(outer.num_entry(), 4);
    QVPosition samples[100];
    int taken = 0;
    for (int i = 0; i < 4; ++i) {
        const QVCoEdge coedge(outer[i]);
        ASSERT_EQ(SampleCoEdgePoints(coedge, samples), 21);
        EXPECT_LT(samples[0].distance(GetCoEdgeStartPos(coedge)), 1e-12);
        EXPECT_LT(samples[20].distance(GetCoEdgeEndPos(coedge)), 1e-12);
        EXPECT_NEAR(samples[10].distance(coedge.GetMidPos()), 0.0, 1e-9);
        for (int j = 0; j < 21; ++j)
            taken += IsRepeatedLoopSample(j, i, 4, 21) ? 0 : 1;
    }
    EXPECT_EQ(taken, 21 + 20 + 20 + 19);
    EXPECT_EQ(SampleCoEdgePoints(QVCoEdge(), samples), 0);
    // A loop of one coedge keeps all its samples; three coedges give 21 + 20 + 19.
    int single = 0, three = 0;
    for (int j = 0; j < 21; ++j) {
        single += IsRepeatedLoopSample(j, 0, 1, 21) ? 0 : 1;
        for (int i = 0; i < 3; ++i)
            three += IsRepeatedLoopSample(j, i, 3, 21) ? 0 : 1;
    }
    EXPECT_EQ(single, 21);
    EXPECT_EQ(three, 60);
}

TEST(RegionProbes, BoxOverlapsToleratingOneSeparatedAxis) {
    const QVBox a = MakeBox(0, 0, 0, 2, 2, 1);
    QVBox r;
    // Overlap on x and y, apart in z: an empty z range, and an area seen along z.
    EXPECT_EQ(IntersectBoxes(a, MakeBox(1, 1, 3, 3, 3, 4), r), 1);
    EXPECT_TRUE(r.z_range().empty());
    EXPECT_NEAR(r.x_range().length(), 1.0, 1e-12);
    EXPECT_EQ(HasPlanarOverlapArea(r), 1);
    // Overlap on x only: no area.
    EXPECT_EQ(IntersectBoxes(a, MakeBox(1, 5, 3, 3, 6, 4), r), 1);
    EXPECT_EQ(HasPlanarOverlapArea(r), 0);
    // The filled box takes the missing ranges from the fill box.
    const QVBox filled = FillEmptyBoxRanges(MakeBox(9, 9, 9, 10, 10, 10), r);
    EXPECT_NEAR(filled.y_range().low(), 9.0, 1e-12);
    EXPECT_NEAR(filled.x_range().low(), 1.0, 1e-12);
    // Apart on every axis: 0, and the keep-first form leaves the first box.
    EXPECT_EQ(IntersectBoxesKeepFirst(a, MakeBox(5, 5, 5, 6, 6, 6), r), 0);
    EXPECT_TRUE(r.low() == a.low() && r.high() == a.high());
    EXPECT_EQ(IntersectBoxes(a, MakeBox(5, 5, 5, 6, 6, 6), r), 0);
    EXPECT_EQ(HasPlanarOverlapArea(r), 0);
}

TEST_P(RegionShadowsTest, PlaneAndCoincidentCoEdgeProbes) {
    const Part part = MakePart(Shape::Round, GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    ASSERT_NE(floor, 0);
    QVPosition point;
    QVUnitVector normal;
    ASSERT_EQ(GetFaceSurfaceKind(QVFace(floor)), 0);
    ASSERT_EQ(GetPlanarFacePlane(QVFace(floor), point, normal), 1);
    EXPECT_TRUE(QVVector(normal) == kUp);
    EXPECT_NEAR(point.z(), 5.0, 1e-6);
    EXPECT_NEAR(GetPlanarFacePoint(QVFace(floor)).z(), 5.0, 1e-6);
    const std::vector<int> curved = CurvedFaces(part);
    for (int f : curved) {
        if (GetFaceSurfaceKind(QVFace(f)) != 1)
            continue;
        EXPECT_EQ(GetPlanarFacePlane(QVFace(f), point, normal), 0);
        EXPECT_TRUE(point == QVPosition(0, 0, 0));
        EXPECT_TRUE(QVVector(normal) == QVVector(0, 0, 0));
        EXPECT_EQ(IsWallSurfaceType(QVFace(f)), 1);
    }
    EXPECT_EQ(IsWallSurfaceType(QVFace()), 0);
    // The floor's arc lies on the wall's concave arc: found from the wall's loop, also concave.
    QVTagList floorLoop;
    GetFaceLoopEdges(QVFace(floor), &floorLoop, nullptr);
    ASSERT_GE(floorLoop.num_entry(), 1);
    const QVCoEdge arc(floorLoop[0]);
    QVTagList wallLoop;
    GetFaceLoopEdges(arc.GetAdjacentFace(), &wallLoop, nullptr);
    const QVCoEdge hit = FindCoincidentCoEdge(arc, wallLoop);
    ASSERT_FALSE(hit.IsNull());
    EXPECT_EQ(hit.GetEdge().GetTag(), arc.GetEdge().GetTag());
    EXPECT_EQ(FindCoincidentConcaveCoEdge(arc, wallLoop).GetTag(), hit.GetTag());
    // The block's outer top edges are convex: found, but not as concave.
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    ASSERT_NE(top, 0);
    QVTagList topOuter;
    GetFaceLoopEdges(QVFace(top), &topOuter, nullptr);
    const QVCoEdge rim(topOuter[0]);
    QVTagList sideLoop;
    GetFaceLoopEdges(rim.GetAdjacentFace(), &sideLoop, nullptr);
    EXPECT_FALSE(FindCoincidentCoEdge(rim, sideLoop).IsNull());
    EXPECT_TRUE(FindCoincidentConcaveCoEdge(rim, sideLoop).IsNull());
    EXPECT_TRUE(FindCoincidentCoEdge(rim, floorLoop).IsNull());
    // Body probes.
    const QVBody sheet = CreateFaceSheetBody(QVFace(floor));
    ASSERT_FALSE(sheet.IsNull());
    QVTagList outer;
    GetBodyOuterCoEdges(sheet, outer);
    EXPECT_EQ(outer.num_entry(), floorLoop.num_entry());
    EXPECT_FALSE(GetBodyFirstFaceOuterLoop(sheet).IsNull());
    EXPECT_TRUE(GetBodyFirstFaceOuterLoop(QVBody()).IsNull());
    GetBodyOuterCoEdges(QVBody(), outer);
    EXPECT_EQ(outer.num_entry(), 0);
    QVBody(sheet).DeleteBody();
}

// The slab's top covers the half x < 10 of the floor: one region of half the floor's area, with
// the slab's front face as its wall.
TEST_P(RegionShadowsTest, FloorPartlyCoveredByAnOverhangKeepsItsOpenHalf) {
    const Part part = MakeOverhangPocket(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
    const int slabTop = PlanarFace(part, kUp, QVPosition(7, 10, 8));
    const int front = PlanarFace(part, QVVector(1, 0, 0), QVPosition(10, 10, 7.5));
    ASSERT_TRUE(floor && slabTop && front);
    Shadowed s = Subtract(floor, {slabTop});
    ASSERT_EQ(s.regions.num_entry(), 1);
    EXPECT_NEAR(FirstFaceArea(s.regions[0]), 50.0, 0.5);
    const QVBox box = QVBody(s.regions[0]).GetBox();
    EXPECT_NEAR(box.x_range().low(), 10.0, 1e-4);
    EXPECT_NEAR(box.z_range().low(), 5.0, 1e-4);
    EXPECT_EQ(Items(s.used), std::vector<int>({slabTop}));
    EXPECT_EQ(Items(s.record.WallFaces), std::vector<int>({front}));
    EXPECT_EQ(Items(s.record.CoverWallFaces), std::vector<int>({front}));
    // The region stays when the faces of the pass hang over no part of it; the slab's underside
    // faces the floor over the covered half only.
    QVTagList regions = s.regions;
    RemoveCoveredRegions(QVFace(floor), Ints(part.faces), regions);
    EXPECT_EQ(regions.num_entry(), 1);
    DeleteAll(regions);
}

// A cover whose shadow only touches the floor's edge removes nothing and gives no region; when it
// comes first the next cover still cuts the floor, whose sheet carries on as the target.
TEST_P(RegionShadowsTest, CoverTouchingTheEdgeDoesNotLoseTheFloorForTheNextCover) {
    const Part part = MakeOverhangPocket(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
    const int slabTop = PlanarFace(part, kUp, QVPosition(7, 10, 8));
    const int blockTop = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(floor && slabTop && blockTop);
    Shadowed touching = Subtract(floor, {blockTop});
    EXPECT_EQ(touching.regions.num_entry(), 0);
    Shadowed both = Subtract(floor, {blockTop, slabTop});
    ASSERT_EQ(both.regions.num_entry(), 1);
    EXPECT_TRUE(Exists(both.regions[0]));
    EXPECT_NEAR(FirstFaceArea(both.regions[0]), 50.0, 0.5);
    EXPECT_EQ(Items(both.used), std::vector<int>({blockTop, slabTop}));
    DeleteAll(both.regions);
}

// A bridge cuts the floor in two: with one cover both halves are regions, with two covers the
// split discards everything.
TEST_P(RegionShadowsTest, SplitByOneCoverGivesTwoRegionsAndWithSeveralCoversNone) {
    const Part part = MakeBridgedPocket(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(12, 6, 5));
    const int bridgeTop = PlanarFace(part, kUp, QVPosition(10, 10, 8));
    const int blockTop = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(floor && bridgeTop && blockTop);
    Shadowed one = Subtract(floor, {bridgeTop});
    ASSERT_EQ(one.regions.num_entry(), 2);
    EXPECT_NEAR(FirstFaceArea(one.regions[0]) + FirstFaceArea(one.regions[1]), 80.0, 0.5);
    DeleteAll(one.regions);
    Shadowed two = Subtract(floor, {blockTop, bridgeTop});
    EXPECT_EQ(two.regions.num_entry(), 0);
    Shadowed reversed = Subtract(floor, {bridgeTop, blockTop});
    EXPECT_EQ(reversed.regions.num_entry(), 0);
}

// A region under a facing face above it is removed and deleted; the same face below the floor's
// plane, or the floor itself, removes nothing.
TEST_P(RegionShadowsTest, RegionUnderAFacingFaceIsRemovedAndDeleted) {
    const Part part = MakeOverhangPocket(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
    const int underside = PlanarFace(part, kDown, QVPosition(7, 10, 7));
    const int bottom = PlanarFace(part, kDown, QVPosition(1, 1, 0));
    ASSERT_TRUE(floor && underside && bottom);
    QVTagList regions;
    regions.push(CreateFaceSheetBody(QVFace(floor)).GetTag());
    ASSERT_TRUE(Exists(regions[0]));
    const int region = regions[0];
    RemoveCoveredRegions(QVFace(floor), Ints({floor, bottom}), regions);
    EXPECT_EQ(regions.num_entry(), 1);
    RemoveCoveredRegions(QVFace(floor), Ints({floor, bottom, underside}), regions);
    EXPECT_EQ(regions.num_entry(), 0);
    EXPECT_FALSE(Exists(region));
}

// A cover with a neighbour that is no wall (a slanted face overhanging the floor) is refused; so
// is a cover without neighbours across convex edges.
TEST(RegionShadows, CoverNeighboursMustBeWalls) {
    const Part part = MakeOverhangPocket(false);
    const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
    const int front = PlanarFace(part, QVVector(1, 0, 0), QVPosition(10, 10, 7.5));
    const int underside = PlanarFace(part, kDown, QVPosition(7, 10, 7));
    ASSERT_TRUE(floor && front && underside);
    EXPECT_EQ(IsCoverNeighbourWall(QVFace(front), QVFace(floor)), 1);
    // The underside is parallel to the floor and lies over it.
    EXPECT_EQ(DoesOutlineProjectOntoFace(QVFace(underside), QVFace(floor)), 1);
    EXPECT_EQ(IsCoverNeighbourWall(QVFace(underside), QVFace(floor)), 0);
    EXPECT_EQ(AreCoverNeighboursWalls(Ints({front, underside}), QVFace(floor)), 0);
    EXPECT_EQ(AreCoverNeighboursWalls(AQVList<int>(), QVFace(floor)), 0);
    AQVList<int> used;
    McPocketBottomFaceInfo record;
    const QVTagList none = SubtractCoverShadows(QVFace(), QVPosition(), Ints({front}), used, record);
    EXPECT_EQ(none.num_entry(), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, RegionShadowsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

} // namespace
} // namespace blindtest
