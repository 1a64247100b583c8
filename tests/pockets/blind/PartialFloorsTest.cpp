// Bottom faces of partly visible floors: the single-edge walk, the faces above failed edges and
// the pass that turns a floor face into a bottom face carrying a sheet piece.
#include <vector>

#include "BlindTestSupport.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {
namespace partial {

using PartialFloorsTest = BlindTest;

QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// Each outer edge of the sharp floor climbs a wall to the top and passes; a convex edge is not
// concave and passes as open; an edge of the undercut slot's floor climbs to the slot's roof,
// which faces the floor: it fails and records the roof.
TEST_F(PartialFloorsTest, SingleEdgeWalk) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part sharp = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(sharp, kUp, QVPosition(10, 10, 5));
        const int bottom = PlanarFace(sharp, QVVector(0, 0, -1), QVPosition(1, 1, 0));
        McBlindPocketRecognizer recognizer;
        McPocketWallScan scan;
        const QVTagList edges = OuterCoEdges(floor);
        ASSERT_EQ(edges.num_entry(), 4);
        for (int i = 0; i < edges.num_entry(); ++i)
            EXPECT_EQ(recognizer.AnalyseBottomEdge(QVCoEdge(edges[i]), 0, 0, scan), 1) << i;
        EXPECT_EQ(scan.passedEdgeCount, 4);
        EXPECT_EQ(scan.openEdgeCount, 0);
        McPocketWallScan open;
        EXPECT_EQ(recognizer.AnalyseBottomEdge(QVCoEdge(OuterCoEdges(bottom)[0]), 0, 0, open), 1);
        EXPECT_EQ(open.openEdgeCount, 1);
        EXPECT_EQ(open.passedEdgeCount, 0);

        const Part undercut = MakePart(Shape::Undercut, nurbs);
        const int slotFloor = PlanarFace(undercut, kUp, QVPosition(10, 10, 2));
        const int roof = PlanarFace(undercut, QVVector(0, 0, -1), QVPosition(4, 10, 5));
        const int top = PlanarFace(undercut, kUp, QVPosition(1, 1, 10));
        // The slot floor's edge under the wall x = 3.
        QVCoEdge west;
        for (int i = 0; i < OuterCoEdges(slotFloor).num_entry(); ++i) {
            const QVCoEdge c(OuterCoEdges(slotFloor)[i]);
            if (std::fabs(c.GetMidPos().x() - 3.0) < 1e-6)
                west = c;
        }
        ASSERT_FALSE(west.IsNull());
        McPocketWallScan failed;
        EXPECT_EQ(recognizer.AnalyseBottomEdge(west, 0, 0, failed), 0);
        EXPECT_EQ(failed.passedEdgeCount, 0);
        EXPECT_TRUE(failed.failedTopFaces.Find(roof));
        // Straight above the edge's middle among the given faces: the block's top, not the floor.
        AQVList<int> above;
        EXPECT_EQ(FindFloorAboveEdge(west, Ints({slotFloor, top}), above), 1);
        EXPECT_EQ(Items(above), (std::vector<int>{top}));
    }
}

// A floor face whose every outer edge passes becomes a bottom face whose record carries a sheet
// copy of the floor with its edges mapped to the walls; a floor that the teeth of the comb
// overhang gives no piece and stays a floor face; a face already a bottom face is passed over.
TEST_F(PartialFloorsTest, FloorFacesBecomeBottomFacesWithSheets) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part part = MakePart(Shape::Sharp, nurbs);
        const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
        McBlindPocketRecognizer recognizer;
        McBlindPocketRecognizer work;
        AQVList<int> done;
        recognizer.AnalysePartialBottomFaces(Ints({floor}), Ints({floor}), done, work);
        EXPECT_EQ(Items(done), (std::vector<int>{floor}));
        ASSERT_EQ(work.m_bottomFaces.GetCount(), 1);
        McPocketBottomFace* record = work.m_bottomFaces[0];
        EXPECT_EQ(record->Face.GetTag(), floor);
        ASSERT_FALSE(record->Body.IsNull());
        EXPECT_EQ(record->MapsSet, 1);
        EXPECT_EQ(record->Map1.GetCount(), 4);
        AQVList<int> walls;
        CollectAnalysisMapValues(*record, walls);
        EXPECT_EQ(walls.GetCount(), 4);
        // Already a bottom face: nothing more.
        AQVList<int> again;
        recognizer.AnalysePartialBottomFaces(Ints({floor}), Ints({floor}), again, work);
        EXPECT_EQ(again.GetCount(), 0);
        EXPECT_EQ(work.m_bottomFaces.GetCount(), 1);
        // No pocket took the sheet: it goes with its record.
        const int sheet = record->Body.GetTag();
        recognizer.DeleteBottomFaces(work.m_bottomFaces);
        EXPECT_FALSE(MDLIsEntity(sheet));
    }

    // The comb: with the switch on the pass runs and the overhung floor stays a floor face.
    const Part comb = MakeCombPocket(3);
    const int floor = PlanarFace(comb, kUp, QVPosition(20, 20, 5));
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        Reset();
        McPocketRecognitionSettings settings;
        settings.SetPartialVisibleFeatures(on);
        // The through-slot switch runs the overhang test, which makes the floor a floor face.
        settings.SetRecognizeThroughSlots(1);
        McBlindPocketRecognizer recognizer(settings);
        EXPECT_EQ(recognizer.IsPartialVisibilityOn(), on);
        McBlindPocketRecognizer work;
        AQVList<int> faces = Ints(comb.faces);
        AQVList<int> candidates;
        recognizer.FindCandidateBottomFaces(faces, candidates);
        recognizer.AnalyseBottomFaces(candidates, work);
        EXPECT_TRUE(work.m_floorFaces.Find(floor));
        EXPECT_TRUE(work.m_coreFloorFaces.Find(floor));
        for (int i = 0; i < work.m_bottomFaces.GetCount(); ++i)
            EXPECT_TRUE(work.m_bottomFaces[i]->Body.IsNull());
        recognizer.DeleteBottomFaces(work.m_bottomFaces);
    }
}

} // namespace partial
} // namespace blindtest

namespace blindtest {
namespace partial {

// A floor half covered by a slab standing out of its wall x = 5: with the switch on, the shadow of
// the slab's top is cut out of the floor's sheet and the open half [10, 15] x [5, 15] becomes a
// bottom face carrying that piece, its cut edge tied to the slab's front; the run then makes the
// pocket under the overhang from the piece. With the switch off the floor gets no piece.
TEST_F(PartialFloorsTest, FloorPartlyCoveredByAnOverhangGivesItsOpenPiece) {
    for (bool nurbs : {false, true}) {
        for (int on : {0, 1}) {
            SCOPED_TRACE(testing::Message() << (nurbs ? "B-surface copy" : "analytic") << ", switch " << on);
            Reset();
            const Part part = MakeOverhangPocket(nurbs);
            const int floor = PlanarFace(part, kUp, QVPosition(12, 12, 5));
            const int front = PlanarFace(part, QVVector(1, 0, 0), QVPosition(10, 10, 7.5));
            const int east = PlanarFace(part, QVVector(-1, 0, 0), QVPosition(15, 10, 7));
            ASSERT_TRUE(floor && front && east);
            McPocketRecognitionSettings settings;
            settings.SetPartialVisibleFeatures(on);
            McBlindPocketRecognizer recognizer(settings);
            McBlindPocketRecognizer work;
            AQVList<int> faces = Ints(part.faces);
            AQVList<int> candidates;
            recognizer.FindCandidateBottomFaces(faces, candidates);
            recognizer.AnalyseBottomFaces(candidates, work);
            McPocketBottomFace* piece = nullptr;
            for (int i = 0; i < work.m_bottomFaces.GetCount(); ++i)
                if (!work.m_bottomFaces[i]->Body.IsNull())
                    piece = work.m_bottomFaces[i];
            if (on == 0) {
                EXPECT_EQ(piece, nullptr);
            } else {
                ASSERT_NE(piece, nullptr);
                EXPECT_EQ(piece->Face.GetTag(), floor);
                const QVBox box = piece->Body.GetBox();
                EXPECT_NEAR(box.x_range().low(), 10.0, 1e-4);
                EXPECT_NEAR(box.x_range().high(), 15.0, 1e-4);
                EXPECT_NEAR(piece->Body.GetFirstFace().GetArea(0.1), 50.0, 0.5);
                AQVList<int> walls;
                CollectAnalysisMapValues(*piece, walls);
                EXPECT_TRUE(walls.Find(front));
                EXPECT_TRUE(walls.Find(east));
                EXPECT_FALSE(work.m_floorFaces.Find(floor));
            }
            recognizer.DeleteBottomFaces(work.m_bottomFaces);

            Reset();
            AQVList<QVMcPocketFeature*> features;
            McBlindPocketRecognizer run(settings);
            AQVList<int> all = Ints(part.faces);
            run.Recognize(&all, &features);
            int underOverhang = 0;
            for (int i = 0; i < features.GetCount(); ++i) {
                QVMcPocketFeature* pocket = features[i];
                if (pocket->GetSheetBodyTag() != 0 && pocket->GetFaceList4().Find(floor)) {
                    ++underOverhang;
                    EXPECT_TRUE(pocket->GetFaceList1().Find(front));
                    EXPECT_TRUE(pocket->GetFaceList1().Find(east));
                }
                delete pocket;
            }
            EXPECT_EQ(underOverhang, on);
        }
    }
}

} // namespace partial
} // namespace blindtest
