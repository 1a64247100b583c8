// The final profile step of the stepped pocket (a pocket in the floor of a pocket): the deeper
// pocket's sheet (level 0) is profiled, linked to the pocket around it and absorbed into its sheet
// (level 1), which is profiled in its turn; one QVMCPOCKET_FINAL_PROFILE_DONE per pocket, each
// also on the B-surface copy.
#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "ProfilerFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"

namespace profilertest {
namespace {

std::vector<void*> g_profiled; // the pockets of the final-profile events, in order
int g_refuseFinal = 0;         // answer 0 to the final-profile events

int Record(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    if (code != McPocketEventCode(QVMCPOCKET_FINAL_PROFILE_DONE))
        return 1;
    g_profiled.push_back(data);
    return g_refuseFinal ? 0 : 1;
}

std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
    return out;
}

// The stepped pocket as the sheet model leaves it: the deeper pocket's square at level 0, the ring
// around it at level 1, the rest the top sheet. The outer pocket stands on the top face (its
// support face) and the chain runs from the deeper pocket to it.
struct SteppedCluster {
    explicit SteppedCluster(bool nurbs, int splitSheets) : part(blindtest::MakePart(Shape::Stepped, nurbs)) {
        upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        outer = FloorPocket(upper, QVPosition(6, 6, 5));
        inner = FloorPocket(lower, QVPosition(10, 10, 2));
        cluster.GetPockets().Add(outer);
        cluster.GetPockets().Add(inner);
        auto* chain = new AQVList<QVMcPocketFeature*>;
        chain->Add(outer);
        cluster.GetAdjacency().SetAt(inner, chain);
        info.m_cluster = &cluster;
        info.m_sheetModel = new McPocketSheetModel;
        settings.SetSplitSheets(splitSheets);
    }
    ~SteppedCluster() {
        AQVList<QVMcPocketFeature*>* chain = nullptr;
        if (cluster.GetAdjacency().Lookup(inner, chain))
            delete chain;
        cluster.GetAdjacency().RemoveAll();
        cluster.GetPockets().RemoveAll();
        delete outer;
        delete inner;
    }
    // Local profiles, bottom sheet, cluster sheets and sheet model; then the outer pocket gets its
    // support face.
    void Prepare(McPocketProfiler& profiler, bool support = true) {
        profiler.SetBody(QVBody(part.body));
        for (QVMcPocketFeature* p : {outer, inner})
            profiler.MakeLocalProfile(p, part.body, info.m_sheetModel);
        profiler.MakeBottomSheetByPlane(&info);
        ASSERT_EQ(profiler.BuildClusterSheets(&info), 1);
        ASSERT_EQ(profiler.CompleteSheetModel(&info), 1);
        ASSERT_EQ(cluster.GetPockets()[0], inner);
        ASSERT_NE(inner->GetSheetFeature(), nullptr);
        ASSERT_EQ(inner->GetSheetFeature()->GetGroup(), 0);
        ASSERT_NE(outer->GetSheetFeature(), nullptr);
        ASSERT_EQ(outer->GetSheetFeature()->GetGroup(), 1);
        if (support)
            outer->GetFaceList6().Add(top);
    }
    Part part;
    int upper = 0, lower = 0, top = 0;
    QVMcPocketFeature* outer = nullptr;
    QVMcPocketFeature* inner = nullptr;
    QVMcPocketCluster cluster{QVVector(0, 0, -1)};
    McPocketClusterInfo info;
    McPocketRecognitionSettings settings;
};

class FinalProfileStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_profiled.clear();
        g_refuseFinal = 0;
        aqv_register_notifications(Record, nullptr);
    }
    void TearDown() override { aqv_register_notifications(nullptr, nullptr); }
};

// The deeper pocket is profiled first and reported; it then stands on the outer pocket's floor
// (its support faces), its walls reach that floor, and its sheet goes into the outer pocket's,
// whose pocket is marked as the merge target and reported in its turn.
TEST_F(FinalProfileStepTest, NestedPocketsAreProfiledLevelByLevel) {
    for (bool nurbs : {false, true}) {
        for (int split : {0, 1}) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy" : "analytic") + (split ? ", split sheets" : ""));
            g_profiled.clear();
            SteppedCluster s(nurbs, split);
            ASSERT_NE(s.part.body, 0);
            McPocketProfiler profiler{s.settings};
            s.Prepare(profiler);
            QVUtilSheetFeature* innerSheet = s.inner->GetSheetFeature();
            QVUtilSheetFeature* outerSheet = s.outer->GetSheetFeature();
            const std::vector<int> walls = Items(s.inner->GetFaceList1());
            ASSERT_EQ(walls.size(), 4u);
            const int innerProfile = s.inner->GetSheetBodyTag();
            const int outerProfile = s.outer->GetSheetBodyTag();

            profiler.FinishCluster(&s.info);
            ASSERT_EQ(g_profiled.size(), 2u);
            EXPECT_EQ(g_profiled[0], s.inner);
            EXPECT_EQ(g_profiled[1], s.outer);
            ASSERT_EQ(s.cluster.GetPockets().GetCount(), 2);

            // The link: the deeper pocket's support face is the outer floor, its walls reach it.
            EXPECT_EQ(Items(s.inner->GetFaceList6()), (std::vector<int>{s.upper}));
            EXPECT_EQ(Items(s.inner->GetFaceList1()), walls);
            EXPECT_EQ(s.inner->GetFaceList2().GetCount(), 0);
            // The absorption: the deeper sheet is processed and gone from the model's list, its
            // face belongs to the outer sheet now, whose pocket is the merge target.
            EXPECT_EQ(innerSheet->GetUsed(), 1);
            EXPECT_FALSE(s.info.m_sheetModel->m_sheets.Find(innerSheet));
            EXPECT_TRUE(outerSheet->GetFaces().Find(innerSheet->GetFaces()[0]));
            EXPECT_EQ(s.outer->GetMergeTargetMark(), 1);
            EXPECT_EQ(s.inner->GetMergeTargetMark(), 0);
            // The outer pocket meets only the top sheet: no next level, it keeps its walls.
            EXPECT_EQ(Items(s.outer->GetFaceList6()), (std::vector<int>{s.top}));

            // Each sheet is matched by its pocket's own profile (the square and the outline of the
            // ring), so neither is queued: the profiles stand, split sheets or not.
            EXPECT_EQ(s.inner->GetSheetBodyTag(), innerProfile);
            EXPECT_EQ(s.outer->GetSheetBodyTag(), outerProfile);
            EXPECT_FALSE(s.info.m_sheetModel->m_mergedSheets.Find(outerSheet));
        }
    }
}

// Each reason the step stops: the application refuses the report (nothing is linked or absorbed),
// the pockets are not chained (reported, not linked), and a topmost pocket without support faces
// (not even reported).
TEST_F(FinalProfileStepTest, RefusalMissingChainAndMissingSupportStopTheStep) {
    struct Case {
        const char* name;
        int refuse;
        bool chained;
        bool support;
        int reports;
        bool linked;
    };
    const Case cases[] = {
        {"report refused", 1, true, true, 2, false},
        {"pockets not chained", 0, false, true, 2, false},
        {"outer pocket without support faces", 0, true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_profiled.clear();
        g_refuseFinal = c.refuse;
        SteppedCluster s(false, 0);
        ASSERT_NE(s.part.body, 0);
        if (!c.chained) {
            AQVList<QVMcPocketFeature*>* chain = nullptr;
            if (s.cluster.GetAdjacency().Lookup(s.inner, chain))
                delete chain;
            s.cluster.GetAdjacency().RemoveAll();
        }
        McPocketProfiler profiler{s.settings};
        s.Prepare(profiler, c.support);
        QVUtilSheetFeature* innerSheet = s.inner->GetSheetFeature();
        EXPECT_EQ(profiler.ComputeFinalProfile(&s.cluster, innerSheet, &s.info), c.linked ? 1 : 0);
        EXPECT_EQ(profiler.ComputeFinalProfile(&s.cluster, s.outer->GetSheetFeature(), &s.info), 0);
        EXPECT_EQ(static_cast<int>(g_profiled.size()), c.reports);
        EXPECT_EQ(innerSheet->GetUsed(), c.linked ? 1 : 0);
        EXPECT_EQ(s.info.m_sheetModel->m_sheets.Find(innerSheet) != 0, !c.linked);
        EXPECT_EQ(s.inner->GetFaceList6().GetCount(), c.linked ? 1 : 0);
    }
}

// The boundary sheet of the outer pocket: the outline of the bottom sheet's pocket faces (the
// square the two pocket sheets fill) laid at its position, each edge tied to the wall behind it,
// the walls its ninth list and, being its own walls, its first. It is made instead of a final
// profile only for a kind-1 pocket on several floor faces of which one has a concave inner loop
// (here the floor round a boss), when its sheet has no next level.
TEST_F(FinalProfileStepTest, BoundarySheetForFloorsWithConcaveInnerLoops) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part boss = blindtest::MakePart(Shape::Boss, nurbs);
        ASSERT_NE(boss.body, 0);
        const int ring = blindtest::PlanarFace(boss, kUp, QVPosition(6, 6, 5));
        ASSERT_NE(ring, 0);
        struct Case {
            const char* name;
            int kind;
            bool ringFloor;
            bool lowerFloor;
            bool listedWalls;
            int handled;
        };
        const Case cases[] = {
            {"one floor face", 1, false, false, true, 0},
            {"floors with convex inner loops only", 1, false, true, true, 0},
            {"a floor round a boss", 1, true, false, true, 1},
            {"a floor round a boss, walls not listed", 1, true, false, false, 1},
            {"an island", 4, true, false, true, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SteppedCluster s(nurbs, 0);
            ASSERT_NE(s.part.body, 0);
            McPocketProfiler profiler{s.settings};
            s.Prepare(profiler);
            const std::vector<int> walls = Items(s.outer->GetFaceList1());
            const int profile = s.outer->GetSheetBodyTag();
            if (c.lowerFloor)
                s.outer->GetFaceList4().Add(s.lower);
            if (c.ringFloor)
                s.outer->GetFaceList4().Add(ring);
            s.outer->SetKind(c.kind);
            if (!c.listedWalls)
                s.outer->SetFaceList1(AQVList<int>());
            EXPECT_EQ(profiler.HandleConcaveInnerLoops(&s.info, s.outer), c.handled);
            EXPECT_EQ(s.outer->GetSheetBodyTag() != profile, c.handled == 1);
            // The inner pocket's sheet has a next level: never handled.
            s.inner->GetFaceList4().Add(ring);
            EXPECT_EQ(profiler.HandleConcaveInnerLoops(&s.info, s.inner), 0);
            if (c.handled == 0)
                continue;
            const QVBody sheet(s.outer->GetSheetBodyTag());
            EXPECT_TRUE(sheet.GetBox().AreBoxSame(QVBox(QVPosition(5, 5, 5), QVPosition(15, 15, 5)), 1e-5));
            EXPECT_EQ(s.outer->GetFaceList9().GetCount(), 4);
            // Walls facing the pocket are its first list whether it listed them or not; no wall
            // faces away, so there are no side faces and no corner edges between them.
            EXPECT_EQ(Items(s.outer->GetFaceList1()).size(), 4u);
            EXPECT_EQ(s.outer->GetFaceList3().GetCount(), 0);
            EXPECT_EQ(s.outer->GetEdgeList8().GetCount(), 0);
            for (int w : walls) {
                EXPECT_TRUE(s.outer->GetFaceList9().Find(w));
                EXPECT_TRUE(s.outer->GetFaceList1().Find(w));
            }
            // Every sheet edge is tied to the wall straight above or below it.
            EXPECT_EQ(s.outer->GetEdgeFaceMap().GetCount(), 4);
            AQVOrderedMap<int, int>::POSITION pos = s.outer->GetEdgeFaceMap().GetStartPosition();
            while (pos) {
                int edge = 0, face = 0;
                s.outer->GetEdgeFaceMap().GetNextAssoc(pos, edge, face);
                EXPECT_NE(std::find(walls.begin(), walls.end(), face), walls.end());
                int index = 0;
                QVTagList sheetEdges;
                sheet.GetAllEdges(sheetEdges);
                EXPECT_EQ(FindTagInList(sheetEdges, edge, &index), 1);
            }
        }
    }
}

// The link splits the deeper pocket's walls by the floor of the pocket above: those that reach it
// stay walls, the others become side faces only where they rise on as walls of the pocket above.
// Here the deeper pocket also lists a wall of the outer pocket, which passes that floor on its way
// to the top face. A wall that ends at a face of no pocket above (the top face, when the outer
// pocket stands on it or does not list the wall) stays the deeper pocket's own wall. The floor
// above becomes the deeper pocket's support face all the same.
TEST_F(FinalProfileStepTest, WallsBecomeSideFacesOnlyWhereTheyRiseAsWallsOfThePocketAbove) {
    struct Case {
        const char* name;
        bool outerWalls; // the outer pocket keeps its walls (the rising one among them)
        bool risingSide; // the outer pocket lists the rising wall as a side face
        bool onTop;      // the outer pocket's floor is the top face instead of its ring
        bool something;  // the outer pocket has something to profile
        bool split;      // the rising wall becomes a side face
    };
    const Case cases[] = {
        {"walls of the pocket above", true, false, false, true, true},
        {"side face of the pocket above", false, true, false, true, true},
        {"wall-less pocket above", false, false, false, true, false},
        {"walled pocket on the top face", true, false, true, true, false},
        {"bare floor above", false, false, true, false, false},
    };
    for (bool nurbs : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ", analytic"));
            SteppedCluster s(nurbs, 0);
            ASSERT_NE(s.part.body, 0);
            McPocketProfiler profiler{s.settings};
            s.Prepare(profiler, false);
            const std::vector<int> walls = Items(s.inner->GetFaceList1());
            ASSERT_EQ(walls.size(), 4u);
            const std::vector<int> outerWalls = OuterNeighbours(s.upper);
            ASSERT_FALSE(outerWalls.empty());
            const int rising = outerWalls.front();
            ASSERT_TRUE(s.outer->GetFaceList1().Find(rising));
            s.inner->GetFaceList1().Add(rising);
            if (!c.outerWalls)
                s.outer->GetFaceList1().RemoveAll();
            if (c.risingSide)
                s.outer->GetFaceList2().Add(rising);
            const int floor = c.onTop ? s.top : s.upper;
            if (c.onTop) {
                s.outer->GetFaceList4().RemoveAll();
                s.outer->GetFaceList4().Add(s.top);
            }
            EXPECT_EQ(McPocketProfiler::HasSomethingToProfile(s.outer), c.something ? 1 : 0);

            EXPECT_EQ(profiler.ComputeFinalProfile(&s.cluster, s.inner->GetSheetFeature(), &s.info), 1);
            EXPECT_EQ(Items(s.inner->GetFaceList6()), (std::vector<int>{floor}));
            std::vector<int> kept = walls;
            std::vector<int> sides;
            if (c.split)
                sides.push_back(rising);
            else
                kept.push_back(rising);
            EXPECT_EQ(Items(s.inner->GetFaceList1()), kept);
            EXPECT_EQ(Items(s.inner->GetFaceList2()), sides);
        }
    }
}

} // namespace
} // namespace profilertest
