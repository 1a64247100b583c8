// Bottom faces split by obstruction, and the orders of machining-axis groups and bottom faces.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <climits>
#include <memory>

#include "BlindTestSupport.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "pockets/model/McPocketRecognitionSettings.h"

namespace blindtest {
namespace {

using ObstructionOrderTest = BlindTest;

// The sharp pocket with a bar [0, 20] x [6, 14] x [8, 9] across it, 3 above the floor.
Part BridgedPocket(bool nurbs) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(20, 20, 10)).Shape();
    const TopoDS_Shape tool = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), gp_Pnt(15, 15, 12)).Shape();
    const TopoDS_Shape bar = BRepPrimAPI_MakeBox(gp_Pnt(0, 6, 8), gp_Pnt(20, 14, 9)).Shape();
    const TopoDS_Shape shape = BRepAlgoAPI_Fuse(BRepAlgoAPI_Cut(block, tool).Shape(), bar).Shape();
    Part part;
    part.body = pockettest::ToBody(shape, nurbs);
    part.faces = miltest::FacesOf(part.body);
    return part;
}

McPocketBottomFace* Record(int face, int blendedBoundary = 0) {
    auto* record = new McPocketBottomFace(face, 4, 0, 0, 0, blendedBoundary, 0, AQVList<int>(), 1, 0, 1);
    return record;
}

TEST_F(ObstructionOrderTest, AxisGroupOrderTable) {
    struct Case {
        int count[2];
        int walls[2];
        int rejected[2];
        int answer;
    };
    const Case cases[] = {
        {{3, 2}, {0, 9}, {0, 9}, 1},  // more faces first
        {{2, 3}, {9, 0}, {9, 0}, -1},
        {{2, 2}, {5, 4}, {0, 9}, 1},  // then more wall edges
        {{2, 2}, {4, 5}, {9, 0}, -1},
        {{2, 2}, {4, 4}, {3, 2}, 1},  // then more rejected edges
        {{2, 2}, {4, 4}, {2, 3}, -1},
        {{2, 2}, {4, 4}, {2, 2}, -1}, // a full tie: b first
        {{INT_MIN, 1}, {9, 0}, {9, 0}, -1},
    };
    for (const Case& c : cases) {
        McPocketAxisInfo a(QVUnitVector(0, 0, 1), c.count[0], c.walls[0], c.rejected[0], 1);
        McPocketAxisInfo b(QVUnitVector(0, 0, 1), c.count[1], c.walls[1], c.rejected[1], 1);
        EXPECT_EQ(CompareAxisInfos(&a, &b), c.answer) << c.count[0] << " " << c.walls[0] << " " << c.rejected[0];
    }
    McPocketAxisInfo a(QVUnitVector(0, 0, 1), 1, 1, 1, 1);
    EXPECT_EQ(CompareAxisInfos(&a, nullptr), 0);
    EXPECT_EQ(CompareAxisInfos(nullptr, &a), 0);

    // Sorted, the groups stand by count, walls and rejected edges, and are ranked in that order
    // (the excluded group last, with the largest rank).
    std::vector<std::unique_ptr<McPocketAxisInfo>> owned;
    const int values[][3] = {{1, 9, 9}, {INT_MIN, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 2, 5}};
    AQVList<McPocketAxisInfo*> groups;
    for (const auto& v : values) {
        owned.push_back(std::make_unique<McPocketAxisInfo>(QVUnitVector(0, 0, 1), v[0], v[1], v[2], 1));
        groups.Add(owned.back().get());
    }
    McBlindPocketRecognizer recognizer;
    recognizer.RankAxisGroups(groups);
    const McPocketAxisInfo* expected[] = {owned[4].get(), owned[3].get(), owned[2].get(), owned[0].get(),
                                          owned[1].get()};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(groups[i], expected[i]) << i;
        EXPECT_EQ(groups[i]->Value1, i < 4 ? i + 1 : INT_MAX);
    }
}

TEST_F(ObstructionOrderTest, ObstructionSplitsBottomFaces) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        Reset();
        const Part bridged = BridgedPocket(nurbs);
        const Part open = MakePart(Shape::Sharp, nurbs);
        const int covered = PlanarFace(bridged, kUp, QVPosition(10, 10, 5));
        const int free = PlanarFace(open, kUp, QVPosition(10, 10, 5));
        ASSERT_NE(covered, 0);
        ASSERT_NE(free, 0);
        AQVList<McPocketBottomFace*> records;
        records.Add(Record(free));
        records.Add(Record(covered));

        // With the switch off nothing is tested.
        McBlindPocketRecognizer off;
        off.ClassifyBottomFacesByObstruction(records);
        EXPECT_EQ(off.m_coveredBottomFaces.GetCount() + off.m_openBottomFaces.GetCount(), 0);
        EXPECT_EQ(g_bottomFaceRayHits.GetCount(), 0);
        EXPECT_EQ(g_bottomFaceObstructionSwitch, 0);

        McBlindPocketRecognizer on;
        on.GetSettings()->SetObstructedFeatures(1);
        on.ClassifyBottomFacesByObstruction(records);
        EXPECT_EQ(Items(on.m_coveredBottomFaces), std::vector<int>{covered});
        EXPECT_EQ(Items(on.m_openBottomFaces), std::vector<int>{free});
        EXPECT_EQ(Items(g_obstructedBottomFaces), std::vector<int>{covered});
        EXPECT_EQ(Items(g_freeBottomFaces), std::vector<int>{free});
        EXPECT_EQ(g_bottomFaceObstructionSwitch, 1);
        int blocked = -1;
        ASSERT_TRUE(g_bottomFaceBlocked.Lookup(covered, blocked));
        EXPECT_EQ(blocked, 1) << "the bar lies 3 above a floor of diagonal 14";
        ASSERT_TRUE(g_bottomFaceBlocked.Lookup(free, blocked));
        EXPECT_EQ(blocked, 0);

        // Faces in the ray cache are not tested again and go to neither list.
        McBlindPocketRecognizer again;
        again.GetSettings()->SetObstructedFeatures(1);
        again.ClassifyBottomFacesByObstruction(records);
        EXPECT_EQ(again.m_coveredBottomFaces.GetCount() + again.m_openBottomFaces.GetCount(), 0);

        // The less obstructed face is grown first, whatever its other values.
        records[1]->Value1 = 9;
        records.Sort(CompareBottomFacesForPhaseOne);
        EXPECT_EQ(records[0]->Face.GetTag(), free);
        records.Sort(CompareBottomFacesForPhaseOne);
        EXPECT_EQ(records[0]->Face.GetTag(), free);

        // A blended boundary answers 0 without a ray.
        Reset();
        McPocketBottomFace* blended = Record(covered, 1);
        EXPECT_EQ(CastBottomFaceRay(on, *blended), 0);
        EXPECT_EQ(g_bottomFaceRayHits.GetCount(), 0);
        delete blended;
        on.DeleteBottomFaces(records);
    }
}

// The bottom-face pass splits its faces by obstruction before it sorts them when the switch is on:
// the open floor is then grown before the floor under the bar; with the switch off nothing is
// tested and the lists stay empty.
TEST_F(ObstructionOrderTest, BottomFacePassSplitsItsFacesFirst) {
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        Reset();
        const Part bridged = BridgedPocket(false);
        const Part open = MakePart(Shape::Sharp, false);
        const int covered = PlanarFace(bridged, kUp, QVPosition(10, 10, 5));
        const int free = PlanarFace(open, kUp, QVPosition(10, 10, 5));
        AQVList<McPocketBottomFace*> records;
        records.Add(Record(covered));
        records.Add(Record(free));
        records[1]->Value1 = 9; // without the split the covered floor would come first
        McBlindPocketRecognizer recognizer;
        recognizer.GetSettings()->SetObstructedFeatures(on);
        AQVList<QVMcPocketFeature*> features;
        AQVList<int> isolated;
        recognizer.RunBottomFacePass(records, features, isolated, 0);
        if (on) {
            EXPECT_EQ(Items(recognizer.m_coveredBottomFaces), std::vector<int>{covered});
            EXPECT_EQ(Items(recognizer.m_openBottomFaces), std::vector<int>{free});
            EXPECT_EQ(records[0]->Face.GetTag(), free);
        } else {
            EXPECT_EQ(recognizer.m_coveredBottomFaces.GetCount() + recognizer.m_openBottomFaces.GetCount(), 0);
            EXPECT_EQ(g_bottomFaceRayHits.GetCount(), 0);
        }
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        recognizer.DeleteBottomFaces(records);
    }
}

// The published lists outlive the ray caches that the end of a run empties, so that the mapping
// of the run's pockets reads them; the next run starts without them.
TEST_F(ObstructionOrderTest, PublishedListsLastUntilTheNextRun) {
    const Part bridged = BridgedPocket(false);
    const int covered = PlanarFace(bridged, kUp, QVPosition(10, 10, 5));
    ASSERT_NE(covered, 0);
    AQVList<McPocketBottomFace*> records;
    records.Add(Record(covered));
    McBlindPocketRecognizer on;
    on.GetSettings()->SetObstructedFeatures(1);
    on.ClassifyBottomFacesByObstruction(records);
    on.DeleteBottomFaces(records);
    ClearBottomFaceMaps();
    EXPECT_EQ(g_bottomFaceRayHits.GetCount(), 0);
    EXPECT_EQ(g_bottomFaceObstructionSwitch, 1);
    EXPECT_EQ(Items(g_obstructedBottomFaces), std::vector<int>{covered});

    McBlindPocketRecognizer next;
    AQVList<int> faces = Ints(bridged.faces);
    AQVList<QVMcPocketFeature*> features;
    EXPECT_EQ(next.Recognize(&faces, &features), 1);
    EXPECT_EQ(g_bottomFaceObstructionSwitch, 0);
    EXPECT_EQ(g_obstructedBottomFaces.GetCount(), 0);
    for (int i = 0; i < features.GetCount(); ++i)
        delete features[i];
}

} // namespace
} // namespace blindtest
