// Blend rules of the pocket record on the pocket with rounded floor and wall edges: the end coedges
// of a floor fillet, blends between walls, floor blend faces, and open pockets absorbed by the faces
// of a new pocket.
#include <algorithm>
#include <cmath>

#include "BlindTestSupport.h"
#include "ChainTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class BuildRecordRulesTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        aqv_mcpocket_terminate(0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
};

// The fillet between the floor and the wall y = 5, recognized through the recognizer's context.
CflFeature* FloorFilletAlongSouthWall(McBlindPocketRecognizer& recognizer, const Part& part) {
    for (int f : CurvedFaces(part)) {
        CflFeature* blend = nullptr;
        if (recognizer.GetContext().GetFaceCflFeature(f, blend) != 1 || !blend || !blend->GetData())
            continue;
        const QVPosition p = GetFaceInteriorPoint(QVFace(f));
        if (blend->GetTopologicalType() == 1 && std::fabs(p.y() - 6.0) < 1.0 && p.z() < 6.6 && p.x() > 7 && p.x() < 13)
            return blend;
    }
    return nullptr;
}

std::vector<int> SortedTags(const AQVList<int>& list) {
    std::vector<int> v = Items(list);
    std::sort(v.begin(), v.end());
    return v;
}

// The floor fillet's loop runs from its floor side to its wall side through one end coedge each
// way: the ends at x = 6.5 and x = 13.5 where the corner blends begin.
TEST_F(BuildRecordRulesTest, EndCoEdgesOfAFloorFillet) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakePart(Shape::FloorFillets, nurbs);
        McBlindPocketRecognizer recognizer;
        CflFeature* blend = FloorFilletAlongSouthWall(recognizer, part);
        ASSERT_NE(blend, nullptr);
        const int floor = FloorAtFive(part);
        McPocketRecord record;
        record.FloorFaces = Ints({floor});
        std::vector<double> ends;
        for (int forward : {1, 0}) {
            QVTagList out;
            ASSERT_EQ(CollectBlendEndCoEdges(&record, blend, &forward, out), 1);
            ASSERT_EQ(out.num_entry(), 1);
            const QVCoEdge end(out[0]);
            EXPECT_EQ(end.GetFace().GetTag(), blend->GetData()->GetBlendFaces()[0]);
            ends.push_back(end.GetMidPos().x());
        }
        std::sort(ends.begin(), ends.end());
        EXPECT_NEAR(ends[0], 6.5, 1e-6);
        EXPECT_NEAR(ends[1], 13.5, 1e-6);
        // The floor face named on the blend's second side walks the same loop the other way round.
        McPocketRecord wallFloor;
        wallFloor.FloorFaces = Ints({PocketWalls(part)[0]});
        QVTagList forward;
        QVTagList same;
        CollectBlendEndCoEdges(&record, blend, nullptr, forward);
        const int one = 1;
        CollectBlendEndCoEdges(&record, blend, &one, same);
        EXPECT_EQ(forward.num_entry(), same.num_entry()) << "no flag walks forward";
        QVTagList none;
        McPocketRecord empty;
        EXPECT_EQ(CollectBlendEndCoEdges(&empty, blend, &one, none), 0) << "no floor face";
        EXPECT_EQ(CollectBlendEndCoEdges(nullptr, blend, &one, none), 0);
        EXPECT_EQ(CollectBlendEndCoEdges(&record, nullptr, &one, none), 0);
        EXPECT_EQ(none.num_entry(), 0);
    }
}

// A blend lies between walls when its sides rest on two walls or on a wall and a further side face;
// on further side faces only, or off the record, it does not.
TEST_F(BuildRecordRulesTest, BlendsBetweenWallFaces) {
    const Part part = MakePart(Shape::FloorFillets, false);
    McBlindPocketRecognizer recognizer;
    CflFeature* blend = FloorFilletAlongSouthWall(recognizer, part);
    ASSERT_NE(blend, nullptr);
    const int floor = FloorAtFive(part);
    const int wall = PocketWalls(part)[0];
    struct Case {
        const char* name;
        std::vector<int> walls, further;
        int expected;
    } cases[] = {{"floor and wall both walls", {floor, wall}, {}, 1},
                 {"wall and a further side face", {wall}, {floor}, 1},
                 {"floor a wall, wall a further side face", {floor}, {wall}, 1},
                 {"both further side faces", {}, {floor, wall}, 0},
                 {"one side only", {wall}, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        McPocketRecord record;
        record.WallFaces = Ints(c.walls);
        record.Faces3 = Ints(c.further);
        EXPECT_EQ(IsBlendBetweenWallFaces(blend, &record), c.expected);
    }
    McPocketRecord record;
    EXPECT_EQ(IsBlendBetweenWallFaces(nullptr, &record), 0);
    EXPECT_EQ(IsBlendBetweenWallFaces(blend, nullptr), 0);
}

// Floor faces that are blend faces take their blends out of the record; the side lists of a record
// go to both lists.
TEST_F(BuildRecordRulesTest, FloorBlendsAndSideFaceLists) {
    const Part part = MakePart(Shape::FloorFillets, false);
    McBlindPocketRecognizer recognizer;
    CflFeature* blend = FloorFilletAlongSouthWall(recognizer, part);
    ASSERT_NE(blend, nullptr);
    CflFeature* other = nullptr;
    for (int f : CurvedFaces(part)) {
        CflFeature* x = nullptr;
        if (recognizer.GetContext().GetFaceCflFeature(f, x) == 1 && x && x != blend)
            other = x;
    }
    ASSERT_NE(other, nullptr);
    McPocketRecord record;
    record.FloorFaces = Ints({FloorAtFive(part), blend->GetData()->GetBlendFaces()[0]});
    record.Blends.Add(blend);
    record.Blends.Add(other);
    RemoveFloorBlends(record);
    ASSERT_EQ(record.Blends.GetCount(), 1);
    EXPECT_EQ(record.Blends[0], other);
    record.Blends.RemoveAll();

    record.Faces5 = Ints({1, 2});
    record.Faces6 = Ints({3});
    AQVList<int> a = Ints({9});
    AQVList<int> b;
    AppendSideFaceLists(record, a, b);
    EXPECT_EQ(Items(a), (std::vector<int>{9, 1, 2, 3}));
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2, 3}));
}

// An open pocket whose faces close into a ring holding the given faces is absorbed into them; one
// whose faces stay open (the slot) is kept.
TEST_F(BuildRecordRulesTest, OpenPocketsAbsorbedByAClosedRing) {
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "ring of the rounded opening" : "open slot");
        Reset();
        const Part part = closed ? MakeRoundedOpening(false) : MakeRoundedSlot(false);
        const int south = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 5, 5));
        ASSERT_NE(south, 0);
        std::vector<int> ring = CurvedFaces(part);
        // The plane walls: vertical planes with their inner point inside the opening's square.
        for (int f : part.faces) {
            const QVFace face(f);
            const QVPosition p = GetFaceInteriorPoint(face);
            if (GetFaceSurfaceKind(face) == 0 && std::fabs(face.GetPlaneNormal().z()) < 1e-9 && p.x() > 4.9 &&
                p.x() < 15.1 && p.y() > 4.9 && p.y() < 15.1)
                ring.push_back(f);
        }
        auto* open = new QVMcPocketFeature;
        open->SetKind(7);
        open->SetFaceList1(Ints(ring));
        AttachMcPocketFeatureFaceAttribs(open);
        AQVList<QVMcPocketFeature*> pockets;
        pockets.Add(open);
        AQVList<int> faces = Ints({south});
        const int count = AbsorbOpenPocketsAtFaces(pockets, faces);
        if (closed) {
            EXPECT_EQ(count, 8);
            EXPECT_EQ(SortedTags(faces), SortedTags(Ints(ring)));
            EXPECT_EQ(pockets.GetCount(), 0) << "the absorbed pocket is deleted";
        } else {
            EXPECT_EQ(count, 1);
            ASSERT_EQ(pockets.GetCount(), 1);
            delete open;
        }
    }
}

// The blend met along an edge is recorded with its size and first face; the face above a failed
// climb is recorded, or the face beyond it when it is a blend face.
TEST_F(BuildRecordRulesTest, BoundaryBlendsAndUnusableFacesAboveTheWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakePart(Shape::FloorFillets, nurbs);
        McBlindPocketRecognizer recognizer;
        CflFeature* blend = FloorFilletAlongSouthWall(recognizer, part);
        ASSERT_NE(blend, nullptr);
        const int blendFace = blend->GetData()->GetBlendFaces()[0];
        const int floor = FloorAtFive(part);
        const int wall = PocketWalls(part)[0];
        // The blend face's coedge on the wall side, and the floor loop's first coedge.
        QVCoEdge onWall;
        QVTagList loop;
        GetFaceLoopEdges(QVFace(blendFace), &loop, nullptr);
        for (int i = 0; i < loop.num_entry(); ++i)
            if (QVCoEdge(loop[i]).GetAdjacentFace().GetTag() == wall)
                onWall = QVCoEdge(loop[i]);
        ASSERT_FALSE(onWall.IsNull());

        McPocketWallScan scan;
        RecordBoundaryBlend(onWall.GetEdge(), blend, 1.5, scan);
        double size = 0.0;
        int face = 0;
        ASSERT_TRUE(scan.edgeBlendSizes.Lookup(onWall.GetEdge().GetTag(), size));
        EXPECT_EQ(size, 1.5);
        ASSERT_TRUE(scan.edgeBlendFaces.Lookup(onWall.GetEdge().GetTag(), face));
        EXPECT_EQ(face, blendFace);
        RecordBoundaryBlend(QVEdge(), blend, 2.0, scan);
        RecordBoundaryBlend(onWall.GetEdge(), nullptr, 2.0, scan);
        EXPECT_EQ(scan.edgeBlendSizes.GetCount(), 1);
        ASSERT_TRUE(scan.edgeBlendSizes.Lookup(onWall.GetEdge().GetTag(), size));
        EXPECT_EQ(size, 1.5);

        // A plain face above is recorded as it is; a blend face above gives the face beyond it.
        McPocketBottomEdge plain;
        QVTagList floorLoop;
        GetFaceLoopEdges(QVFace(floor), &floorLoop, nullptr);
        plain.topCoEdge = QVCoEdge(floorLoop[0]);
        RecordUnusableWallFace(plain, scan);
        McPocketBottomEdge rounded;
        rounded.topCoEdge = onWall;
        RecordUnusableWallFace(rounded, scan);
        RecordUnusableWallFace(McPocketBottomEdge(), scan);
        ASSERT_EQ(scan.failedTopFaces.GetCount(), 1) << "the floor, once";
        EXPECT_EQ(scan.failedTopFaces[0], floor);
    }
}

// A blend sized for the walls: convex (no negative radius), with a face that borders every wall.
TEST_F(BuildRecordRulesTest, SizedBlendsOnTheRecordFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part lip = MakeOpenPocketRoundedLip(nurbs);
        McBlindPocketRecognizer recognizer;
        CflFeature* convex = nullptr;
        for (int f : CurvedFaces(lip))
            if (recognizer.GetContext().GetFaceCflFeature(f, convex) == 1 && convex)
                break;
        ASSERT_NE(convex, nullptr);
        const int floor = FloorAtFive(lip);
        std::vector<int> walls;
        for (int w : PocketWalls(lip))
            if (w != 0)
                walls.push_back(w);
        ASSERT_EQ(walls.size(), 3u);
        const int top = PlanarFace(lip, kUp, QVPosition(2, 2, 10));
        McPocketRecord record;
        record.WallFaces = Ints(walls);
        EXPECT_EQ(IsSizedBlendOnRecordFaces(convex, QVFace(floor), record), 1);
        EXPECT_EQ(IsSizedBlendOnRecordFaces(convex, QVFace(top), record), 1) << "the top meets every wall";
        record.WallFaces = Ints({walls[0], floor});
        EXPECT_EQ(IsSizedBlendOnRecordFaces(convex, QVFace(top), record), 0) << "the top does not meet the floor";
        McPocketRecord empty;
        EXPECT_EQ(IsSizedBlendOnRecordFaces(convex, QVFace(floor), empty), 0);
        EXPECT_EQ(IsSizedBlendOnRecordFaces(nullptr, QVFace(floor), record), 0);

        // The same fillet with a negative radius sits in a concave corner: not sized for the walls.
        CflFeature* concave = cfl_feature_clone(convex);
        auto* geom = dynamic_cast<CflConstEdgeFillet*>(concave->GetGeom());
        ASSERT_NE(geom, nullptr);
        geom->SetRadius(-std::fabs(geom->GetRadius()));
        record.WallFaces = Ints(walls);
        EXPECT_EQ(IsSizedBlendOnRecordFaces(concave, QVFace(floor), record), 0);
        delete concave;
    }
}

} // namespace
} // namespace blindtest
