// The side tests of an undercut slot and the pocket-pair tests of a tee groove, on a T-slot and a
// closed tee groove made with OCCT and their B-surface copies.
#include <algorithm>
#include <cmath>
#include <vector>

#include "BlindTestSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "featuremodel/CflRecords.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace {

class SlotSideTest : public BlindTest, public ::testing::WithParamInterface<bool> {};

const QVVector kFacingPlusX(1, 0, 0);
const QVVector kFacingMinusX(-1, 0, 0);

struct TeeSlotFaces {
    int floor, wallLeft, wallRight, underLeft, underRight, neckLeft, neckRight, topLeft, topRight;
};

TeeSlotFaces Find(const Part& part) {
    TeeSlotFaces f{};
    f.floor = PlanarFace(part, kUp, QVPosition(10, 10, 2));
    f.wallLeft = PlanarFace(part, kFacingPlusX, QVPosition(5, 10, 4));
    f.wallRight = PlanarFace(part, kFacingMinusX, QVPosition(15, 10, 4));
    f.underLeft = PlanarFace(part, kDown, QVPosition(6, 10, 6));
    f.underRight = PlanarFace(part, kDown, QVPosition(14, 10, 6));
    f.neckLeft = PlanarFace(part, kFacingPlusX, QVPosition(8, 10, 8));
    f.neckRight = PlanarFace(part, kFacingMinusX, QVPosition(12, 10, 8));
    f.topLeft = PlanarFace(part, kUp, QVPosition(6, 10, 10));
    f.topRight = PlanarFace(part, kUp, QVPosition(14, 10, 10));
    return f;
}

TEST_P(SlotSideTest, TeeSlotSidesFaceEachOtherAndMatch) {
    const Part part = MakeTeeSlot(GetParam());
    const TeeSlotFaces f = Find(part);
    ASSERT_TRUE(f.floor && f.wallLeft && f.wallRight && f.underLeft && f.underRight && f.neckLeft && f.neckRight &&
                f.topLeft && f.topRight);
    struct Case {
        const char* name;
        int a, b, opposed;
    } cases[] = {
        {"floor and an undercut side", f.floor, f.underLeft, 1},
        {"the two wide walls", f.wallLeft, f.wallRight, 1},
        {"floor and a wall", f.floor, f.wallLeft, 0},
        {"floor and the top", f.floor, f.topRight, 0},
        {"a null face", f.floor, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AreFacesOpposed(QVFace(c.a), QVFace(c.b)), c.opposed) << c.name;
        AQVList<int> sides;
        EXPECT_EQ(AddIfOpposed(QVFace(c.a), QVFace(c.b), sides), c.opposed) << c.name;
        EXPECT_EQ(sides.GetCount(), c.opposed) << c.name;
    }
    // Plain walls without blends are alike and lean alike; a wall and an undercut side do not.
    EXPECT_EQ(AreFacesAlike(QVFace(f.wallLeft), QVFace(f.wallRight)), 1);
    EXPECT_EQ(HaveEqualNormalAngles(QVFace(f.floor), QVFace(f.wallLeft), QVFace(f.wallRight)), 1);
    EXPECT_EQ(HaveEqualNormalAngles(QVFace(f.floor), QVFace(f.wallLeft), QVFace(f.underLeft)), 0);
    EXPECT_EQ(HaveEqualNormalAngles(QVFace(), QVFace(f.wallLeft), QVFace(f.wallRight)), 0);
    EXPECT_EQ(GetFaceBlendSize(QVFace(f.wallLeft)), 0.0);
    // Both undercut sides are 3 wide, measured from their concave foot to the neck's edge.
    double left = 0.0, right = 0.0;
    ASSERT_EQ(GetOppositeEdgeDistance(QVCoEdge(CoEdgeTowards(f.underLeft, f.wallLeft)), left), 1);
    ASSERT_EQ(GetOppositeEdgeDistance(QVCoEdge(CoEdgeTowards(f.underRight, f.wallRight)), right), 1);
    EXPECT_NEAR(left, 3.0, 1e-6);
    EXPECT_NEAR(right, 3.0, 1e-6);
    // The top face with the boss is not plain; the other is.
    EXPECT_EQ(AreTopFacesPlain(Ints({f.topRight})), 1);
    EXPECT_EQ(AreTopFacesPlain(Ints({f.topLeft})), 0);
    EXPECT_EQ(AreTopFacesPlain(Ints({f.topRight, f.topLeft})), 0);
    EXPECT_EQ(AreTopFacesPlain(Ints({f.floor})), 0); // concave outer edges
    EXPECT_EQ(AreTopFacesPlain(AQVList<int>()), 0);
    EXPECT_EQ(AllCoEdgesConvex(QVTagList()), 0);
}

TEST_P(SlotSideTest, CurvedSidesAndCurvedOppositeEdges) {
    const Part round = MakePart(Shape::Round, GetParam());
    const Part fillets = MakePart(Shape::FloorFillets, GetParam());
    const Part sharp = MakePart(Shape::Sharp, GetParam());
    const std::vector<int> wall = CurvedFaces(round);
    ASSERT_EQ(wall.size(), 1u);
    const int roundFloor = PlanarFace(round, kUp, QVPosition(10, 10, 5));
    // The round wall's edge opposite its concave foot is the top circle: no distance.
    double distance = 0.0;
    EXPECT_EQ(GetOppositeEdgeDistance(QVCoEdge(CoEdgeTowards(wall[0], roundFloor)), distance), 0);
    // A face is coaxial with itself: not alike; a plane and a cylinder are not alike either.
    EXPECT_EQ(AreFacesAlike(QVFace(wall[0]), QVFace(wall[0])), 0);
    EXPECT_EQ(AreFacesAlike(QVFace(wall[0]), QVFace(roundFloor)), 0);
    // The floor fillets along y = 5 and y = 15 have parallel axes and equal radii, apart.
    int a = 0, b = 0;
    for (int f : CurvedFaces(fillets)) {
        const QVBox box = QVFace(f).GetBox();
        if (box.x_range().length() > 5 && box.y_range().high() < 7 && box.z_range().low() > 4.9 &&
            box.z_range().high() < 6.6)
            a = f;
        if (box.x_range().length() > 5 && box.y_range().low() > 13 && box.z_range().low() > 4.9 &&
            box.z_range().high() < 6.6)
            b = f;
    }
    ASSERT_TRUE(a && b);
    ASSERT_EQ(GetFaceSurfaceKind(QVFace(a)), 1);
    EXPECT_EQ(AreFacesAlike(QVFace(a), QVFace(b)), 1);
    const std::vector<int> walls = PocketWalls(sharp);
    EXPECT_EQ(AreFacesAlike(QVFace(walls[0]), QVFace(wall[0])), 0);
}

// Pocket pairs of a tee groove: the smaller ring face is the floor (the first pocket's on equal
// areas), written out even when its outer loop is concave.
TEST_P(SlotSideTest, TeeGroovePairFindsTheSmallerRingFace) {
    const Part groove = MakeTeeGroove(GetParam());
    const Part sharp = MakePart(Shape::Sharp, GetParam());
    const int top = PlanarFace(groove, kUp, QVPosition(1, 1, 10));
    const int ceiling = PlanarFace(groove, kDown, QVPosition(6, 6, 6));
    const int sharpTop = PlanarFace(sharp, kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(top && ceiling && sharpTop);
    auto pocket = [](int endFace) {
        auto* p = new QVMcPocketFeature;
        p->GetFaceList5() = Ints({endFace});
        return p;
    };
    QVMcPocketFeature* withTop = pocket(top);
    QVMcPocketFeature* withCeiling = pocket(ceiling);
    QVMcPocketFeature* withSharpTop = pocket(sharpTop);
    QVMcPocketFeature* sameTop = pocket(top);
    QVMcPocketFeature* bare = new QVMcPocketFeature;
    QVFace floor, other;
    EXPECT_EQ(FindSmallerRingFace(withTop, withCeiling, floor), 0);
    EXPECT_EQ(floor.GetTag(), ceiling);
    EXPECT_EQ(FindSmallerRingFace(withTop, withSharpTop, floor), 1); // 300 beside 384
    EXPECT_EQ(floor.GetTag(), sharpTop);
    EXPECT_EQ(FindOtherConvexFace(withTop, withSharpTop, floor, other), 1);
    EXPECT_EQ(other.GetTag(), top);
    EXPECT_EQ(FindSmallerRingFace(withTop, sameTop, floor), 1);
    EXPECT_EQ(floor.GetTag(), top);
    EXPECT_EQ(FindOtherConvexFace(withTop, sameTop, floor, other), 0);
    EXPECT_EQ(FindSmallerRingFace(withTop, bare, floor), 0);
    EXPECT_EQ(FindSmallerRingFace(withTop, nullptr, floor), 0);
    // The pair holds when the first pocket's walls and floors take in all of the second's.
    withTop->SetFaceList1(Ints({top, ceiling}));
    withCeiling->SetFaceList1(Ints({ceiling}));
    EXPECT_EQ(ContainsPocketFaces(withTop, withCeiling), 1);
    EXPECT_EQ(ContainsPocketFaces(withCeiling, withTop), 0);
    EXPECT_EQ(ContainsPocketFaces(withTop, nullptr), 0);
    for (QVMcPocketFeature* p : {withTop, withCeiling, withSharpTop, sameTop, bare})
        delete p;
}

// The floor round the post climbs each post side to the cap's underside, which faces the floor:
// a tee groove floor. The pocket's floor without the cap, or a face with two inner loops, is not.
TEST_P(SlotSideTest, TeeGrooveFloorRoundAPost) {
    const Part part = MakeTeeGrooveAroundPost(GetParam());
    const int floor = PlanarFace(part, kUp, QVPosition(4, 4, 2));
    const int underside = PlanarFace(part, kDown, QVPosition(8, 8, 6));
    const int capTop = PlanarFace(part, kUp, QVPosition(10, 10, 8));
    ASSERT_TRUE(floor && underside && capTop);
    AQVList<int> faces;
    EXPECT_EQ(IsTeeGrooveFloor(QVFace(floor), faces), 1);
    EXPECT_EQ(faces.GetCount(), 6); // the floor, four post sides, the cap's underside
    EXPECT_TRUE(faces.Find(underside));
    EXPECT_EQ(HasBlendedInnerLoopEdge(QVFace(floor)), 1); // sharp concave feet of the post
    AQVList<int> none;
    EXPECT_EQ(IsTeeGrooveFloor(QVFace(capTop), none), 0); // no inner loop
    const Part boss = MakePart(Shape::Boss, GetParam());
    const int bossFloor = PlanarFace(boss, kUp, QVPosition(6, 6, 5));
    ASSERT_NE(bossFloor, 0);
    // The boss's side ends at a convex edge with its top.
    EXPECT_EQ(IsTeeGrooveFloor(QVFace(bossFloor), none), 0);
    EXPECT_EQ(HasBlendedInnerLoopEdge(QVFace(PlanarFace(boss, kUp, QVPosition(1, 1, 10)))), 0); // convex rim
    // Without blends the groove has no blend lists, and the faces across the floor's outer edges
    // are the pocket's walls.
    AQVList<CflFeature*> blends;
    CollectInnerLoopBlends(faces, QVFace(floor), blends);
    CollectOuterLoopBlends(QVFace(floor), blends);
    EXPECT_EQ(blends.GetCount(), 0);
    AQVList<int> across;
    CollectBlendFacesOf(blends, QVFace(floor), across);
    EXPECT_EQ(across.GetCount(), 0); // concave edges resolve to nothing in the convex mode
}

// The T-slot's floor is open at both ends and walled along its sides; a closed floor or one with
// a boss is no slot floor. The slot runs along y.
TEST_P(SlotSideTest, TeeSlotFloorAndAxis) {
    const Part slot = MakeTeeSlot(GetParam());
    const TeeSlotFaces f = Find(slot);
    ASSERT_TRUE(f.floor && f.wallLeft && f.wallRight && f.underLeft && f.underRight);
    const Part sharp = MakePart(Shape::Sharp, GetParam());
    const Part open = MakePart(Shape::Open, GetParam());
    const Part boss = MakePart(Shape::Boss, GetParam());
    struct Case {
        const char* name;
        int face;
        int expected;
    } cases[] = {
        {"T-slot floor", f.floor, 1},
        {"floor open at one side", PlanarFace(open, kUp, QVPosition(10, 10, 5)), 1},
        {"closed floor", PlanarFace(sharp, kUp, QVPosition(10, 10, 5)), 0},
        {"closed floor with a boss", PlanarFace(boss, kUp, QVPosition(6, 6, 5)), 0},
        {"top face: no wall edge", f.topRight, 0},
    };
    McBlindPocketRecognizer recognizer;
    for (const Case& c : cases) {
        ASSERT_NE(c.face, 0) << c.name;
        EXPECT_EQ(recognizer.IsSlotFloorCandidate(QVFace(c.face)), c.expected) << c.name;
    }
    const QVUnitVector axis = ComputeSlotAxis(Ints({f.floor, f.wallLeft, f.underLeft, f.wallRight, f.underRight}));
    EXPECT_NEAR(std::fabs(axis % QVUnitVector(0, 1, 0)), 1.0, 1e-9);
    // The slot starts at the middle of the floor's edge along the front face y = 0; a face away from
    // the floor gives no start, and sharp ends have no end blends.
    const int frontFace = PlanarFace(slot, QVVector(0, -1, 0), QVPosition(1, 0, 1));
    ASSERT_NE(frontFace, 0);
    QVPosition start;
    ASSERT_EQ(FindSlotStartPos(QVFace(f.floor), Ints({frontFace}), start), 1);
    EXPECT_LT(start.distance(QVPosition(10, 0, 2)), 1e-6);
    EXPECT_EQ(FindSlotStartPos(QVFace(f.floor), Ints({f.topRight}), start), 0);
    EXPECT_EQ(FindSlotStartPos(QVFace(), Ints({frontFace}), start), 0);
    EXPECT_EQ(CollectEndBlendsOf(Ints({frontFace}), Ints({f.floor, f.wallLeft})).GetCount(), 0);
}

// The T-slot's sides match: no blends, upright walls alike. A slot with one wall leaning out does
// not; a floor needs exactly two side coedges.
TEST_P(SlotSideTest, SidesAreAlikeOnlyWhenTheirWallsLeanAlike) {
    const Part slot = MakeTeeSlot(GetParam());
    const TeeSlotFaces f = Find(slot);
    ASSERT_TRUE(f.floor && f.wallLeft && f.wallRight);
    QVTagList sides;
    sides.push(CoEdgeTowards(f.floor, f.wallLeft));
    sides.push(CoEdgeTowards(f.floor, f.wallRight));
    McBlindPocketRecognizer recognizer;
    QVFace wall, first, top;
    recognizer.ResolveSideFaces(QVCoEdge(sides[0]), wall, first, top);
    EXPECT_EQ(wall.GetTag(), f.wallLeft);
    EXPECT_TRUE(first.IsNull() && top.IsNull());
    EXPECT_EQ(recognizer.AreSidesAlike(QVFace(f.floor), sides), 1);
    QVTagList one;
    one.push(sides[0]);
    EXPECT_EQ(recognizer.AreSidesAlike(QVFace(f.floor), one), 0);
    const Part leaning = MakeLeaningSideSlot(GetParam());
    const int floor = PlanarFace(leaning, kUp, QVPosition(10, 10, 2));
    const int upright = PlanarFace(leaning, kFacingPlusX, QVPosition(5, 10, 6));
    ASSERT_TRUE(floor && upright);
    QVTagList leaningSides;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (QVCoEdge(outer[i]).GetConvexity() == 1)
            leaningSides.push(outer[i]);
    ASSERT_EQ(leaningSides.num_entry(), 2);
    for (int i = 0; i < 2; ++i) {
        recognizer.ResolveSideFaces(QVCoEdge(leaningSides[i]), wall, first, top);
        EXPECT_FALSE(wall.IsNull()) << i; // both walls are reached; they lean differently
    }
    EXPECT_EQ(recognizer.AreSidesAlike(QVFace(floor), leaningSides), 0);
}

// Each side of the T-slot climbs its wall to a concave edge, crosses the undercut face that faces
// the floor and ends at the neck's convex edge: equal sides of height 4 and width 3. Upright walls
// ending at convex top edges are no undercut sides.
TEST_P(SlotSideTest, UndercutSidesOfTheTeeSlot) {
    const Part slot = MakeTeeSlot(GetParam());
    const TeeSlotFaces f = Find(slot);
    ASSERT_TRUE(f.floor && f.wallLeft && f.wallRight && f.underLeft && f.underRight && f.neckLeft && f.neckRight);
    QVTagList sides;
    sides.push(CoEdgeTowards(f.floor, f.wallLeft));
    sides.push(CoEdgeTowards(f.floor, f.wallRight));
    McBlindPocketRecognizer recognizer;
    AQVList<int> slotFaces, topFaces;
    EXPECT_EQ(recognizer.FindSlotSides(QVFace(f.floor), sides, slotFaces, topFaces), 1);
    for (int face : {f.floor, f.wallLeft, f.underLeft, f.wallRight, f.underRight})
        EXPECT_TRUE(slotFaces.Find(face)) << face;
    std::vector<int> tops = Items(topFaces), necks = {f.neckLeft, f.neckRight};
    std::sort(tops.begin(), tops.end());
    std::sort(necks.begin(), necks.end());
    EXPECT_EQ(tops, necks);
    double height = 0.0;
    EXPECT_EQ(recognizer.GetSideHeight(QVFace(f.floor), Ints({f.underLeft}), height), 1);
    EXPECT_NEAR(height, 4.0, 1e-6);
    EXPECT_EQ(HaveEqualBlendOffsetsOnUniformFaces(Ints({f.underLeft, f.underRight})), 1);
    EXPECT_EQ(HaveEqualBlendOffsetsOnUniformFaces(Ints({f.underLeft, f.wallLeft})), 0); // the wall is 4 across
    const Part leaning = MakeLeaningSideSlot(GetParam());
    const int floor = PlanarFace(leaning, kUp, QVPosition(10, 10, 2));
    ASSERT_NE(floor, 0);
    QVTagList plain;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(floor), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (QVCoEdge(outer[i]).GetConvexity() == 1)
            plain.push(outer[i]);
    AQVList<int> none, noTops;
    EXPECT_EQ(recognizer.FindSlotSides(QVFace(floor), plain, none, noTops), 0);
    EXPECT_EQ(noTops.GetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(PlanesAndBSurfaces, SlotSideTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Plane"; });

TEST(SlotSideSettings, DirectionComesFromTheSettings) {
    McPocketRecognitionSettings settings;
    McBlindPocketRecognizer none(settings);
    EXPECT_EQ(none.HasDirection(), 0);
    settings.SetMachiningDirection(QVVector(0, 0, -1));
    McBlindPocketRecognizer down(settings);
    EXPECT_EQ(down.HasDirection(), 1);
}

} // namespace
} // namespace blindtest
