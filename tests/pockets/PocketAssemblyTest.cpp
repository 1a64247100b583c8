// Pocket features built from pocket records: common members, the axis and reference point by
// kind, numbering, the wall pair order, the boss builder, a boss on a plate and the blends
// collected around a pocket.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ParameterizerFixtures.h"
#include "PartBuilder.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

using pockettest::Ints;
using pockettest::Items;

namespace {

// Returns the coedge tags of the face's outer loop. The collecting call fills both lists, and the
// inner loops are dropped here.
QVTagList OuterLoop(McPocketRecognitionContext& context, int face) {
    QVTagList outer;
    QVTagList inner;
    context.CollectFaceLoopCoEdges(QVFace(face), outer, inner);
    return outer;
}

} // namespace

TEST(PocketAssembly, AFloorPocketTakesItsAxisAndReferencePointFromTheFloor) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    McPocketRecord record;
    record.Kind = 1;
    record.FloorFaces = Ints({part.faces[1]});
    record.WallFaces = Ints({part.faces[2], part.faces[3], part.faces[4], part.faces[5]});
    record.Faces6 = Ints({part.faces[0]});
    record.AuxFlag8 = 1;
    record.LastFaces = Ints({part.faces[6]});
    record.Blends.Add(new CflFeature(1, 1, new CflFeatureData, new CflConstEdgeFillet(-1.0, 1.5)));
    // Held aside because the build empties record.Blends. The feature gets an object of its own,
    // not this one, so the original stays with the caller, who deletes it below.
    CflFeature* blend = record.Blends[0];
    QVMcPocketFeature* feature = nullptr;
    EXPECT_EQ(context.BuildPocketFeature(record, feature), 1);
    ASSERT_NE(feature, nullptr);
    // The record sets no axis. It comes from the floor and points from the opening at z = 4 down
    // to the floor at z = 2.
    EXPECT_EQ(feature->GetAxis(), QVVector(0, 0, -1));
    const QVVector p = feature->GetReferencePoint();
    EXPECT_NEAR(p.z(), 2.0, 1e-6);
    // The point must lie inside the floor, not on its border, so x is checked against a range
    // instead of an exact value.
    EXPECT_GT(p.x(), 3.0);
    EXPECT_LT(p.x(), 7.0);
    EXPECT_EQ(feature->GetAuxFlag8(), 1);
    EXPECT_EQ(Items(feature->GetFaceList11()), (std::vector<int>{part.faces[6]}));
    EXPECT_EQ(record.Blends.GetCount(), 0);
    ASSERT_EQ(feature->GetCflFeatures().GetCount(), 1);
    EXPECT_NE(feature->GetCflFeatures()[0], blend);
    delete blend;
    // Floor and wall faces lead back to the feature by one lookup, and the faces of Faces6 by a
    // separate one for support faces.
    EXPECT_EQ(GetPocketFeature(part.faces[1]), feature);
    EXPECT_EQ(GetPocketFeature(part.faces[3]), feature);
    EXPECT_EQ(GetSupportPocketFeature(part.faces[0]), feature);

    // Built again into the same pointer: the same object with a new, larger number.
    const int id = feature->GetId();
    QVMcPocketFeature* same = feature;
    context.BuildPocketFeature(record, feature);
    EXPECT_EQ(feature, same);
    EXPECT_GT(feature->GetId(), id);
    delete feature;
    // Deleting the feature also clears the link on its faces; otherwise this lookup would return a
    // dangling pointer.
    EXPECT_EQ(GetPocketFeature(part.faces[1]), nullptr);
}

TEST(PocketAssembly, KindsFillTheirOwnMembers) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    struct Case {
        int kind;
        double auxValue;
        double expectedAux;
    };
    // Kinds 2 and 8 take the record's AuxValue, while kind 5 ignores the 2.5 and keeps -1, the
    // value that stands for none given.
    for (const Case c : {Case{2, -1.0, -1.0}, Case{2, 2.5, 2.5}, Case{8, 2.5, 2.5}, Case{5, 2.5, -1.0}}) {
        McPocketRecord record;
        record.Kind = c.kind;
        record.AuxValue = c.auxValue;
        record.Axis = QVUnitVector(1, 0, 0);
        record.ReferencePoint = QVPosition(1, 2, 3);
        record.Faces5 = Ints({part.faces[7]});
        QVMcPocketFeature* feature = nullptr;
        context.BuildPocketFeature(record, feature);
        EXPECT_EQ(feature->GetAuxValue(), c.expectedAux) << c.kind;
        EXPECT_EQ(feature->GetAxis(), QVVector(1, 0, 0));
        // Kind 8 takes the axis but not the reference point, which stays at its default even
        // though the record holds (1, 2, 3).
        EXPECT_EQ(feature->GetReferencePoint(), c.kind == 8 ? QVVector() : QVVector(1, 2, 3));
        EXPECT_EQ(feature->GetFaceList5().GetCount(), 1);
        delete feature;
    }

    // A boss: its top faces to list 4, the floor around it to list 6.
    McPocketRecord boss;
    // The lists change places for kind 4: Faces6 goes to list 4 and FloorFaces to list 6. Two top
    // faces also set the multi-face flag, which a boss with a single top leaves at 0.
    boss.Kind = 4;
    boss.FloorFaces = Ints({part.faces[1]});
    boss.Faces6 = Ints({part.faces[0], part.faces[6]});
    QVMcPocketFeature* feature = nullptr;
    context.BuildPocketFeature(boss, feature);
    EXPECT_EQ(feature->GetMultiFaceList4(), 1);
    EXPECT_EQ(Items(feature->GetFaceList4()), (std::vector<int>{part.faces[0], part.faces[6]}));
    EXPECT_EQ(Items(feature->GetFaceList6()), (std::vector<int>{part.faces[1]}));
    EXPECT_NEAR(feature->GetReferencePoint().z(), 4.0, 1e-6); // on the first top face
    delete feature;

    // Blend lists instead of floors: the record's axis, no reference point.
    McPocketRecord lists;
    lists.Kind = 1;
    lists.UseBlendLists = 1;
    lists.Axis = QVUnitVector(0, 1, 0);
    // Reset because the previous object has been deleted, and a non-null pointer would be taken as
    // a feature to fill again.
    feature = nullptr;
    context.BuildPocketFeature(lists, feature);
    EXPECT_EQ(feature->GetAxis(), QVVector(0, 1, 0));
    EXPECT_EQ(feature->GetUseBlendLists(), 1);
    EXPECT_EQ(feature->GetReferencePoint(), QVVector());
    delete feature;
}

TEST(PocketAssembly, AnEmptyReferenceListLeavesTheReferencePointAlone) {
    McPocketRecognitionContext context;
    for (int kind : {1, 3, 6}) {
        McPocketRecord record;
        record.Kind = kind;
        record.Axis = QVUnitVector(0, 0, 1);
        // Passing an existing feature makes the build reuse it. With no faces to take a point
        // from, the preset (4, 5, 6) must survive and not be overwritten with a default.
        auto* feature = new QVMcPocketFeature;
        feature->SetReferencePoint(QVVector(4, 5, 6));
        context.BuildPocketFeature(record, feature);
        EXPECT_EQ(feature->GetReferencePoint(), QVVector(4, 5, 6)) << kind;
        delete feature;
    }
}

TEST(PocketAssembly, TheBossBuilderTakesItsAxisFromTheChosenFaceAndSharesTheNumbering) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    McPocketRecord empty;
    empty.Kind = 1;
    empty.HasDepth = 1;
    empty.Axis = QVUnitVector(1, 0, 0);
    empty.AuxFlag8 = 1;
    empty.LastFaces = Ints({part.faces[0]});
    empty.WallFaces = Ints({part.faces[2]});
    QVMcPocketFeature* first = nullptr;
    EXPECT_EQ(context.MakePocketFeatureFromRecord(&empty, &first, 0), 1);
    // This builder does not fall back on the record's axis: with no face to take one from, the
    // axis stays zero although the record holds (1, 0, 0).
    EXPECT_EQ(first->GetAxis(), QVVector());
    EXPECT_EQ(first->GetHasDepth(), 1);
    // AuxFlag8 and LastFaces are set in the record but not carried over here, unlike in
    // BuildPocketFeature. HasDepth and the walls are.
    EXPECT_EQ(first->GetAuxFlag8(), 0);
    EXPECT_EQ(first->GetFaceList11().GetCount(), 0);
    EXPECT_EQ(first->GetFaceList1().GetCount(), 1);

    McPocketRecord boss;
    boss.Kind = 4;
    boss.FloorFaces = Ints({part.faces[1]});
    boss.Faces6 = Ints({part.faces[0], part.faces[1]});
    QVMcPocketFeature* second = nullptr;
    context.MakePocketFeatureFromRecord(&boss, &second, 1);
    EXPECT_EQ(second->GetAxis(), QVVector(0, 0, -1));
    EXPECT_EQ(second->GetMultiFaceList4(), 1);
    // The height of 4 belongs to the first face of Faces6; the second is the floor at z = 2.
    EXPECT_NEAR(second->GetReferencePoint().z(), 4.0, 1e-6);
    // Both builders draw from one counter, which holds the number given last. Three features built
    // in a row get consecutive numbers whichever builder made them, so nothing else may be built
    // between these checks.
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    McPocketRecord plain;
    QVMcPocketFeature* third = nullptr;
    context.BuildPocketFeature(plain, third);
    EXPECT_EQ(third->GetId(), second->GetId() + 1);
    EXPECT_EQ(GetPocketFeatureCounter(), third->GetId());
    delete first;
    delete second;
    delete third;
}

TEST(PocketAssembly, TheWallPairIsOrderedByTheTurnAroundTheAxis) {
    const topotest::Part part = topotest::MakeBlindPocket();
    McPocketRecognitionContext context;
    const QVTagList floorLoop = OuterLoop(context, part.faces[1]);
    // Walls 2 to 5 run round the floor; the corner edges 2|3 and 4|5 lie at opposite corners, so
    // the quadrilateral through them and the floor edges of walls 3 and 5 does not cross itself.
    auto shared = [&](int a, int b) {
        // Gives 0 when the faces share no edge, which the assertion on g0 and g1 catches before
        // either is used as a corner edge.
        const QVTagList coedges = GetSharedEdges(QVFace(a), QVFace(b));
        return coedges.num_entry() > 0 ? QVCoEdge(coedges[0]).GetEdge().GetTag() : 0;
    };
    const int g0 = shared(part.faces[2], part.faces[3]);
    const int g1 = shared(part.faces[4], part.faces[5]);
    ASSERT_TRUE(g0 != 0 && g1 != 0);
    std::vector<std::vector<int>> orders;
    for (int kind : {1, 4}) {
        McPocketRecord record;
        record.Kind = kind;
        record.FloorFaces = Ints({part.faces[1]});
        record.Faces9 = Ints({part.faces[3], part.faces[5]});
        record.CornerEdges = Ints({g0, g1});
        // Reorders record.Faces9 in place, judging the turn from the corner edges and the floor's
        // outer loop.
        context.OrientPocketWallPair(record, floorLoop);
        orders.push_back(Items(record.Faces9));
    }
    // Kinds 1 and 4 must disagree on the order for the same walls. Which of the two gets the
    // swapped pair is left open here.
    EXPECT_NE(orders[0], orders[1]);
    McPocketRecord three;
    three.FloorFaces = Ints({part.faces[1]});
    three.Faces9 = Ints({part.faces[3], part.faces[4], part.faces[5]});
    three.CornerEdges = Ints({g0, g1});
    // Only a pair has an order to choose, so three walls come back exactly as they went in.
    context.OrientPocketWallPair(three, floorLoop);
    EXPECT_EQ(Items(three.Faces9), (std::vector<int>{part.faces[3], part.faces[4], part.faces[5]}));
}

TEST(PocketBlendCollection, AFilletedPocketGathersEveryBlendAroundItOnce) {
    const pockettest::PocketPart part = pockettest::MakeFilletedPocket();
    McPocketRecognitionContext context;
    McPocketRecord record;
    record.Kind = 1;
    record.FloorFaces = Ints({part.floor});
    record.WallFaces = Ints(part.walls);
    // A null record is answered with 0 before anything is collected.
    EXPECT_EQ(context.CollectPocketCflFeatures(nullptr, QVTagList()), 0);
    ASSERT_EQ(context.CollectPocketCflFeatures(&record, OuterLoop(context, part.floor)), 1);
    AQVList<int> faces;
    // Gathers the distinct first blend face of each record. Twelve records and twelve distinct
    // faces together show that no blend was collected twice, which either count alone would not.
    for (int i = 0; i < record.Blends.GetCount(); ++i)
        faces.AddUnique(record.Blends[i]->GetData()->GetBlendFaces()[0]);
    EXPECT_EQ(record.Blends.GetCount(), 12);
    EXPECT_EQ(faces.GetCount(), 12);
    for (int f : part.blends)
        EXPECT_TRUE(faces.Find(f)) << f;
    for (int f : part.blends)
        EXPECT_EQ(context.IsAttributedBlendFace(QVFace(f)), 1);
    EXPECT_EQ(context.IsAttributedBlendFace(QVFace(part.floor)), 0);

    McPocketRecord flat;
    flat.IsMillTurnFlat = 1;
    flat.FloorFaces = Ints({part.floor});
    // A mill-turn flat still counts as a success and returns 1, but no blends are gathered for it,
    // so the result does not tell whether any were found.
    EXPECT_EQ(context.CollectPocketCflFeatures(&flat, OuterLoop(context, part.floor)), 1);
    EXPECT_EQ(flat.Blends.GetCount(), 0);
}

TEST(PocketBlendCollection, FloorEdgeBlendsOfNonNegativeSizeDependOnTheKind) {
    const pockettest::PocketPart rim = pockettest::MakeChamferedRimPocket();
    McPocketRecognitionContext context;
    QVTagList outer;
    QVTagList inner;
    context.CollectFaceLoopCoEdges(QVFace(rim.top), outer, inner);
    struct Case {
        int kind;
        bool faces3;
        int collected;
    };
    // The same four chamfers give nothing for kind 4 and all four for kind 1. Listing them in
    // Faces3 as well neither removes nor doubles them.
    for (const Case c : {Case{4, false, 0}, Case{1, false, 4}, Case{1, true, 4}}) {
        McPocketRecord record;
        record.Kind = c.kind;
        record.FloorFaces = Ints({rim.top});
        if (c.faces3)
            record.Faces3 = Ints(rim.blends); // chamfers are always kept
        AQVList<CflFeature*> a;
        context.CollectFloorEdgeBlends(&record, inner, a);
        EXPECT_EQ(a.GetCount(), c.collected) << c.kind;
    }
}

TEST(PocketAssembly, ABossOnAPlateIsBuiltFromItsTopAndMapsItsFootToItsWalls) {
    const paramtest::PlateWithBoss part = paramtest::MakePlateWithBoss(10.0);
    ASSERT_NE(part.body, 0);
    ASSERT_EQ(part.bossWalls.size(), 4u);
    int bossTop = 0;
    QVTagList faces;
    QVBody(part.body).GetAllFaces(faces);
    // Looks for a planar face other than the plate's top whose normal points up. The surface kind
    // is tested before the normal is read, because only a plane has a single normal to give.
    for (int i = 0; i < faces.num_entry(); ++i)
        if (const int f = faces[i];
            f != part.plateTop && GetFaceSurfaceKind(QVFace(f)) == 0 && QVFace(f).GetPlaneNormal().z() > 0.5)
            bossTop = f;
    ASSERT_NE(bossTop, 0);

    McPocketRecognitionContext context;
    McPocketRecord record;
    record.Kind = 4;
    record.FloorFaces = Ints({part.plateTop});
    record.Faces6 = Ints({bossTop});
    record.WallFaces = Ints(part.bossWalls);
    QVMcPocketFeature* boss = nullptr;
    context.BuildPocketFeature(record, boss);
    EXPECT_EQ(Items(boss->GetFaceList4()), (std::vector<int>{bossTop}));
    EXPECT_EQ(Items(boss->GetFaceList6()), (std::vector<int>{part.plateTop}));
    EXPECT_EQ(boss->GetMultiFaceList4(), 0);
    EXPECT_NEAR(boss->GetReferencePoint().z(), 10.0, 1e-6);
    for (int w : part.bossWalls)
        EXPECT_EQ(GetPocketFeature(w), boss);

    // The foot, seen from the walls, lies across the axis: exact segments, one per wall edge.
    QVTagList foot;
    GetFaceLoopEdges(QVFace(part.plateTop), nullptr, &foot);
    AQVList<int> wallSide;
    // The plate's inner loop holds the plate's side of the foot, so each coedge is exchanged for
    // its partner, which lies on a boss wall and leads to the face the map has to name.
    for (int i = 0; i < foot.num_entry(); ++i)
        wallSide.Add(GetPartnerCoEdge(QVCoEdge(foot[i])).GetTag());
    McPocketBoundarySegments segments;
    context.BuildBoundarySegments(wallSide, QVPosition(), QVUnitVector(0, 0, 1), segments, 0);
    EXPECT_EQ(segments.GetCount(), 4);
    context.BuildPlanarEdgeFaceMap(boss, segments);
    ASSERT_EQ(boss->GetEdgeFaceMap().GetCount(), 4);
    for (int i = 0; i < foot.num_entry(); ++i) {
        int face = 0;
        // The map is keyed by edge and not by coedge, so an edge reached from the plate finds the
        // entry made from the wall side.
        EXPECT_TRUE(boss->GetEdgeFaceMap().Lookup(QVCoEdge(foot[i]).GetEdge().GetTag(), face));
        EXPECT_NE(std::find(part.bossWalls.begin(), part.bossWalls.end(), face), part.bossWalls.end());
    }
    // The segments stay with the caller after the map is built and have to be released through the
    // context.
    context.FreeBoundarySegments(segments);
    delete boss;
    for (int w : part.bossWalls)
        EXPECT_EQ(GetPocketFeature(w), nullptr);
}
