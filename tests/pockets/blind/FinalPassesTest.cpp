// The final passes over the blind pocket list and the blend-bounded face pass: which pockets
// leave the list, that every pocket leaving it is deleted with its marks, and the face tests.
#include <initializer_list>
#include <vector>

#include "BlindTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

// A pocket that counts the live instances, so that a test sees which were deleted.
class CountedPocket : public QVMcPocketFeature {
public:
    static int live;
    CountedPocket(int kind, std::initializer_list<int> walls, std::initializer_list<int> floors) {
        ++live;
        SetKind(kind);
        SetFaceList1(Ints(walls));
        GetFaceList4() = Ints(floors);
    }
    ~CountedPocket() override { --live; }
};
int CountedPocket::live = 0;

template <class T> AQVList<T> List(std::initializer_list<T> items) {
    AQVList<T> list;
    for (const T& item : items)
        list.Add(item);
    return list;
}

class FinalPassesTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        CountedPocket::live = 0;
    }
    void TearDown() override {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
        EXPECT_EQ(CountedPocket::live, 0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    AQVList<QVMcPocketFeature*> features;
};

QVTagList FinalOuterLoop(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

TEST(FinalPassFaceTests, ConcaveEdgesAndStepFloors) {
    const Part sharp = MakePart(Shape::Sharp, false);
    const Part open = MakePart(Shape::Open, false);
    const Part boss = MakePart(Shape::Boss, false);
    const int sharpFloor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    const int openFloor = PlanarFace(open, kUp, QVPosition(10, 10, 5));
    const int bossFloor = PlanarFace(boss, kUp, QVPosition(6, 6, 5));
    const int top = PlanarFace(sharp, kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(sharpFloor && openFloor && bossFloor && top);
    EXPECT_EQ(AnyFaceHasConcaveEdge(Ints({top})), 0); // the pocket opening is an inner loop
    EXPECT_EQ(AnyFaceHasConcaveEdge(Ints({top, sharpFloor})), 1);
    EXPECT_EQ(AnyFaceHasConcaveEdge(AQVList<int>()), 0);
    struct Case {
        const char* name;
        int floor;
        int expected;
    } cases[] = {
        {"open floor: concave walls and a convex open side", openFloor, 1},
        {"closed floor: no convex edge", sharpFloor, 0},
        {"floor with a boss", bossFloor, 0},
        {"top face: no concave edge", top, 0},
    };
    for (const Case& c : cases) {
        QVUnitVector normal;
        EXPECT_EQ(IsMixedConvexityBottomFace(Ints({c.floor}), QVFace(c.floor), normal), c.expected) << c.name;
        if (c.expected) {
            EXPECT_TRUE(QVVector(normal) == kUp) << c.name;
        }
        EXPECT_EQ(IsMixedConvexityBottomFace(Ints({top, c.floor}), QVFace(c.floor), normal), 0) << c.name;
    }
}

TEST(FinalPassFaceTests, ConcaveArcsMustTurnAboutTheFaceNormal) {
    const Part round = MakePart(Shape::Round, false);
    const Part sharp = MakePart(Shape::Sharp, false);
    const Part hole = MakeBlindHoleBlock(false);
    const int roundFloor = PlanarFace(round, kUp, QVPosition(10, 10, 5));
    const int sharpFloor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    const int holeFloor = PlanarFace(hole, kUp, QVPosition(10, 10, 6));
    const int holeTop = PlanarFace(hole, kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(roundFloor && sharpFloor && holeFloor && holeTop);
    QVTagList arcs;
    CollectConcaveArcCoEdges(QVFace(roundFloor), arcs);
    EXPECT_GE(arcs.num_entry(), 1);
    EXPECT_EQ(AreConcaveArcsAboutNormal(QVFace(roundFloor)), 1);
    EXPECT_EQ(AreConcaveArcsAboutNormal(QVFace(holeFloor)), 1);
    EXPECT_EQ(AreConcaveArcsAboutNormal(QVFace(sharpFloor)), 0); // straight concave edges only
    EXPECT_EQ(AreConcaveArcsAboutNormal(QVFace(holeTop)), 0);   // the hole's rim is convex
    EXPECT_EQ(AreConcaveArcsAboutNormal(QVFace()), 0);
}

// Pockets without anything to machine, or whose floor has a concave outer edge, leave the list and
// are deleted; the others stay in their order.
TEST_F(FinalPassesTest, EmptyOrSteppedPocketsAreDeleted) {
    const Part sharp = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(sharp, kUp, QVPosition(1, 1, 10));
    const std::vector<int> walls = PocketWalls(sharp);
    auto* empty = new CountedPocket(1, {}, {});
    auto* stepped = new CountedPocket(1, {walls[0]}, {floor});
    auto* kept = new CountedPocket(4, {walls[0], walls[1]}, {top});
    auto* blends = new CountedPocket(4, {}, {});
    blends->GetFaceList2() = Ints({walls[2]});
    features = List<QVMcPocketFeature*>({empty, stepped, kept, blends});
    ASSERT_NE(AttachMcPocketFeatureFaceAttribs(stepped), nullptr);
    McBlindPocketRecognizer recognizer;
    recognizer.DropEmptyOrSteppedPockets(features);
    ASSERT_EQ(features.GetCount(), 2);
    EXPECT_EQ(features[0], kept);
    EXPECT_EQ(features[1], blends);
    EXPECT_EQ(CountedPocket::live, 2);
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(floor), nullptr);
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(walls[0]), nullptr);
}

// A pocket in the floor of a pocket: of the pockets that the bare-face pass may find there, those
// whose floor faces have walled (concave) outer edges are dropped and deleted; the inner pocket
// hanging from the ring's inner loop, without floor faces of its own, stays.
TEST_F(FinalPassesTest, PocketInTheFloorOfAPocket) {
    for (bool nurbs : {false, true}) {
        const Part part = MakePart(Shape::Stepped, nurbs);
        const int ring = PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int inner = PlanarFace(part, kUp, QVPosition(10, 10, 2));
        const std::vector<int> outerWalls = PocketWalls(part, 7.0);
        ASSERT_TRUE(ring && inner && outerWalls[0]) << nurbs;
        AQVList<int> innerWalls;
        const QVTagList innerLoop = FinalOuterLoop(inner);
        for (int i = 0; i < innerLoop.num_entry(); ++i)
            innerWalls.AddUnique(QVCoEdge(innerLoop[i]).GetAdjacentFace().GetTag());
        ASSERT_EQ(innerWalls.GetCount(), 4) << nurbs;
        auto* outerPocket = new CountedPocket(1, {outerWalls[0], outerWalls[1]}, {ring});
        auto* hanging = new CountedPocket(4, {}, {});
        hanging->SetFaceList1(innerWalls);
        auto* innerPocket = new CountedPocket(1, {}, {inner});
        innerPocket->SetFaceList1(innerWalls);
        features = List<QVMcPocketFeature*>({outerPocket, hanging, innerPocket});
        ASSERT_EQ(AttachMcPocketFeatureFaceAttribsToAll(features), 3) << nurbs;
        McBlindPocketRecognizer recognizer;
        recognizer.DropEmptyOrSteppedPockets(features);
        ASSERT_EQ(features.GetCount(), 1) << nurbs;
        EXPECT_EQ(features[0], hanging) << nurbs;
        EXPECT_EQ(CountedPocket::live, 1) << nurbs;
        EXPECT_EQ(GetMcPocketFeatureFaceAttrib(ring), nullptr) << nurbs;
        EXPECT_EQ(GetMcPocketFeatureFaceAttrib(inner), nullptr) << nurbs;
        delete features[0];
        features.RemoveAll();
    }
}

// A kind-7 pocket without floor goes when a list-9 blend face has a long edge that is not convex;
// convex or short edges keep it, and a pocket with a floor is never taken out this way.
TEST_F(FinalPassesTest, OpenPocketsWithLongConcaveBlendEdgesAreDeleted) {
    const Part sharp = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(sharp, kUp, QVPosition(1, 1, 10));
    const std::vector<int> walls = PocketWalls(sharp);
    // The floor stands for a chamfer face whose cross edges are its concave wall edges (10 long);
    // the top for one whose cross edges are the block's convex outer edges.
    auto* concaveData = new CflFeatureData();
    concaveData->GetFourthIdList() = Ints({FinalOuterLoop(floor)[0]});
    ASSERT_EQ(AttachMcPocketCflFaceAttribute(floor, new CflFeature(2, 1, concaveData, nullptr)), 1);
    auto* convexData = new CflFeatureData();
    const QVTagList topOuter = FinalOuterLoop(top);
    for (int i = 0; i < topOuter.num_entry(); ++i)
        convexData->GetFourthIdList().Add(topOuter[i]);
    ASSERT_EQ(AttachMcPocketCflFaceAttribute(top, new CflFeature(2, 1, convexData, nullptr)), 1);
    EXPECT_EQ(IsBlendFaceBoundaryShort(QVFace(floor)), 0);
    EXPECT_EQ(IsBlendFaceBoundaryShort(QVFace(top)), 1);
    EXPECT_EQ(IsBlendFaceBoundaryShort(QVFace(walls[0])), 1); // no blend attribute
    // A concave edge no longer than a twentieth of the face's diagonal counts as short.
    const QVEdge wallEdge = QVCoEdge(FinalOuterLoop(floor)[0]).GetEdge();
    EXPECT_EQ(IsEdgeConvexOrShort(QVFace(floor), wallEdge), 0);
    // The comb's teeth meet their wall in concave edges 0.1 long: short beside the floor's
    // diagonal of 42.
    const Part comb = MakeCombPocket(1);
    const int combFloor = PlanarFace(comb, kUp, QVPosition(20, 20, 5));
    ASSERT_NE(combFloor, 0);
    int shortEdges = 0;
    for (int f : comb.faces) {
        const QVTagList outer = FinalOuterLoop(f);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge coedge(outer[i]);
            if (coedge.GetConvexity() == 1 && coedge.GetEdge().GetLength() < 0.2) {
                ++shortEdges;
                EXPECT_EQ(IsEdgeConvexOrShort(QVFace(combFloor), coedge.GetEdge()), 1);
                EXPECT_EQ(IsEdgeConvexOrShort(QVFace(f), coedge.GetEdge()), 0); // a tooth face is small
            }
        }
    }
    EXPECT_GT(shortEdges, 0);
    auto* longEdge = new CountedPocket(7, {walls[0]}, {});
    longEdge->GetFaceList9() = Ints({top, floor});
    auto* convex = new CountedPocket(7, {walls[1]}, {});
    convex->GetFaceList9() = Ints({top});
    auto* withFloor = new CountedPocket(7, {walls[2]}, {floor});
    withFloor->GetFaceList9() = Ints({floor});
    auto* otherKind = new CountedPocket(1, {walls[3]}, {});
    otherKind->GetFaceList9() = Ints({floor});
    features = List<QVMcPocketFeature*>({longEdge, convex, withFloor, otherKind});
    ASSERT_NE(AttachMcPocketFeatureFaceAttribs(longEdge), nullptr);
    McBlindPocketRecognizer recognizer;
    recognizer.DropPocketsWithLongBlendEdges(features);
    ASSERT_EQ(features.GetCount(), 3);
    EXPECT_EQ(features[0], convex);
    EXPECT_EQ(CountedPocket::live, 3);
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(walls[0]), nullptr);
}

// Without a machining direction nothing is taken out by the coaxial step pass.
TEST_F(FinalPassesTest, CoaxialStepPassNeedsAMachiningDirection) {
    const Part open = MakePart(Shape::Open, false);
    const int floor = PlanarFace(open, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(open);
    auto* pocket = new CountedPocket(1, {walls[0]}, {floor});
    pocket->GetFaceList3() = Ints({walls[1]});
    features = List<QVMcPocketFeature*>({pocket});
    McBlindPocketRecognizer recognizer;
    recognizer.DropCoaxialStepPockets(features);
    EXPECT_EQ(features.GetCount(), 1);
    AQVList<int> coaxial;
    CollectCoaxialWallFaces(pocket, QVVector(0, 0, 0), QVPosition(10, 10, 0), coaxial);
    EXPECT_EQ(coaxial.GetCount(), 0);
}

// A round pocket open through the side stands on the step floor of the top face: with the axis of
// its wall given, it leaves the list and is deleted, and its faces keep no marks naming it.
TEST_F(FinalPassesTest, CoaxialStepPocketIsDeletedWithItsMarks) {
    for (bool nurbs : {false, true}) {
        const Part part = MakeRoundStepThroughSide(nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 17, 5));
        const int top = PlanarFace(part, kUp, QVPosition(5, 8, 10));
        ASSERT_TRUE(floor && top) << nurbs;
        // The round wall: the face across the floor's concave arc (split in two on a B-surface copy).
        AQVList<int> wall;
        const QVTagList floorLoop = FinalOuterLoop(floor);
        for (int i = 0; i < floorLoop.num_entry(); ++i)
            if (QVCoEdge(floorLoop[i]).GetConvexity() == 1)
                wall.AddUnique(QVCoEdge(floorLoop[i]).GetAdjacentFace().GetTag());
        ASSERT_GE(wall.GetCount(), 1) << nurbs;
        QVUnitVector normal;
        ASSERT_EQ(IsMixedConvexityBottomFace(Ints({top}), QVFace(top), normal), 1) << nurbs;
        auto* step = new CountedPocket(1, {}, {floor});
        step->SetFaceList1(wall);
        step->GetFaceList3() = Ints({top});
        auto* onTop = new CountedPocket(1, {wall[0]}, {top});
        features = List<QVMcPocketFeature*>({step, onTop});
        ASSERT_NE(AttachMcPocketFeatureFaceAttribs(step), nullptr);
        ASSERT_EQ(GetMcPocketFeatureFaceAttrib(floor)->GetFeature(), step);
        McPocketRecognitionSettings settings;
        settings.SetMachiningDirection(QVVector(0, 0, -1));
        settings.SetTurnAxis(QVVector(0, 0, -1), QVVector(10, 18, 0));
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> coaxial;
        CollectCoaxialWallFaces(step, QVVector(0, 0, -1), QVPosition(10, 18, 0), coaxial);
        EXPECT_EQ(Items(coaxial), Items(wall)) << nurbs;
        recognizer.DropCoaxialStepPockets(features);
        ASSERT_EQ(features.GetCount(), 1) << nurbs;
        EXPECT_EQ(features[0], onTop) << nurbs;
        EXPECT_EQ(CountedPocket::live, 1) << nurbs;
        EXPECT_EQ(GetMcPocketFeatureFaceAttrib(floor), nullptr) << nurbs;
        delete features[0];
        features.RemoveAll();
    }
}

// The round pocket's wall turns about the axis through (10, 10) along z: it is a coaxial wall of
// a pocket on the round floor for that axis, and not for an axis beside it.
TEST_F(FinalPassesTest, CoaxialWallsTurnAboutTheAxis) {
    const Part round = MakePart(Shape::Round, false);
    const int floor = PlanarFace(round, kUp, QVPosition(10, 10, 5));
    const std::vector<int> curved = CurvedFaces(round);
    ASSERT_TRUE(floor);
    ASSERT_EQ(curved.size(), 1u);
    CountedPocket pocket(1, {curved[0]}, {floor});
    AQVList<int> onAxis, beside;
    CollectCoaxialWallFaces(&pocket, kUp, QVPosition(10, 10, -3), onAxis);
    CollectCoaxialWallFaces(&pocket, kUp, QVPosition(12, 10, -3), beside);
    EXPECT_EQ(Items(onAxis), std::vector<int>({curved[0]}));
    EXPECT_EQ(beside.GetCount(), 0);
}

// A blind hole in a bare face is no pocket; a face that carries a pocket or walls one is passed over.
TEST_F(FinalPassesTest, BareFacePassBuildsNoPocketForABlindHole) {
    for (bool nurbs : {false, true}) {
        const Part hole = MakeBlindHoleBlock(nurbs);
        const int top = PlanarFace(hole, kUp, QVPosition(1, 1, 10));
        ASSERT_NE(top, 0) << nurbs;
        McBlindPocketRecognizer recognizer;
        recognizer.RecognizeBareFaces(Ints({top}), features);
        EXPECT_EQ(features.GetCount(), 0) << nurbs;
    }
    const Part sharp = MakePart(Shape::Sharp, false);
    const int top = PlanarFace(sharp, kUp, QVPosition(1, 1, 10));
    auto* owner = new CountedPocket(4, {top}, {});
    features = List<QVMcPocketFeature*>({owner});
    McBlindPocketRecognizer recognizer;
    recognizer.RecognizeBareFaces(Ints({top}), features);
    EXPECT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features[0], owner);
}

// The new pockets replace those whose floors lie among their walls: the replaced pockets are
// deleted and no face keeps a mark naming them; a pocket without floor faces stays.
TEST_F(FinalPassesTest, CoveredPocketsAreDeletedWithTheirMarks) {
    const Part sharp = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
    const std::vector<int> walls = PocketWalls(sharp);
    auto* covered = new CountedPocket(1, {walls[0]}, {floor});
    auto* floorless = new CountedPocket(7, {walls[1]}, {});
    auto* apart = new CountedPocket(1, {walls[2]}, {walls[3]});
    features = List<QVMcPocketFeature*>({covered, floorless, apart});
    ASSERT_EQ(AttachMcPocketFeatureFaceAttribsToAll(features), 3);
    ASSERT_NE(GetMcPocketFeatureFaceAttrib(floor), nullptr);
    CountedPocket cover(1, {floor, walls[1], walls[2]}, {});
    const AQVList<QVMcPocketFeature*> result = List<QVMcPocketFeature*>({&cover});
    EXPECT_EQ(RemoveCoveredBy(features, result), 1);
    ASSERT_EQ(features.GetCount(), 2);
    EXPECT_EQ(features[0], floorless);
    EXPECT_EQ(features[1], apart);
    EXPECT_EQ(CountedPocket::live, 3); // the two kept and the cover
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(floor), nullptr);
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(walls[0]), nullptr);
    EXPECT_NE(GetMcPocketFeatureFaceAttrib(walls[1]), nullptr);
    // A pocket of both lists is never deleted as covered by itself.
    AQVList<QVMcPocketFeature*> same = List<QVMcPocketFeature*>({&cover});
    EXPECT_EQ(RemoveCoveredBy(same, result), 0);
    EXPECT_EQ(same.GetCount(), 1);
}

struct ReleaseCase {
    const char* name;
    bool topIsWall, floorIsWall;
    bool topLeaves, floorLeaves;
};

// A chamfer from the start face down to the floor of a corner notch joins two faces facing up: the
// wall-side support leaves the walls of a kind-1 pocket and loses its mark; with both supports
// among the walls only the side-1 face goes.
TEST_F(FinalPassesTest, ChamferBetweenFacesFacingTheSameWayReleasesAWall) {
    const ReleaseCase cases[] = {
        {"start face as wall", true, false, true, false},
        {"both supports as walls", true, true, true, false},
        {"floor only as wall", false, true, false, false},
    };
    for (bool nurbs : {false, true}) {
        const Part notch = MakeChamferedCornerNotch(nurbs);
        const int top = PlanarFace(notch, kUp, QVPosition(5, 10, 10));
        const int floor = PlanarFace(notch, kUp, QVPosition(18, 2, 5));
        const int side = PlanarFace(notch, QVVector(0, -1, 0), QVPosition(16, 5, 7));
        int chamfer = 0;
        for (int f : notch.faces)
            if (CoEdgeTowards(f, top) && CoEdgeTowards(f, floor) && f != side)
                chamfer = f;
        ASSERT_TRUE(top && floor && side && chamfer) << nurbs;
        auto* data = new CflFeatureData();
        data->GetSide1Edges() = Ints({CoEdgeTowards(chamfer, top)});
        data->GetSide2Edges() = Ints({CoEdgeTowards(chamfer, floor)});
        CflFeature blend(2, 1, data, nullptr);
        const AQVList<CflFeature*> blends = List<CflFeature*>({&blend});
        for (const ReleaseCase& c : cases) {
            AQVList<int> walls = Ints({side});
            if (c.topIsWall)
                walls.Add(top);
            if (c.floorIsWall)
                walls.Add(floor);
            CountedPocket pocket(1, {}, {floor});
            pocket.SetFaceList1(walls);
            ASSERT_NE(AttachMcPocketFeatureFaceAttribs(&pocket), nullptr) << c.name;
            AQVList<QVMcPocketFeature*> pockets = List<QVMcPocketFeature*>({&pocket});
            McBlindPocketRecognizer recognizer;
            recognizer.ReleaseChamferedWalls(pockets, blends);
            const AQVList<int>& left = pocket.GetFaceList1();
            EXPECT_TRUE(left.Find(side)) << c.name << nurbs;
            EXPECT_EQ(left.Find(top) != 0, c.topIsWall && !c.topLeaves) << c.name << nurbs;
            EXPECT_EQ(left.Find(floor) != 0, c.floorIsWall && !c.floorLeaves) << c.name << nurbs;
            if (c.topIsWall && c.topLeaves) {
                EXPECT_EQ(GetMcPocketFeatureFaceAttrib(top), nullptr) << c.name << nurbs;
            }
        }
    }
}

// Faces that carry no pocket are passed over by the blend-bounded pass.
TEST_F(FinalPassesTest, BlendBoundedPassSkipsFacesWithoutPocket) {
    const Part round = MakePart(Shape::Round, false);
    const int floor = PlanarFace(round, kUp, QVPosition(10, 10, 5));
    McBlindPocketRecognizer recognizer;
    recognizer.RecognizeBlendBoundedFaces(Ints({floor}), features);
    EXPECT_EQ(features.GetCount(), 0);
}

} // namespace
} // namespace blindtest
