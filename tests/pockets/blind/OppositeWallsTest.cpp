// Opposite walls of a wall-chain pocket: reaches of coedges from a reference edge, the farthest
// walls, faces sorted by the side their normals face, walk-side blends and the body moved onto a
// wall plane.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "pockets/blind/McBlindChains.h"

namespace blindtest {
namespace {

using OppositeWallsTest = BlindTest;

// The block with the slot [0, 20] x [5, 15] x [5, 10] cut through it along x: open at both ends.
struct Slot {
    // The face tags below are looked up in this part's body, so a tag from one Slot must not be
    // used with another; the analytic and the B-surface runs each build their own.
    Part part;
    int floor = 0;
    int wall5 = 0;  // y = 5, normal +y
    int wall15 = 0; // y = 15, normal -y
    int endX0 = 0;  // x = 0, normal -x
    int endX20 = 0; // x = 20, normal +x
    int topFar = 0; // the top beyond the slot, y from 15 to 20
};

// Cuts the slot out of the block, converts the result to a body and then looks up each face by its
// normal and a point on it. The part gets its body and face list first, because the lookups search
// the part. Callers check the tags against 0 before relying on them.
Slot MakeSlot(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    // The cutting box overshoots the block by 1 at x = -1, x = 21 and z = 11, so none of those
    // faces coincides with a block face and the slot comes out open at both ends and at the top.
    // Its faces at y = 5, y = 15 and z = 5 leave the two walls and the floor.
    const TopoDS_Shape slot = BRepPrimAPI_MakeBox(gp_Pnt(-1, 5, 5), gp_Pnt(21, 15, 11)).Shape();
    Slot s;
    s.part.body = pockettest::ToBody(BRepAlgoAPI_Cut(block, slot).Shape(), nurbs);
    s.part.faces = miltest::FacesOf(s.part.body);
    s.floor = PlanarFace(s.part, kUp, QVPosition(10, 10, 5));
    s.wall5 = PlanarFace(s.part, QVVector(0, 1, 0), QVPosition(10, 5, 7));
    s.wall15 = PlanarFace(s.part, QVVector(0, -1, 0), QVPosition(10, 15, 7));
    // The end faces are picked at z = 2, below the slot's floor. At y = 10 a point above z = 5
    // would lie in the opening and not on the face.
    s.endX0 = PlanarFace(s.part, QVVector(-1, 0, 0), QVPosition(0, 10, 2));
    s.endX20 = PlanarFace(s.part, QVVector(1, 0, 0), QVPosition(20, 10, 2));
    // The slot splits the top into two strips with the same normal, y from 0 to 5 and from 15 to
    // 20; y = 17 selects the far one.
    s.topFar = PlanarFace(s.part, kUp, QVPosition(10, 17, 10));
    return s;
}

TEST_F(OppositeWallsTest, ReachOfCoEdgesFromAReferenceEdge) {
    // Both runs share the same expected numbers, so results must not depend on whether the faces
    // are analytic or B-surfaces.
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        ASSERT_TRUE(s.floor != 0 && s.wall5 != 0 && s.wall15 != 0 && s.endX0 != 0 && s.endX20 != 0 && s.topFar != 0);
        const AQVList<int> floor = OuterCoEdges(s.floor);
        const QVEdge reference = CoEdgeNear(floor, QVPosition(10, 5, 5)).GetEdge(); // middle (10, 5, 5)
        const QVCoEdge far = CoEdgeNear(floor, QVPosition(10, 15, 5));
        const QVCoEdge end = CoEdgeNear(floor, QVPosition(0, 10, 5)); // from y 5 to 15 at x = 0
        const QVVector y(0, 1, 0);
        McBlindPocketRecognizer recognizer;
        struct Case {
            const char* name;
            QVCoEdge coedge;
            QVVector direction;
            double reach;
            double y;
        };
        // Reach is measured along the direction from the reference edge's middle at y = 5. The far
        // edge at y = 15 gives 15 - 5 = 10. The end coedge has its middle at y = 10, just 5 ahead,
        // but its end at y = 15 makes the reach 10. Along -y that middle is 5 behind, so the
        // position keeps its starting -1, a value outside the block.
        const Case cases[] = {
            {"opposite edge ahead", far, y, 10.0, 15.0},
            {"opposite edge behind", far, -y, 0.0, -1.0},
            {"an end reaching farther than the middle", end, y, 10.0, 15.0},
            {"middle behind the reference", end, -y, 0.0, -1.0},
        };
        for (const Case& c : cases) {
            double reach = 0.0;
            QVPosition position(-1, -1, -1);
            recognizer.GetCoEdgeReach(reference, c.coedge, c.direction, reach, position);
            EXPECT_NEAR(reach, c.reach, 1e-6) << c.name;
            EXPECT_NEAR(position.y(), c.y, 1e-6) << c.name;
        }
        // Starting from 3 instead of 0 tells an untouched reach from one reset to zero.
        double reach = 3.0;
        QVPosition untouched(-1, -1, -1);
        recognizer.GetCoEdgeReach(reference, far, QVNullVector, reach, untouched);
        EXPECT_EQ(reach, 3.0) << "no direction";
        EXPECT_EQ(untouched.x(), -1.0);
    }
}

TEST_F(OppositeWallsTest, FarthestWallsKeepTiesAndDropNearerFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        const AQVList<int> floor = OuterCoEdges(s.floor);
        const QVEdge reference = CoEdgeNear(floor, QVPosition(10, 5, 5)).GetEdge();
        const QVCoEdge floorFar = CoEdgeNear(floor, QVPosition(10, 15, 5));         // across: wall15
        const QVCoEdge topEdge = CoEdgeNear(OuterCoEdges(s.topFar), QVPosition(10, 15, 10)); // own: topFar
        const QVCoEdge outer = CoEdgeNear(OuterCoEdges(s.topFar), QVPosition(10, 20, 10));
        const QVVector y(0, 1, 0);
        McBlindPocketRecognizer recognizer;
        // Both coedges lie at y = 15, one at z = 5 and one at z = 10. The height difference is
        // across the direction and does not count, so they tie at 10. A listed face qualifies from
        // either side of a coedge: wall15 lies across the first, topFar owns the second.
        QVTagList tied;
        tied.push(floorFar.GetTag());
        tied.push(topEdge.GetTag());
        AQVList<int> faces = Ints({s.wall15, s.topFar});
        QVPosition at;
        ASSERT_EQ(recognizer.FindFarthestWallCoEdges(y, reference, tied, faces, at), 1);
        EXPECT_EQ(Items(faces), (std::vector<int>{s.wall15, s.topFar})) << "both reach 10";
        EXPECT_NEAR(at.y(), 15.0, 1e-6);
        // A coedge reaching farther empties what was found before.
        QVTagList farther(tied);
        // The outer edge at y = 20 reaches 15 and beats the tie at 10, so wall15 drops out. The
        // block's side at y = 20 borders this edge too, but it is not in the given list and does
        // not appear in the result.
        farther.push(outer.GetTag());
        // The list is both the candidates going in and the walls coming out, so it is filled again
        // before each new search.
        faces = Ints({s.wall15, s.topFar});
        ASSERT_EQ(recognizer.FindFarthestWallCoEdges(y, reference, farther, faces, at), 1);
        EXPECT_EQ(Items(faces), std::vector<int>{s.topFar});
        EXPECT_NEAR(at.y(), 20.0, 1e-6);
        // Refused inputs leave the faces alone.
        faces = Ints({s.wall15});
        // An empty coedge list, a null direction and a null reference edge are each refused with
        // 0. The same list passes through all three calls, so the one check after them covers
        // every refusal.
        EXPECT_EQ(recognizer.FindFarthestWallCoEdges(y, reference, QVTagList(), faces, at), 0);
        EXPECT_EQ(recognizer.FindFarthestWallCoEdges(QVNullVector, reference, tied, faces, at), 0);
        EXPECT_EQ(recognizer.FindFarthestWallCoEdges(y, QVEdge(), tied, faces, at), 0);
        EXPECT_EQ(Items(faces), std::vector<int>{s.wall15});
    }
}

TEST_F(OppositeWallsTest, FacesSortedByTheSideTheirNormalsFace) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        const QVVector y(0, 1, 0);
        AQVList<int> along = Ints({s.wall5, s.wall15, s.floor});
        AQVList<int> against = Ints({s.wall15, s.wall5, s.floor});
        // The sign of normal times direction decides: wall5 gives +1 and stays in the first list,
        // wall15 gives -1 and stays in the second. The floor's normal is at right angles to y,
        // gives 0 and leaves both.
        FilterFacesByNormalSide(along, against, y);
        EXPECT_EQ(Items(along), std::vector<int>{s.wall5});
        EXPECT_EQ(Items(against), std::vector<int>{s.wall15});
        AQVList<int> none;
        AQVList<int> kept = Ints({s.wall15});
        FilterFacesByNormalSide(none, kept, y);
        EXPECT_EQ(Items(kept), std::vector<int>{s.wall15}) << "nothing when either list is empty";

        // Across the floor's convex edges lie the two ends of the block, facing +x and -x.
        McWallPairRecord record;
        // The floor meets wall5 and wall15 in concave edges, so these are not collected although
        // they are its neighbours.
        record.ChainFaces = Ints({s.floor});
        record.Axis = QVUnitVector(1, 0, 0);
        AQVList<int> plus;
        AQVList<int> minus;
        CollectWallFacesBySide(record, plus, minus);
        EXPECT_EQ(Items(plus), std::vector<int>{s.endX20});
        EXPECT_EQ(Items(minus), std::vector<int>{s.endX0});
        // Along y the ends stand edge-on: neither side.
        record.Axis = QVUnitVector(0, 1, 0);
        // Both lists are emptied so that the ends found along x cannot be counted in the check
        // along y.
        plus.RemoveAll();
        minus.RemoveAll();
        CollectWallFacesBySide(record, plus, minus);
        EXPECT_EQ(plus.GetCount() + minus.GetCount(), 0);
    }
}

TEST_F(OppositeWallsTest, OppositeWallPairAcrossTheSlot) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        McWallPairRecord record;
        // The floor and wall5 share the edge at y = 5, z = 5, which connects the chain. The two
        // walks are the floor's long edges, one on each side of the slot.
        record.ChainFaces = Ints({s.floor, s.wall5});
        record.ChainCoEdges = Ints({CoEdgeNear(OuterCoEdges(s.floor), QVPosition(10, 5, 5)).GetTag()});
        record.OtherCoEdges = Ints({CoEdgeNear(OuterCoEdges(s.floor), QVPosition(10, 15, 5)).GetTag()});
        record.Axis = QVUnitVector(1, 0, 0);
        McBlindPocketRecognizer recognizer;
        ASSERT_EQ(recognizer.FindOppositeWallPair(record), 1);
        EXPECT_EQ(Items(record.Walls1), std::vector<int>{s.endX20});
        EXPECT_EQ(Items(record.Walls2), std::vector<int>{s.endX0});
        EXPECT_NEAR(record.Position1.x(), 20.0, 1e-6);
        EXPECT_NEAR(record.Position2.x(), 0.0, 1e-6);
        // The width is the distance between the two positions along the axis, 20 - 0 = 20, the
        // slot's length and not its 10 across y.
        EXPECT_NEAR(record.Width, 20.0, 1e-6);

        // One chain face gives no connecting edge; an empty walk gives nothing.
        McWallPairRecord single;
        single.ChainFaces = Ints({s.floor});
        single.ChainCoEdges = record.ChainCoEdges;
        single.OtherCoEdges = record.OtherCoEdges;
        single.Axis = record.Axis;
        EXPECT_EQ(recognizer.FindOppositeWallPair(single), 0);
        // The chain is whole again here, so the empty second walk alone accounts for the refusal.
        single.ChainFaces = Ints({s.floor, s.wall5});
        single.OtherCoEdges.RemoveAll();
        EXPECT_EQ(recognizer.FindOppositeWallPair(single), 0);
        EXPECT_EQ(single.Walls1.GetCount(), 0);
    }
}

TEST_F(OppositeWallsTest, WalkSideBlendsOfAChamferedRim) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    McBlindPocketRecognizer recognizer;
    AQVList<CflFeature*> chamfers;
    for (int b : part.blends) {
        CflFeature* chamfer = nullptr;
        ASSERT_EQ(recognizer.GetContext().GetFaceCflFeature(b, chamfer), 1);
        // Since duplicates are not added, the count of 4 below shows that the chamfer faces belong
        // to four different features.
        chamfers.AddUnique(chamfer);
    }
    ASSERT_EQ(chamfers.GetCount(), 4);
    // The top's rim coedges (convex) lie across the chamfers they spring from.
    QVTagList inner;
    // The pocket's rim is a hole in the top face, so its coedges come from the inner loops.
    GetFaceLoopEdges(QVFace(part.top), nullptr, &inner);
    AQVList<int> walk;
    for (int i = 0; i < inner.num_entry(); ++i)
        walk.Add(inner[i]);
    AQVList<CflFeature*> kept;
    AQVList<int> faces;
    CollectConvexBlendFeatures(chamfers, walk, kept, faces);
    EXPECT_EQ(kept.GetCount(), 4);
    EXPECT_EQ(faces.GetCount(), 4);
    // The floor's coedges are concave: no chamfer springs across them.
    AQVList<CflFeature*> none;
    AQVList<int> noFaces;
    CollectConvexBlendFeatures(chamfers, OuterCoEdges(part.floor), none, noFaces);
    EXPECT_EQ(none.GetCount(), 0);

    McWallPairRecord record;
    record.ChainBlends = chamfers;
    record.ChainCoEdges = walk;
    record.OtherCoEdges = OuterCoEdges(part.floor);
    // Each walk is matched with the chamfers separately. The top's rim finds all four and the
    // floor's loop finds none; one side with a blend is enough for a return of 1. The second
    // record walks the floor on both sides and gets 0.
    EXPECT_EQ(CollectSideBlends(record), 1);
    EXPECT_EQ(record.ChainSideBlends.GetCount(), 4);
    EXPECT_EQ(record.OtherSideBlends.GetCount(), 0);
    McWallPairRecord plain;
    plain.ChainBlends = chamfers;
    plain.ChainCoEdges = OuterCoEdges(part.floor);
    plain.OtherCoEdges = OuterCoEdges(part.floor);
    EXPECT_EQ(CollectSideBlends(plain), 0);

    // Blend neighbours of the walls: the chamfers above them.
    AQVList<int> wallCoEdges;
    // Each wall's loop also holds its edges to the floor and to the neighbouring walls; just the
    // upper edge borders a chamfer, which gives one blend per wall.
    for (int w : part.walls)
        wallCoEdges.AddAll(OuterCoEdges(w));
    AQVList<int> blendFaces;
    AQVList<CflFeature*> blends;
    EXPECT_EQ(CollectBlendNeighbours(wallCoEdges, blendFaces, blends), 1);
    EXPECT_EQ(blends.GetCount(), 4);
    AQVList<int> floorFaces;
    AQVList<CflFeature*> floorBlends;
    EXPECT_EQ(CollectBlendNeighbours(OuterCoEdges(part.floor), floorFaces, floorBlends), 0);

    // Support faces of a chamfer: the top and one wall; with the top given only the wall is new.
    AQVList<int> supports;
    AddCflSupportFacesNotIn(chamfers[0], Ints({part.top}), supports);
    ASSERT_EQ(supports.GetCount(), 1);
    EXPECT_TRUE(std::find(part.walls.begin(), part.walls.end(), supports[0]) != part.walls.end());
    // This list is changed by the call: crossing a rim coedge reaches a chamfer face, which is
    // taken out of it, while that chamfer's support not already given is gathered. With the top
    // given, the four chamfers yield the four walls.
    AQVList<int> others = Ints(part.blends);
    AQVList<int> gathered;
    CollectBlendSupportFaces(walk, Ints({part.top}), gathered, others);
    EXPECT_EQ(gathered.GetCount(), 4);
    EXPECT_EQ(others.GetCount(), 0) << "each chamfer face left the other faces";
}

TEST_F(OppositeWallsTest, BodyMovedOntoAPlaneAlongTheDirectionOnly) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Slot s = MakeSlot(nurbs);
        const QVBody sheet = CreateFaceSheetBody(QVFace(s.floor));
        ASSERT_FALSE(sheet.IsNull());
        // The box is read before the move because the body is moved in place and the same handle
        // then reports the new position.
        const QVBox before = sheet.GetFirstFace().GetBox();
        McBlindPocketRecognizer recognizer;
        // The floor lies at z = 5 and the target at z = 8, so the body moves by 3 along z. The
        // target's x = 100 and y = -50 must have no effect.
        recognizer.MoveBodyToPlane(sheet, QVPosition(100, -50, 8), QVVector(0, 0, 1));
        const QVBox after = sheet.GetFirstFace().GetBox();
        EXPECT_NEAR(after.low().z(), 8.0, 1e-6);
        EXPECT_NEAR(after.low().x(), before.low().x(), 1e-9);
        EXPECT_NEAR(after.high().y(), before.high().y(), 1e-9);
        // A null body must be accepted; the test just needs the call to return.
        recognizer.MoveBodyToPlane(QVBody(), QVPosition(), QVVector(0, 0, 1));
    }
}

} // namespace
} // namespace blindtest
