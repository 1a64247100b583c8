// The profiler run over clusters: its events per cluster, the application's refusals, the
// clusters it passes over, a cluster whose steps throw, the clean-up of the clusters after the walk
// (also behind the blind recognizer in a pipeline run), and the single-cluster entry.
#include <cstdarg>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLReport.h"
#include "ProfilerFixtures.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketModuleLists.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

struct Event {
    int code;
    void* data;
    int value; // the int behind the data of the two cluster events
};

std::vector<Event> g_events;
int g_refuse = -1;     // the code answered 0, once
int g_refuseAfter = 0; // answer 0 at the n-th such event (0: the first)

int g_throwOn = -1;    // a code whose notification throws
int g_throwAfter = 0;  // throw at the n-th such notification (0: the first)
std::function<void()> g_onSheetModel; // run when a sheet model is reported

int RecordRunEvent(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    const bool counted = code == McPocketEventCode(QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS) ||
                         code == McPocketEventCode(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED);
    g_events.push_back({code, data, counted && data ? *static_cast<int*>(data) : 0});
    if (code == McPocketEventCode(QVMCPOCKET_SHEET_MODEL_DONE) && g_onSheetModel)
        g_onSheetModel();
    if (code == g_throwOn) {
        if (g_throwAfter == 0)
            throw std::runtime_error("the application failed");
        --g_throwAfter;
    }
    if (code == g_refuse) {
        if (g_refuseAfter == 0) {
            g_refuse = -1;
            return 0;
        }
        --g_refuseAfter;
    }
    return 1;
}

QVMcPocketFeature* g_throwAt = nullptr;

void ThrowAt(QVMcPocketFeature* pocket) {
    if (pocket == g_throwAt)
        throw std::runtime_error("a cluster step failed");
}

class ProfilerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_refuse = -1;
        g_refuseAfter = 0;
        g_throwAt = nullptr;
        g_throwOn = -1;
        g_throwAfter = 0;
        g_onSheetModel = nullptr;
        aqv_register_notifications(RecordRunEvent, nullptr);
        McPocketProfiler::SetLocalProfileHook(ThrowAt);
    }
    void TearDown() override {
        McPocketProfiler::SetLocalProfileHook(nullptr);
        aqv_register_notifications(nullptr, nullptr);
        for (int i = 0; i < clusters.GetCount(); ++i) {
            QVMcPocketCluster* cluster = clusters[i];
            if (!cluster)
                continue;
            for (int k = 0; k < cluster->GetPockets().GetCount(); ++k)
                delete cluster->GetPockets()[k];
            cluster->GetPockets().RemoveAll();
            delete cluster;
        }
        clusters.RemoveAll();
    }
    QVMcPocketCluster* AddCluster(std::initializer_list<QVMcPocketFeature*> pockets) {
        auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
        for (QVMcPocketFeature* p : pockets)
            cluster->GetPockets().Add(p);
        clusters.Add(cluster);
        return cluster;
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Event& e : g_events)
            codes.push_back(e.code);
        return codes;
    }
    AQVList<QVMcPocketCluster*> clusters;
};

int Code(McPocketEvent event) { return McPocketEventCode(event); }

// A floor pocket marked open: the clean-up after the walk keeps open pockets, and nothing else in
// the profiler reads the mark, so the pockets a test looks at after a run are still there.
QVMcPocketFeature* KeptPocket(int floor, const QVPosition& onFloor) {
    QVMcPocketFeature* pocket = FloorPocket(floor, onFloor);
    pocket->SetIsOpen(1);
    return pocket;
}

// One count event, one event per cluster with its index, and one event per profiled pocket. A
// cluster headed by a wall-chain or curved-face pocket, an empty cluster and a null entry are
// counted and passed over.
TEST_F(ProfilerRunTest, EventsPerClusterAndClustersPassedOver) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        g_events.clear();
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        const QVPosition onFloor(10, 10, 5);
        const int floor = blindtest::PlanarFace(part, kUp, onFloor);
        QVMcPocketFeature* profiled = KeptPocket(floor, onFloor);
        QVMcPocketFeature* wallChain = KeptPocket(floor, onFloor);
        wallChain->SetKind(7);
        QVMcPocketFeature* curved = KeptPocket(floor, onFloor);
        curved->SetKind(8);
        AddCluster({profiled});
        AddCluster({wallChain});
        AddCluster({});
        clusters.Add(nullptr);
        AddCluster({curved});

        McPocketProfiler profiler{McPocketRecognitionSettings()};
        int body = part.body;
        EXPECT_EQ(profiler.Run(&body, clusters), 1);
        const std::vector<int> expected = {
            Code(QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS), Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED),
            Code(QVMCPOCKET_LOCAL_PROFILE_DONE),           Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED),
            Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED),   Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED),
            Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED),
        };
        ASSERT_EQ(Codes(), expected);
        EXPECT_EQ(g_events[0].value, 5);
        std::vector<int> indices;
        for (const Event& e : g_events)
            if (e.code == Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED))
                indices.push_back(e.value);
        EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(g_events[2].data, profiled);
        EXPECT_NE(profiled->GetSheetBodyTag(), 0);
        EXPECT_EQ(wallChain->GetSheetBodyTag(), 0);
        EXPECT_EQ(curved->GetSheetBodyTag(), 0);
    }
}

// A cluster headed by a pocket whose number is marked 1 in the skip marks is counted and passed
// over; a mark of 0 does not stop it.
TEST_F(ProfilerRunTest, PocketsMarkedToBeSkippedHeadNoProfiledCluster) {
    const Part part = blindtest::MakePart(Shape::Sharp, false);
    ASSERT_NE(part.body, 0);
    const QVPosition onFloor(10, 10, 5);
    const int floor = blindtest::PlanarFace(part, kUp, onFloor);
    QVMcPocketFeature* marked = KeptPocket(floor, onFloor);
    marked->SetId(7);
    QVMcPocketFeature* cleared = KeptPocket(floor, onFloor);
    cleared->SetId(8);
    AddCluster({marked});
    AddCluster({cleared});
    PocketSkipMarks().SetAt(7, 1);
    PocketSkipMarks().SetAt(8, 0);
    McPocketProfiler profiler{McPocketRecognitionSettings()};
    int body = part.body;
    EXPECT_EQ(profiler.Run(&body, clusters), 1);
    PocketSkipMarks().RemoveAll();
    const std::vector<int> expected = {
        Code(QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS), Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED),
        Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED), Code(QVMCPOCKET_LOCAL_PROFILE_DONE)};
    EXPECT_EQ(Codes(), expected);
    EXPECT_EQ(marked->GetSheetBodyTag(), 0);
    EXPECT_NE(cleared->GetSheetBodyTag(), 0);
}

// After the walk the clusters drop the pockets that fail the keep rules: one without support faces
// goes (and no island names it as its parent any more), one with support, an open one and an island
// stay; a cluster headed by a wall-chain pocket is left as it is. A refusal at a cluster event still
// leaves the clean-up to run. Corner-through pockets are never profiled, so the clean-up alone acts.
TEST_F(ProfilerRunTest, ClustersDropPocketsThatFailTheKeepRules) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "walk refused" : "whole walk");
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Sharp, false);
        ASSERT_NE(part.body, 0);
        const QVPosition onFloor(10, 10, 5);
        const int floor = blindtest::PlanarFace(part, kUp, onFloor);
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10));
        ASSERT_GT(top, 0);
        auto corner = [&] {
            QVMcPocketFeature* p = FloorPocket(floor, onFloor);
            p->SetKind(5);
            return p;
        };
        QVMcPocketFeature* supported = corner();
        supported->GetFaceList6().Add(top);
        QVMcPocketFeature* bare = corner();
        QVMcPocketFeature* open = corner();
        open->SetIsOpen(1);
        QVMcPocketFeature* island = corner();
        island->SetKind(4);
        island->GetFaceList6().Add(floor);
        island->GetParentPockets().Add(bare);
        bare->GetChildPockets().Add(island);
        QVMcPocketCluster* first = AddCluster({supported, bare, open, island});
        QVMcPocketFeature* wallChain = corner();
        wallChain->SetKind(7);
        QVMcPocketFeature* follower = corner();
        QVMcPocketCluster* second = AddCluster({wallChain, follower});
        if (refuse)
            g_refuse = Code(QVMCPOCKET_PROFILER_CLUSTER_PROCESSED);
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        int body = part.body;
        EXPECT_EQ(profiler.Run(&body, clusters), 1);
        ASSERT_EQ(first->GetPockets().GetCount(), 3);
        EXPECT_EQ(first->GetPockets()[0], supported);
        EXPECT_EQ(first->GetPockets()[1], open);
        EXPECT_EQ(first->GetPockets()[2], island);
        EXPECT_EQ(island->GetParentPockets().GetCount(), 0);
        ASSERT_EQ(second->GetPockets().GetCount(), 2);
        EXPECT_EQ(second->GetPockets()[1], follower);
    }
}

// A refusal at the count ends the run with 0 before any cluster; at a cluster event the walk ends;
// at a pocket event the rest of that cluster is abandoned and the next cluster goes on.
TEST_F(ProfilerRunTest, RefusalsStopTheRunTheWalkOrTheCluster) {
    const Part part = blindtest::MakePart(Shape::Stepped, false);
    ASSERT_NE(part.body, 0);
    const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
    const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
    struct Case {
        const char* name;
        McPocketEvent refused;
        int after;
        int result;
        std::vector<bool> profiled; // the pockets a, b (first cluster) and c (second)
    };
    const Case cases[] = {
        {"count refused", QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS, 0, 0, {false, false, false}},
        {"second cluster refused", QVMCPOCKET_PROFILER_CLUSTER_PROCESSED, 1, 1, {true, true, false}},
        {"first pocket refused", QVMCPOCKET_LOCAL_PROFILE_DONE, 0, 1, {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QVMcPocketFeature* a = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* b = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketFeature* d = KeptPocket(lower, QVPosition(10, 10, 2));
        AddCluster({a, b});
        AddCluster({d});
        g_refuse = Code(c.refused);
        g_refuseAfter = c.after;
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        int body = part.body;
        EXPECT_EQ(profiler.Run(&body, clusters), c.result);
        EXPECT_EQ(a->GetSheetBodyTag() != 0, c.profiled[0]);
        EXPECT_EQ(b->GetSheetBodyTag() != 0, c.profiled[1]);
        EXPECT_EQ(d->GetSheetBodyTag() != 0, c.profiled[2]);
    }
    // A zero body tag: 0 without events.
    TearDown();
    SetUp();
    McPocketProfiler profiler{McPocketRecognitionSettings()};
    int zero = 0;
    EXPECT_EQ(profiler.Run(&zero, clusters), 0);
    EXPECT_EQ(profiler.Run(nullptr, clusters), 0);
    EXPECT_TRUE(g_events.empty());
}

// A cluster whose steps throw is put back as it was: the sheets made in it are gone, the sheet a
// pocket held before is back, kinds and edge ties are restored; the failure is reported with the
// cluster and the run goes on with the next cluster.
TEST_F(ProfilerRunTest, ExceptionInOneClusterRollsItBackAndTheRunGoesOn) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        QVMcPocketFeature* a = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* b = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketFeature* c = KeptPocket(lower, QVPosition(10, 10, 2));
        // b holds a sheet from before the run, with its ties.
        const int before = CreateFaceSheetBody(QVFace(lower)).GetTag();
        ASSERT_NE(before, 0);
        b->SetSheetBodyTag(before);
        AQVOrderedMap<int, int> ties;
        ties.SetAt(1, 2);
        b->SetEdgeFaceMap(ties);
        QVMcPocketCluster* failing = AddCluster({a, b});
        AddCluster({c});
        g_throwAt = b;

        McPocketProfiler profiler{McPocketRecognitionSettings()};
        int body = part.body;
        EXPECT_EQ(profiler.Run(&body, clusters), 1);
        EXPECT_EQ(profiler.GetFailedClusterCount(), 1);

        EXPECT_EQ(a->GetSheetBodyTag(), 0);
        EXPECT_EQ(a->GetEdgeFaceMap().GetCount(), 0);
        EXPECT_EQ(b->GetSheetBodyTag(), before);
        EXPECT_TRUE(MDLIsEntity(before));
        EXPECT_EQ(b->GetEdgeFaceMap().GetCount(), 1);
        EXPECT_EQ(b->GetKind(), 1);
        EXPECT_NE(c->GetSheetBodyTag(), 0);
        EXPECT_TRUE(MDLIsEntity(c->GetSheetBodyTag()));
        EXPECT_TRUE(MDLIsEntity(part.body));

        int reports = 0;
        for (const Event& e : g_events)
            if (e.code == McPocketErrorCode(MCPOCKET_ERROR_exception)) {
                ++reports;
                EXPECT_EQ(e.data, failing);
            }
        EXPECT_EQ(reports, 1);
    }
}

// A failure after the sheet model was made puts the cluster back as well: the pockets lose the
// sheets and profiles made in it and the cluster gets its own pocket order back.
TEST_F(ProfilerRunTest, FailureAfterTheSheetModelRollsTheWholeClusterBack) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        QVMcPocketFeature* level0 = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* level1 = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketCluster* cluster = AddCluster({level0, level1});
        g_throwOn = Code(QVMCPOCKET_SHEET_MODEL_DONE);
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        int body = part.body;
        EXPECT_EQ(profiler.Run(&body, clusters), 1);
        EXPECT_EQ(profiler.GetFailedClusterCount(), 1);
        ASSERT_EQ(cluster->GetPockets().GetCount(), 2);
        EXPECT_EQ(cluster->GetPockets()[0], level0);
        EXPECT_EQ(cluster->GetPockets()[1], level1);
        for (QVMcPocketFeature* p : {level0, level1}) {
            EXPECT_EQ(p->GetSheetBodyTag(), 0);
            EXPECT_EQ(p->GetSheetFeature(), nullptr);
            EXPECT_EQ(p->GetEdgeFaceMap().GetCount(), 0);
        }
        // Without the failure the same cluster gets its sheet model and is ordered by depth.
        g_throwOn = -1;
        McPocketProfiler again{McPocketRecognitionSettings()};
        EXPECT_EQ(again.Run(&body, clusters), 1);
        EXPECT_EQ(again.GetFailedClusterCount(), 0);
        EXPECT_EQ(cluster->GetPockets()[0], level1);
        ASSERT_NE(level1->GetSheetFeature(), nullptr);
        EXPECT_EQ(level1->GetSheetFeature()->GetGroup(), 0);
    }
}

// A failure in the final profiles, after the deeper pocket was linked to the pocket around it,
// puts back the walls and side faces that the link split. Once the sheet model stands, the outer
// pocket gets its support face and the deeper pocket also lists a wall of the outer pocket, which
// rises past the floor above and so becomes a side face at the link; the second final-profile
// report then fails.
TEST_F(ProfilerRunTest, FailureAfterTheWallSplitPutsTheWallsBack) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        const int top = blindtest::PlanarFace(part, kUp, QVPosition(2, 2, 10));
        QVMcPocketFeature* outer = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* inner = KeptPocket(lower, QVPosition(10, 10, 2));
        const int rising = outer->GetFaceList1()[0];
        const AQVList<int> walls = inner->GetFaceList1();
        QVMcPocketCluster* cluster = AddCluster({outer, inner});
        auto* chain = new AQVList<QVMcPocketFeature*>;
        chain->Add(outer);
        cluster->GetAdjacency().SetAt(inner, chain);
        g_onSheetModel = [&] {
            outer->GetFaceList6().Add(top);
            inner->GetFaceList1().Add(rising);
        };
        for (int fail : {1, 0}) {
            SCOPED_TRACE(fail ? "failing" : "passing");
            inner->GetFaceList1() = walls;
            inner->GetFaceList2().RemoveAll();
            outer->GetFaceList6().RemoveAll();
            g_throwOn = fail ? Code(QVMCPOCKET_FINAL_PROFILE_DONE) : -1;
            g_throwAfter = 1;
            McPocketProfiler profiler{McPocketRecognitionSettings()};
            int body = part.body;
            EXPECT_EQ(profiler.Run(&body, clusters), 1);
            EXPECT_EQ(profiler.GetFailedClusterCount(), fail);
            if (fail) {
                // As the cluster's steps found them.
                EXPECT_EQ(inner->GetFaceList1().GetCount(), walls.GetCount());
                EXPECT_FALSE(inner->GetFaceList1().Find(rising));
                EXPECT_EQ(inner->GetFaceList2().GetCount(), 0);
            } else {
                EXPECT_EQ(inner->GetFaceList1().GetCount(), walls.GetCount());
                EXPECT_FALSE(inner->GetFaceList1().Find(rising));
                ASSERT_EQ(inner->GetFaceList2().GetCount(), 1);
                EXPECT_EQ(inner->GetFaceList2()[0], rising);
            }
        }
        g_onSheetModel = nullptr;
        cluster->GetAdjacency().RemoveAll();
        delete chain;
    }
}

// The single-cluster entry: a one-pocket cluster gets its local profile and nothing else; a
// refusal after the first pocket of three leaves the others unprofiled; two pockets in the floor
// of one another get their profiles registered side by side and a bottom sheet.
TEST_F(ProfilerRunTest, SingleClusterEntry) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        int body = part.body;

        QVMcPocketFeature* alone = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketCluster* single = AddCluster({alone});
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        McPocketClusterInfo* info = nullptr;
        EXPECT_EQ(profiler.ProfileSingleCluster(&body, single, &info), 1);
        ASSERT_NE(info, nullptr);
        EXPECT_NE(alone->GetSheetBodyTag(), 0);
        EXPECT_TRUE(info->m_sheetModel->GetBody().IsNull());
        EXPECT_EQ(Codes(), (std::vector<int>{Code(QVMCPOCKET_LOCAL_PROFILE_DONE)}));
        delete info;

        QVMcPocketFeature* p1 = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* p2 = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketFeature* p3 = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketCluster* three = AddCluster({p1, p2, p3});
        g_events.clear();
        g_refuse = Code(QVMCPOCKET_LOCAL_PROFILE_DONE);
        info = nullptr;
        EXPECT_EQ(profiler.ProfileSingleCluster(&body, three, &info), 0);
        ASSERT_NE(info, nullptr);
        EXPECT_NE(p1->GetSheetBodyTag(), 0);
        EXPECT_EQ(p2->GetSheetBodyTag(), 0);
        EXPECT_EQ(p3->GetSheetBodyTag(), 0);
        delete info;

        QVMcPocketFeature* level0 = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* level1 = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketCluster* stepped = AddCluster({level0, level1});
        info = nullptr;
        profiler.ProfileSingleCluster(&body, stepped, &info);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(level0->GetSheetBodyTag(), 0);
        ASSERT_NE(level1->GetSheetBodyTag(), 0);
        EXPECT_EQ(info->m_sheetModel->m_faceMaps[McProfileEdgeMap].GetCount(),
                  level0->GetEdgeFaceMap().GetCount() + level1->GetEdgeFaceMap().GetCount());
        EXPECT_EQ(level1->GetEdgeFaceMap().GetCount(), 4);
        ASSERT_FALSE(info->m_sheetModel->GetBody().IsNull());
        EXPECT_NEAR(info->m_sheetModel->GetBody().GetBox().z_range().low(), 13.0, 1e-6);
        delete info;

        EXPECT_EQ(profiler.ProfileSingleCluster(&body, nullptr, &info), 0);
        int zero = 0;
        EXPECT_EQ(profiler.ProfileSingleCluster(&zero, stepped, &info), 0);
    }
}

// A blind stage that hands the run one pocket on the floor.
class FloorPocketRecognizer : public McPocketRecognizer {
public:
    explicit FloorPocketRecognizer(int floor) : m_floor(floor) {}
    int Recognize(AQVList<int>*, AQVList<QVMcPocketFeature*>* features) override {
        features->Add(KeptPocket(m_floor, QVPosition(10, 10, 5)));
        return 1;
    }

private:
    int m_floor;
};

// The profiler registers itself as the pipeline's profiler stage, which then profiles the
// clusters of a run.
TEST_F(ProfilerRunTest, RegisteredStageProfilesTheClustersOfARun) {
    ResetMcPocketPipelineState();
    RegisterMcPocketProfilerStage();
    const Part part = blindtest::MakePart(Shape::Sharp, false);
    ASSERT_NE(part.body, 0);
    const int floor = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 5));
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Blind,
                               [floor](const McPocketRecognitionSettings&, AQVList<CflFeature*>*) {
                                   return std::unique_ptr<McPocketRecognizer>(new FloorPocketRecognizer(floor));
                               });
    McPocketRecognitionSettings settings;
    settings.SetRecognizeThroughPockets(0);
    settings.SetRecognizeBlends(0);
    AQVList<QVMcPocketCluster*> found;
    ASSERT_TRUE(aqv_mcpocket_initialize().IsOk());
    EXPECT_TRUE(aqv_mcpocket_recognize_body(part.body, found, &settings).IsOk());
    ASSERT_EQ(found.GetCount(), 1);
    ASSERT_EQ(found[0]->GetPockets().GetCount(), 1);
    EXPECT_NE(found[0]->GetPockets()[0]->GetSheetBodyTag(), 0);
    int counts = 0;
    for (int code : Codes())
        counts += code == Code(QVMCPOCKET_PROFILER_CLUSTERS_TO_PROCESS) ? 1 : 0;
    EXPECT_EQ(counts, 1);
    aqv_mcpocket_delete_clusters(found);
    aqv_mcpocket_terminate(part.body);
    ResetMcPocketPipelineState();
}


// The blind recognizer leaves a pocket without walls or support faces on the block's top face in
// the cluster of the real pockets below it; the registered profiler stage profiles the cluster with
// it and then drops it, so that a run's clusters hold the pockets of the chained run that have
// support faces, and only those. Analytic parts and their B-surface copies alike.
TEST_F(ProfilerRunTest, RunOfTheBlindRecognizerKeepsTheSupportedPocketsOnly) {
    const struct {
        const char* name;
        Shape shape;
        int supported;
    } cases[] = {{"sharp pocket", Shape::Sharp, 1},
                 {"filleted floor", Shape::FloorFillets, 1},
                 {"boss on the floor", Shape::Boss, 2},
                 {"open side", Shape::Open, 1},
                 {"stepped", Shape::Stepped, 2}};
    // Kind and floor face of every pocket of the clusters, and how many lack support faces.
    auto pocketsOf = [](const AQVList<QVMcPocketCluster*>& found, int& unsupported) {
        std::vector<std::pair<int, int>> kept;
        unsupported = 0;
        for (int c = 0; c < found.GetCount(); ++c)
            for (int k = 0; k < found[c]->GetPockets().GetCount(); ++k) {
                QVMcPocketFeature* p = found[c]->GetPockets()[k];
                if (p->GetFaceList6().GetCount() == 0)
                    ++unsupported;
                else
                    kept.emplace_back(p->GetKind(), p->GetFaceList4().GetCount() ? p->GetFaceList4()[0] : 0);
            }
        return kept;
    };
    for (const auto& c : cases)
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surface copy" : ""));
            ResetMcPocketPipelineState();
            RegisterMcPocketProfilerStage();
            RegisterMcBlindPocketRecognizer();
            const Part part = blindtest::MakePart(c.shape, nurbs);
            ASSERT_NE(part.body, 0);
            const int top = blindtest::PlanarFace(part, kUp, QVPosition(1, 1, 10));
            ASSERT_GT(top, 0);
            McPocketRecognitionSettings settings;
            settings.SetRecognizeThroughPockets(0);
            ASSERT_TRUE(aqv_mcpocket_initialize().IsOk());

            AQVList<QVMcPocketCluster*> chained;
            ASSERT_TRUE(aqv_mcpocket_chain_body(part.body, chained, &settings).IsOk());
            int bare = 0;
            const std::vector<std::pair<int, int>> before = pocketsOf(chained, bare);
            EXPECT_EQ(bare, 1);
            bool topPocket = false;
            for (int i = 0; i < chained.GetCount(); ++i)
                for (int k = 0; k < chained[i]->GetPockets().GetCount(); ++k) {
                    QVMcPocketFeature* p = chained[i]->GetPockets()[k];
                    topPocket = topPocket || (p->GetFaceList6().GetCount() == 0 && p->GetFaceList1().GetCount() == 0 &&
                                              p->GetFaceList4().GetCount() == 1 && p->GetFaceList4()[0] == top);
                }
            EXPECT_TRUE(topPocket);
            aqv_mcpocket_delete_clusters(chained);

            AQVList<QVMcPocketCluster*> profiled;
            ASSERT_TRUE(aqv_mcpocket_recognize_body(part.body, profiled, &settings).IsOk());
            const std::vector<std::pair<int, int>> after = pocketsOf(profiled, bare);
            EXPECT_EQ(bare, 0);
            EXPECT_EQ(static_cast<int>(after.size()), c.supported);
            EXPECT_EQ(after, before);
            for (int i = 0; i < profiled.GetCount(); ++i)
                for (int k = 0; k < profiled[i]->GetPockets().GetCount(); ++k) {
                    QVMcPocketFeature* p = profiled[i]->GetPockets()[k];
                    // No pocket left names the dropped one as an island or as its enclosing pocket.
                    for (AQVList<QVMcPocketFeature*>* other : {&p->GetParentPockets(), &p->GetChildPockets()})
                        for (int m = 0; m < other->GetCount(); ++m)
                            EXPECT_TRUE(profiled[i]->GetPockets().Find((*other)[m]));
                }
            aqv_mcpocket_delete_clusters(profiled);
            aqv_mcpocket_terminate(part.body);
            ResetMcPocketPipelineState();
        }
}

} // namespace
} // namespace profilertest

#include "pockets/profiler/McPocketProfileEntries.h"

namespace profilertest {
namespace {

// The entries outside a run: the pockets of a list get their local profiles and switch 3 is 1 after;
// a cluster gets its local profiles and its cluster info; a step that throws gives the exception
// code.
TEST_F(ProfilerRunTest, EntriesOutsideARun) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        TearDown();
        SetUp();
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        const int upper = blindtest::PlanarFace(part, kUp, QVPosition(6, 6, 5));
        const int lower = blindtest::PlanarFace(part, kUp, QVPosition(10, 10, 2));
        int body = part.body;
        McPocketRecognitionSettings settings;

        QVMcPocketFeature* a = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketFeature* b = KeptPocket(lower, QVPosition(10, 10, 2));
        QVMcPocketCluster* listed = AddCluster({a, b});
        int mode = 0;
        SetQVGlobalMode(3, 7);
        EXPECT_EQ(aqv_mcpocket_profile_features(&body, listed->GetPockets(), &settings).GetCode(), 0);
        EXPECT_NE(a->GetSheetBodyTag(), 0);
        EXPECT_NE(b->GetSheetBodyTag(), 0);
        GetQVGlobalMode(3, &mode);
        EXPECT_EQ(mode, 1);

        QVMcPocketFeature* c = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketCluster* cluster = AddCluster({c});
        McPocketClusterInfo* info = nullptr;
        EXPECT_EQ(aqv_mcpocket_local_profile(&body, cluster, &info, nullptr).GetCode(), 0);
        ASSERT_NE(info, nullptr);
        EXPECT_NE(c->GetSheetBodyTag(), 0);
        EXPECT_EQ(aqv_mcpocket_final_profile(cluster, nullptr, info, nullptr).GetCode(), 0);
        delete info;

        QVMcPocketFeature* d = KeptPocket(upper, QVPosition(6, 6, 5));
        QVMcPocketCluster* failing = AddCluster({d});
        g_throwOn = Code(QVMCPOCKET_LOCAL_PROFILE_DONE);
        info = nullptr;
        EXPECT_EQ(aqv_mcpocket_local_profile(&body, failing, &info, nullptr).GetCode(),
                  McPocketErrorCode(MCPOCKET_ERROR_exception));
        delete info;
        SetQVGlobalMode(3, 7);
        EXPECT_EQ(aqv_mcpocket_final_profile(nullptr, nullptr, nullptr, &settings).GetCode(), 0);
        GetQVGlobalMode(3, &mode);
        EXPECT_EQ(mode, 1);
    }
}

} // namespace
} // namespace profilertest
