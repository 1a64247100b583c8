// The rebuild of the pockets around a planar floor face into one kind-7 pocket: the faces sorted
// across the floor's edges, the depth, the floor sheet, and the old pockets on the walls removed.
#include <algorithm>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace blindtest {
namespace {

class FloorRebuildTest : public BlindTest {
protected:
    void SetUp() override {
        BlindTest::SetUp();
        ResetMcPocketPipelineState();
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        aqv_mcpocket_terminate(0);
        ResetMcPocketPipelineState();
        BlindTest::TearDown();
    }
    AQVList<QVMcPocketFeature*> features;
};

std::vector<int> RebuildSorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// The pocket open through one side: its floor has three walls and one open edge. The pocket that
// held the walls goes; the new kind-7 pocket has the walls, the open side, the floor, the top as
// the face at full depth, and the floor's sheet.
TEST_F(FloorRebuildTest, OpenPocketFloorBecomesOneKindSevenPocket) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
        const Part part = MakePart(Shape::Open, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
        const int open = PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 20, 8));
        std::vector<int> walls = PocketWalls(part);
        walls.erase(std::remove(walls.begin(), walls.end(), 0), walls.end());
        ASSERT_EQ(walls.size(), 3u);
        auto* old = new QVMcPocketFeature;
        old->SetKind(1);
        old->SetFaceList1(Ints(walls));
        AttachMcPocketFeatureFaceAttribs(old);
        features.Add(old);

        McBlindPocketRecognizer recognizer;
        AQVList<McPocketBottomFace*> records;
        AQVList<int> done;
        ASSERT_EQ(recognizer.RebuildPocketOnFloorFace(QVFace(floor), records, AQVList<int>(), features, done), 1);
        ASSERT_EQ(features.GetCount(), 1);
        QVMcPocketFeature* p = features[0];
        EXPECT_EQ(p->GetKind(), 7);
        EXPECT_EQ(RebuildSorted(Items(p->GetFaceList1())), RebuildSorted(walls));
        EXPECT_EQ(Items(p->GetFaceList3()), (std::vector<int>{open}));
        EXPECT_EQ(Items(p->GetFaceList4()), (std::vector<int>{floor}));
        EXPECT_EQ(Items(p->GetFaceList6()), (std::vector<int>{top}));
        EXPECT_EQ(p->GetFaceList9().GetCount(), 4);
        EXPECT_NEAR(p->GetDepth(), 5.0, 1e-6);
        EXPECT_NEAR(p->GetAxis().z(), -1.0, 1e-9);
        ASSERT_NE(p->GetSheetBodyTag(), 0);
        EXPECT_EQ(QVBody(p->GetSheetBodyTag()).GetNumFaces(), 1);
        EXPECT_EQ(p->GetEdgeFaceMap().GetCount(), 4);
        std::vector<int> expectedDone = walls;
        expectedDone.push_back(floor);
        EXPECT_EQ(RebuildSorted(Items(done)), RebuildSorted(expectedDone));
        EXPECT_EQ(recognizer.m_reprocessedFaces.GetCount(), 0);
    }
}

// Floors that do not qualify change nothing: a curved face, and a floor closed by walls all round.
TEST_F(FloorRebuildTest, FacesThatAreNoOpenFloorAreLeftAlone) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part round = MakePart(Shape::Round, nurbs);
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int cases[] = {CurvedFaces(round)[0], PlanarFace(sharp, kUp, QVPosition(10, 10, 5))};
        for (int face : cases) {
            McBlindPocketRecognizer recognizer;
            AQVList<McPocketBottomFace*> records;
            AQVList<int> done;
            EXPECT_EQ(recognizer.RebuildPocketOnFloorFace(QVFace(face), records, AQVList<int>(), features, done), 0);
            EXPECT_EQ(features.GetCount(), 0);
            EXPECT_EQ(done.GetCount(), 0);
        }
    }
}

} // namespace
} // namespace blindtest

namespace blindtest {
namespace {

// The wall-axis check of the rebuilt pocket: plane walls and curved walls along the floor normal
// pass; a cylinder across the floor normal fails and takes the sheet with it.
TEST_F(FloorRebuildTest, WallAxisCheckDropsTheSheetOfCrossedCurvedWalls) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part open = MakePart(Shape::Open, nurbs);
        const Part round = MakePart(Shape::Round, nurbs);
        const Part turned = MakeTurnedFlat();
        std::vector<int> openWalls = PocketWalls(open);
        openWalls.erase(std::remove(openWalls.begin(), openWalls.end(), 0), openWalls.end());
        struct Case {
            const char* name;
            int floor;
            std::vector<int> walls;
            int fails;
        } cases[] = {
            {"plane walls", PlanarFace(open, kUp, QVPosition(10, 10, 5)), openWalls, 0},
            {"cylinder along the normal", PlanarFace(round, kUp, QVPosition(10, 10, 5)), CurvedFaces(round), 0},
            {"cylinder across the normal", PlanarFace(turned, kUp, QVPosition(15, 0, 8)), CurvedFaces(turned), 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.floor, 0);
            McBlindPocketRecognizer recognizer;
            McPocketRecord candidate;
            candidate.WallFaces = Ints(c.walls);
            candidate.FloorFaces.Add(c.floor);
            QVBody sheet = CreateFaceSheetBody(QVFace(c.floor));
            ASSERT_FALSE(sheet.IsNull());
            EXPECT_EQ(recognizer.FailsWallAxisCheck(QVFace(c.floor), sheet, candidate), c.fails);
            EXPECT_EQ(sheet.IsNull(), c.fails == 1);
            if (!sheet.IsNull())
                sheet.DeleteBody();
        }
    }
}

} // namespace
} // namespace blindtest

namespace blindtest {
namespace {

// A floor whose open edge is rounded meets a blend it cannot resolve as a wall: the scan stops and
// no kind-7 pocket is made, though the floor qualifies.
TEST_F(FloorRebuildTest, UnresolvedBlendAtTheFloorStopsTheRebuild) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakeOpenPocketRoundedLip(nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(floor, 0);
        McBlindPocketRecognizer recognizer;
        AQVList<McPocketBottomFace*> records;
        AQVList<int> done;
        EXPECT_EQ(recognizer.RebuildPocketOnFloorFace(QVFace(floor), records, AQVList<int>(), features, done), 1);
        EXPECT_EQ(features.GetCount(), 0);
        EXPECT_EQ(done.GetCount(), 0);
    }
}

} // namespace
} // namespace blindtest
