// The pocket mapper's entries on an OCCT pocket part: the guards, the progress events and a stop
// from the application, the switches a setup direction clears, the chamfer/fillet marks a
// whole-body run keeps, the face list growth, the mapping flow's failure and the registration.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/blind/McVirtualBlindPocketRecognizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/PocketMapperRegistration.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/through/McThroughPocketRecognizer.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"

using pockettest::Ints;
using pockettest::Items;
using pockettest::MakeChamferedRimPocket;
using pockettest::PocketPart;

namespace {

// Drives the mapper's entry points and observes each run through these globals, which a progress
// callback and a recognizer factory fill in. SetUp clears them, registers a blind-stage factory
// that notes a switch and finds nothing, and installs the callback; TearDown undoes both. The
// length of g_blindStageMarkSwitch therefore tells how many runs got as far as the blind stage.
// Tests that need real pockets register the real recognizer afterwards and delete the features
// they are handed.
std::vector<int> g_codes;
// The callback's answer to the mapper: 1 lets the run go on, 0 stops it.
int g_answer = 1;
// Each blind-stage recognizer the pipeline asked for, with the mark-removal switch at that time.
std::vector<int> g_blindStageMarkSwitch;

// Events with code 1 are answered but not noted, so the tests can compare g_codes with an exact
// list.
int AnswerProgress(CMfgProgressRecord* record) {
    if (record->GetEvent() != 1)
        g_codes.push_back(record->GetEvent());
    return g_answer;
}

// The pocket mapper set up over a whole body as the automatic process runs it, filleted pockets
// included.
struct WholeBodyRun {
    // Map needs the face map and the process in place before it is called; without a process it
    // returns 0.
    explicit WholeBodyRun(int whole) : body(whole), context(whole) {
        context.SetFaceMap(context.BuildFaceMap(&body, &body));
        mapper.SetAutomaticProcess(&process);
        mapper.SetFilletedPocketMode(1);
    }
    // Returns what Map returns: in these tests 1 when pockets were mapped and 0 when none were or
    // the run was refused.
    int Map(CMfgPtrList& features, int& out) { return mapper.Map(&body, features, &out, &context); }
    // The order of the members counts. They are destroyed from the last to the first, so the
    // mapper goes before the process and the context whose addresses it was handed.
    int body;
    CMfgMappingContext context;
    CMfgAutomaticProcess process;
    CMfgMcPocketMapper mapper;
};

class PocketMapperRun : public ::testing::Test {
protected:
    // The globals outlive a test, so each one starts by clearing what the last one left in them.
    void SetUp() override {
        ResetMcPocketPipelineState();
        g_codes.clear();
        g_answer = 1;
        g_blindStageMarkSwitch.clear();
        // Fills the blind slot with a factory that notes the switch at the moment of the call and
        // returns null, so the stage finds no pocket. A test that calls
        // RegisterMcBlindPocketRecognizer gets real pockets instead.
        RegisterMcPocketRecognizer(McPocketRecognizerSlot::Blind,
                                   [](const McPocketRecognitionSettings&, AQVList<CflFeature*>*) {
                                       g_blindStageMarkSwitch.push_back(g_removeCflFaceMarks);
                                       return std::unique_ptr<McPocketRecognizer>();
                                   });
        aqv_set_progress_callback(&AnswerProgress);
        part = MakeChamferedRimPocket();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the part
        // without checking it again.
        ASSERT_NE(part.body, 0);
    }
    void TearDown() override {
        // The callback is set for the whole program. Left in place, it would go on answering for
        // tests of other fixtures.
        aqv_set_progress_callback(nullptr);
        ResetMcPocketPipelineState();
    }
    PocketPart part;
};

} // namespace

TEST_F(PocketMapperRun, EntriesRefuseMissingContextProcessOrBody) {
    CMfgMappingContext context(part.body);
    CMfgPtrList features;
    int body = part.body;
    // No body has the tag -1, so any value written by an entry can be seen.
    int out = -1;
    {
        CMfgMcPocketMapper mapper;
        EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0); // no automatic process
        CMfgAutomaticProcess process;
        mapper.SetAutomaticProcess(&process);
        // The process is set by now, so the missing context alone is the reason for the 0.
        EXPECT_EQ(mapper.Map(&body, features, &out, nullptr), 0);
        AQVList<int> faces = Ints({part.floor});
        // Set back to -1 so that the tag checked below must come from MapLocal. Though refused,
        // that call still reports the body in out and remembers it as the last one.
        out = -1;
        EXPECT_EQ(mapper.MapLocal(faces, &body, features, &out, &context), 0); // no local process
        EXPECT_EQ(out, part.body);
        EXPECT_EQ(mapper.GetLastBodyTag(), part.body);
        int none = 0;
        // A body tag of 0 is refused even with a context and picked faces, and out receives that
        // 0.
        EXPECT_EQ(
            mapper.MapFacesWithOptions(faces, &none, features, &out, &context, CMfgRecognitionOptions()), 0);
        EXPECT_EQ(out, 0);
    }
    EXPECT_TRUE(features.IsEmpty());
    // None of these reached the recognizers.
    EXPECT_TRUE(g_blindStageMarkSwitch.empty());
}

TEST_F(PocketMapperRun, AStopEndsTheRunAndTheNextRunAsksAgain) {
    CMfgMappingContext context(part.body);
    CMfgMcPocketMapper mapper;
    CMfgPtrList features;
    int body = part.body, out = 0;
    AQVList<int> faces = Ints({part.floor});
    // The application says stop at the very first event it is asked about.
    g_answer = 0;
    EXPECT_EQ(mapper.MapFacesWithOptions(faces, &body, features, &out, &context, CMfgRecognitionOptions()),
              0);
    // A stopped run sends the start event and no end event, and it ends before the blind stage is
    // asked for.
    EXPECT_EQ(g_codes, (std::vector<int>{kMcPocketProgressStart}));
    EXPECT_TRUE(g_blindStageMarkSwitch.empty());

    // The stop holds for that run only: the next run asks the application again and goes on.
    g_answer = 1;
    g_codes.clear();
    EXPECT_EQ(mapper.MapFacesWithOptions(faces, &body, features, &out, &context, CMfgRecognitionOptions()),
              0);
    // Map's result is 0 again, this time because the factory finds nothing. The end event and the
    // noted blind stage are what tell a finished run from a stopped one.
    EXPECT_EQ(g_codes, (std::vector<int>{kMcPocketProgressStart, kMcPocketProgressEnd}));
    EXPECT_EQ(g_blindStageMarkSwitch.size(), 1u);

    // The step entry reports nothing.
    g_codes.clear();
    // This entry also returns 0, so the empty event list alone would not show that it ran; the
    // second noted blind stage does.
    EXPECT_EQ(mapper.MapFacesWithStepOptions(faces, &body, features, &out, &context, CMfgRecognitionOptions(),
                                             1, 2),
              0);
    EXPECT_TRUE(g_codes.empty());
    EXPECT_EQ(g_blindStageMarkSwitch.size(), 2u);
    EXPECT_TRUE(features.IsEmpty());
}

TEST_F(PocketMapperRun, ASetupDirectionSwitchesStepPassAndAlternativesOffForThatRunOnly) {
    CMfgMappingContext context(part.body);
    CMfgMcPocketMapper mapper;
    // Both switches are on in a new mapper, so the zeros further down come from the directed run.
    EXPECT_EQ(mapper.GetStepPassSwitch(), 1);
    EXPECT_EQ(mapper.GetSlotAlternativesSwitch(), 1);
    CMfgPtrList features;
    int body = part.body, out = 0;
    AQVList<int> faces = Ints({part.floor});
    CMfgRecognitionOptions directed;
    directed.SetSetupDirection(0, 0, -1);
    mapper.MapFacesWithStepOptions(faces, &body, features, &out, &context, directed, 0, 0);
    // The switches keep the state of the last run, which is why they can be read after the call.
    EXPECT_EQ(mapper.GetStepPassSwitch(), 0);
    EXPECT_EQ(mapper.GetSlotAlternativesSwitch(), 0);
    // The directed run takes the second-generation road: the first pipeline's stages never ran.
    EXPECT_TRUE(g_blindStageMarkSwitch.empty());

    // The same mapper runs again without a direction. Both switches are back at 1, so each run
    // sets them anew, and the first noted blind stage shows that this run took the first pipeline.
    mapper.MapFacesWithStepOptions(faces, &body, features, &out, &context, CMfgRecognitionOptions(), 0, 0);
    EXPECT_EQ(mapper.GetStepPassSwitch(), 1);
    EXPECT_EQ(mapper.GetSlotAlternativesSwitch(), 1);
    EXPECT_EQ(g_blindStageMarkSwitch.size(), 1u);

    // A direction used as a filter is no setup direction.
    directed.SetSetupDirectionSwitch(1);
    // The options still hold the direction (0, 0, -1); only the switch differs from the first run,
    // and that is enough to keep the step pass on.
    mapper.MapFacesWithStepOptions(faces, &body, features, &out, &context, directed, 0, 0);
    EXPECT_EQ(mapper.GetStepPassSwitch(), 1);
    EXPECT_EQ(g_blindStageMarkSwitch.size(), 2u);
}

TEST_F(PocketMapperRun, OnlyTheWholeBodyRunKeepsTheBlendMarksAndOnlyForItsRun) {
    CMfgMappingContext context(part.body);
    CMfgAutomaticProcess process;
    CMfgMcPocketMapper mapper;
    mapper.SetAutomaticProcess(&process);
    mapper.SetFilletedPocketMode(1);
    CMfgPtrList features;
    int body = part.body, out = 0;
    EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0); // nothing registered finds a pocket
    EXPECT_EQ(g_codes, (std::vector<int>{kMcPocketProgressStart, kMcPocketProgressEnd}));
    ASSERT_EQ(g_blindStageMarkSwitch.size(), 1u);
    // The factory saw 0 during the run, while the switch reads 1 once Map has returned. It has to
    // be noted from inside the run, as afterwards it is already back.
    EXPECT_EQ(g_blindStageMarkSwitch[0], 0);
    EXPECT_EQ(g_removeCflFaceMarks, 1);
    // The run settings of the whole-body run are kept, with the process's hole-family switch.
    EXPECT_EQ(mapper.GetRunSettings().GetRecognizeBlends(), 1);
    EXPECT_EQ(mapper.GetRunSettings().GetHoleCheck(), process.GetRecognizeHoles());

    AQVList<int> faces = Ints({part.floor});
    // Picked faces on the same mapper: the factory now sees 1, so nothing of the whole-body run's
    // setting is left over.
    mapper.MapFacesWithOptions(faces, &body, features, &out, &context, CMfgRecognitionOptions());
    ASSERT_EQ(g_blindStageMarkSwitch.size(), 2u);
    EXPECT_EQ(g_blindStageMarkSwitch[1], 1);
}

TEST_F(PocketMapperRun, PickedFacesGrowByConcaveEdgesOrByEnclosure) {
    // Kinds 1 and 2: the floor's concave edges bring in the walls; the block's top face has only
    // convex outer edges and stays alone.
    AQVList<int> floor = Ints({part.floor});
    // The list is input and result at once: the faces found are added to it in place.
    CMfgMcPocketMapper::ExpandPickedFacesByConcaveEdges(floor);
    std::vector<int> grown = Items(floor);
    // Four walls and the floor make 5. The exact size shows that no other face came in and none
    // was added twice.
    EXPECT_EQ(grown.size(), part.walls.size() + 1);
    for (int wall : part.walls)
        EXPECT_TRUE(floor.Find(wall)) << wall;
    EXPECT_TRUE(floor.Find(part.floor));
    AQVList<int> top = Ints({part.top});
    CMfgMcPocketMapper::ExpandPickedFacesByConcaveEdges(top);
    EXPECT_EQ(Items(top), (std::vector<int>{part.top}));

    // Kind 0: the top face joins once the faces around its inner loop are all picked.
    std::vector<int> pocket = part.walls;
    pocket.push_back(part.floor);
    AQVList<int> walls = Ints(pocket);
    // The hole in the top face is bordered by the chamfers and not by the walls, so walls and
    // floor alone do not enclose it.
    CMfgMcPocketMapper::ExpandPickedFacesByEnclosure(walls);
    EXPECT_FALSE(walls.Find(part.top));
    for (int blend : part.blends)
        pocket.push_back(blend);
    AQVList<int> all = Ints(pocket);
    CMfgMcPocketMapper::ExpandPickedFacesByEnclosure(all);
    EXPECT_TRUE(all.Find(part.top));
    // Just one face more than was picked: the top joins and the growth stops there.
    EXPECT_EQ(all.GetCount(), static_cast<int>(pocket.size()) + 1);
}

TEST_F(PocketMapperRun, MappingFlowFailsWithoutRecordsAndLeavesTheListAlone) {
    CMfgMcPocketMapper mapper;
    CMfgPtrList features;
    CMfgFeatureFactory factory;
    // Stands for a result of earlier work that the mapping flow must not touch.
    CMfgFeature* earlier = factory.CreateFeature(4, nullptr);
    features.AddTail(earlier);
    AQVList<QVMcPocketCluster*> clusters;
    // An empty cluster list counts as success, so the 0 further down means a real failure.
    EXPECT_EQ(mapper.MapClusters(clusters, features), 1);

    auto* cluster = new QVMcPocketCluster(QVVector(0, 0, 1));
    // A bare feature with nothing but its kind set: no record comes of it, and the flow returns 0.
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(6);
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(pocket);
    cluster->SetPockets(pockets);
    clusters.Add(cluster);
    EXPECT_EQ(mapper.MapClusters(clusters, features), 0);
    ASSERT_EQ(features.GetCount(), 1);
    // Compares the pointer, so the entry has to be the very same feature and not an equal one.
    EXPECT_EQ(features.GetAt(features.GetHeadPosition()), earlier);
    EXPECT_EQ(mapper.GetRecordMap().GetCount(), 0);
    // After a failed flow the clusters are still the caller's to free, and so is the earlier
    // feature.
    aqv_mcpocket_delete_clusters(clusters);
    delete earlier;
}

TEST_F(PocketMapperRun, TheRegisteredFactoryMakesAMapperForAProcess) {
    RegisterPocketMappers();
    CMfgMapperRequest request{CMfgMapperKind::McPocket};
    // The request names no process yet, and without one the factory makes no mapper.
    EXPECT_EQ(CreateRegisteredMapper(request), nullptr);
    CMfgAutomaticProcess process;
    // Set before the mapper is made, because the factory carries this switch over into the
    // mapper's filleted-pocket mode.
    process.SetIncludeFilletedPockets(1);
    request.process = &process;
    // The caller owns the new mapper, so it goes straight into a unique_ptr.
    std::unique_ptr<CMfgModuleMapper> made(CreateRegisteredMapper(request));
    auto* mapper = dynamic_cast<CMfgMcPocketMapper*>(made.get());
    ASSERT_NE(mapper, nullptr);
    EXPECT_EQ(mapper->GetFilletedPocketMode(), 1);
    // Registering null takes the factory out again, so later tests do not find it.
    RegisterMapperFactory(CMfgMapperKind::McPocket, nullptr);
    EXPECT_EQ(FindMapperFactory(CMfgMapperKind::McPocket), nullptr);
}

TEST_F(PocketMapperRun, AWholeBodyRunMapsTheBlindPocketIntoAPocketFeature) {
    // Takes the place of the noting factory from SetUp, so this run finds real pockets.
    RegisterMcBlindPocketRecognizer();
    struct Case {
        const char* name;
        PocketPart part;
        int top, bottom, side; // blend face counts
    } cases[] = {
        // The rim chamfers stand on the walls and the top face: top blends.
        {"chamfered rim", part, 4, 0, 0},
        // Floor fillets and the vertex blends at the floor corners are bottom blends, the wall
        // corner fillets side blends.
        {"filleted walls and floor", pockettest::MakeFilletedPocket(), 0, 8, 4},
    };
    for (Case& c : cases) {
        ASSERT_NE(c.part.body, 0) << c.name;
        // Each case gets its own context, process and mapper, so the second one starts without
        // anything from the first.
        WholeBodyRun run(c.part.body);
        CMfgPtrList features;
        int out = 0;
        ASSERT_EQ(run.Map(features, out), 1) << c.name;
        EXPECT_EQ(out, c.part.body);
        ASSERT_EQ(features.GetCount(), 1) << c.name;
        auto* pocket = dynamic_cast<CMfgMillingFeature*>(
            static_cast<CMfgFeature*>(features.GetAt(features.GetHeadPosition())));
        ASSERT_NE(pocket, nullptr);
        EXPECT_EQ(pocket->GetType(), 4) << c.name;
        EXPECT_EQ(pocket->GetCategory(), 2);
        EXPECT_EQ(pocket->GetEndType(), 1);
        EXPECT_EQ(pocket->GetVolumeType(), 1);
        EXPECT_NEAR(pocket->GetMaxDepth(), 5.0, 1e-6) << c.name;
        AQVList<int> csf, cef, tff, bff, sff;
        pocket->GetCSFs(csf);
        pocket->GetCEFs(cef);
        pocket->GetTFFs(tff);
        pocket->GetBFFs(bff);
        pocket->GetSFFs(sff);
        EXPECT_EQ(csf.GetCount(), 4) << c.name;
        // Together with the count of 4 this makes the list exactly the walls, in any order.
        for (int wall : c.part.walls)
            EXPECT_TRUE(csf.Find(wall)) << c.name << " " << wall;
        EXPECT_EQ(pockettest::Items(cef), (std::vector<int>{c.part.floor})) << c.name;
        EXPECT_EQ(tff.GetCount(), c.top) << c.name;
        // For the filleted pocket the 8 are four fillets along the floor edges plus four blends at
        // the floor corners; the 4 side blends stand along the wall corners.
        EXPECT_EQ(bff.GetCount(), c.bottom) << c.name;
        EXPECT_EQ(sff.GetCount(), c.side) << c.name;
        // The counts alone would accept wrong faces. Joining the three lists shows that each blend
        // of the part was given to one of them.
        AQVList<int> blends;
        blends.AddAllUnique(tff);
        blends.AddAllUnique(bff);
        blends.AddAllUnique(sff);
        for (int blend : c.part.blends)
            EXPECT_TRUE(blends.Find(blend)) << c.name << " " << blend;
        // The records went with the run; the features are the caller's.
        EXPECT_EQ(run.mapper.GetRecordMap().GetCount(), 0);
        for (auto pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
    }
}

TEST_F(PocketMapperRun, ASecondRunHandsOnlyItsOwnFeatures) {
    RegisterMcBlindPocketRecognizer();
    CMfgMappingContext context(part.body);
    int body = part.body;
    context.SetFaceMap(context.BuildFaceMap(&body, &body));
    CMfgAutomaticProcess process;
    CMfgMcPocketMapper mapper;
    mapper.SetAutomaticProcess(&process);
    mapper.SetFilletedPocketMode(1);
    CMfgPtrList first, second;
    int out = 0;
    ASSERT_EQ(mapper.Map(&body, first, &out, &context), 1);
    ASSERT_EQ(first.GetCount(), 1);
    // Nothing is reset between the two calls: the second run has to drop the first run's results
    // by itself.
    ASSERT_EQ(mapper.Map(&body, second, &out, &context), 1);
    ASSERT_EQ(second.GetCount(), 1);
    // The first feature is still alive here, so its address cannot have been used again and
    // different pointers mean different features.
    EXPECT_NE(second.GetAt(second.GetHeadPosition()), first.GetAt(first.GetHeadPosition()));
    // The mapper's own list holds the second run's feature alone; 2 would mean that the runs add
    // up.
    EXPECT_EQ(mapper.GetMappedFeatures().GetCount(), 1);
    // Features of an earlier run stay the caller's and remain valid after the mapper has run
    // again.
    delete static_cast<CMfgFeature*>(first.GetAt(first.GetHeadPosition()));
    delete static_cast<CMfgFeature*>(second.GetAt(second.GetHeadPosition()));
}

TEST_F(PocketMapperRun, ALocalRunGrowsThePickedFacesBySelectionKind) {
    RegisterMcBlindPocketRecognizer();
    struct Case {
        // Kinds 1 and 2 grow the selection over concave edges, which brings in the floor's four
        // walls. Kind 0 grows by enclosure, and a floor by itself encloses nothing. Kind 3 adds
        // nothing here.
        int kind;
        int grownBy; // faces added to the picked floor
    } cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 0}};
    for (const Case& c : cases) {
        CMfgMappingContext context(part.body);
        int body = part.body;
        context.SetFaceMap(context.BuildFaceMap(&body, &body));
        CMfgLocalProcess process;
        CMfgMcPocketMapper mapper;
        mapper.SetLocalProcess(&process);
        mapper.SetFilletedPocketMode(1);
        mapper.SetLocalMode(c.kind);
        // Made anew for each kind, since MapLocal changes the list it is given and a grown list
        // would spoil the next case.
        AQVList<int> faces = Ints({part.floor});
        CMfgPtrList features;
        int out = 0;
        // The result is left unchecked, because this test is about the picked faces and not about
        // the pockets found from them.
        mapper.MapLocal(faces, &body, features, &out, &context);
        EXPECT_EQ(faces.GetCount(), 1 + c.grownBy) << "kind " << c.kind;
        EXPECT_TRUE(faces.Find(part.floor));
        for (auto pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
    }
}

// A whole-body run over plates of several pockets (sharp and rounded, analytic and B-surface) maps
// one pocket feature of the plate's depth per pocket, and the points it finds off the part's faces
// are refused by their nearest points without a walk of the faces' edges.
TEST_F(PocketMapperRun, AWholeBodyRunOverAPocketPlateMapsEachPocket) {
    // Registers the virtual blind and profiler stages as well, so the plates go through more
    // stages than the other parts in these tests.
    RegisterMcVirtualBlindPocketRecognizer();
    RegisterMcPocketProfilerStage();
    RegisterMcThroughPocketRecognizers();
    RegisterMcBlindPocketRecognizer();
    struct Case {
        int pockets;
        double fillet;
        bool nurbs;
    } cases[] = {{3, 0.0, false}, {3, 1.0, true}, {7, 1.0, true}, {7, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pockets << " pockets, fillet " << c.fillet
                                        << (c.nurbs ? ", B-surface copy" : ", analytic"));
        const int plate = pockettest::MakePocketPlate(c.pockets, c.fillet, c.nurbs);
        ASSERT_NE(plate, 0);
        // Built inside the loop, so that each plate has its own face map and no feature of the
        // plate before it is counted.
        WholeBodyRun run(plate);
        CMfgPtrList features;
        int out = 0;
        ASSERT_EQ(run.Map(features, out), 1);
        // One feature per pocket: a smaller count would mean merged or missed pockets, a larger
        // one a pocket split in two.
        EXPECT_EQ(features.GetCount(), c.pockets);
        for (auto pos = features.GetHeadPosition(); pos;) {
            auto* pocket = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos)));
            ASSERT_NE(pocket, nullptr);
            EXPECT_EQ(pocket->GetType(), 4);
            EXPECT_NEAR(pocket->GetMaxDepth(), 5.0, 1e-6);
            AQVList<int> cef;
            pocket->GetCEFs(cef);
            // Just one floor face per pocket, also on the plates with a fillet of 1.0, so blends
            // are not counted as floor.
            EXPECT_EQ(cef.GetCount(), 1);
        }
        // The list is only read above, so this second walk still meets each feature once and frees
        // it before the next plate.
        for (auto pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
    }
}
