// The pocket pipeline's entries: the stages and events of a run with and without registered
// recognizers, the body check, the body sense switch and the mark-removal switch put back after
// every run (also after an exception), what a run frees, the set-ups and tear-downs of several
// users, and the release of the clusters.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "PocketFixtures.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

// Pocket events in the order they came, each as 500 plus its distance from
// QVMCPOCKET_FACE_PROCESSED. Tests that compare several runs clear it between them.
std::vector<int> g_events;
// What Record answers to QVMCPOCKET_POST_CHAIN_CREATE; 0 makes the run stop chaining.
int g_chainAnswer = 1;
bool g_failBlendEvents = false;

// The application's side of the notifications. It reads nothing but the code, so the further
// arguments of an event do not matter here. Throwing from it stands for an application that fails
// inside a blend event.
int Record(int code, ...) {
    const int blendFirst = make_category_error_code(CFL_EVENT_CATEGORY, 0);
    if (g_failBlendEvents && code >= blendFirst && code < blendFirst + 16)
        throw std::runtime_error("the application failed on a blend event");
    const int first = McPocketEventCode(QVMCPOCKET_FACE_PROCESSED);
    // Events outside the pocket range are dropped. The shift makes the expected lists independent
    // of the category's base: a code 8 above the first is stored as 508.
    if (code >= first && code <= McPocketEventCode(QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER))
        g_events.push_back(code - first + 500);
    if (code == McPocketEventCode(QVMCPOCKET_POST_CHAIN_CREATE))
        return g_chainAnswer;
    return 1;
}

// Raised and lowered by CountedFeature alone. It shows both a leak (above the expected count) and
// a pocket deleted too often (below it).
int g_liveFeatures = 0;

// A pocket feature that counts the live ones.
class CountedFeature : public QVMcPocketFeature {
public:
    CountedFeature() { ++g_liveFeatures; }
    // Overrides a virtual destructor, so a delete through a QVMcPocketFeature pointer, as the
    // profiler test does, is counted as well.
    ~CountedFeature() override { --g_liveFeatures; }
};

// A pocket with one wall, so the chainer keeps it even alone.
QVMcPocketFeature* Pocket(const QVVector& axis, int wall) {
    // The caller gets a raw pointer and puts it into the run's feature list; from there the run
    // frees it or hands it on to a cluster.
    auto* p = new CountedFeature;
    p->SetKind(1);
    p->SetAxis(axis);
    p->GetFaceList1().Add(wall);
    return p;
}

// A recognizer whose run is the given function of the faces it sees and the feature list.
class ScriptedRecognizer : public McPocketRecognizer {
public:
    using Script = std::function<void(AQVList<int>&, AQVList<QVMcPocketFeature*>&)>;
    explicit ScriptedRecognizer(Script script) : m_script(std::move(script)) {}
    // Both pointers are dereferenced at once and must not be null. An exception from the script
    // passes straight out to the run, which the tests of throwing recognizers rely on.
    int Recognize(AQVList<int>* faces, AQVList<QVMcPocketFeature*>* features) override {
        m_script(*faces, *features);
        return 1;
    }

private:
    Script m_script;
};

// The factory holds its own copy of the script and gives a copy to every recognizer it makes, so
// one registration serves several runs. What the script captured by reference is not copied and
// must outlive those runs.
McPocketRecognizerFactory Scripted(ScriptedRecognizer::Script script) {
    return [script](const McPocketRecognitionSettings&, AQVList<CflFeature*>*) {
        return std::unique_ptr<McPocketRecognizer>(new ScriptedRecognizer(script));
    };
}

// Looks at the part's faces as they were when it was made. The result equals part.faces.size()
// when each of them is marked and 0 when none is.
int CflMarkCount(const pockettest::PocketPart& part) {
    int marks = 0;
    for (int f : part.faces)
        marks += GetMcPocketCflFaceAttribute(f) ? 1 : 0;
    return marks;
}

// Every test starts from a reset pipeline with one user set up and Record listening, and ends with
// the check that no counted pocket is left alive.
class PocketPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset first, so that the initialize call below makes the first user and the tests that
        // count users start from one.
        ResetMcPocketPipelineState();
        g_events.clear();
        g_chainAnswer = 1;
        g_failBlendEvents = false;
        g_liveFeatures = 0;
        aqv_register_notifications(Record, nullptr);
        aqv_mcpocket_initialize();
    }
    void TearDown() override {
        // The clusters go before the count is checked, since they own the pockets they hold. A
        // cluster that a test made on the stack must be out of the list by now, or it would be
        // deleted here.
        aqv_mcpocket_delete_clusters(clusters);
        aqv_register_notifications(nullptr, nullptr);
        ResetMcPocketPipelineState();
        EXPECT_EQ(g_liveFeatures, 0);
    }
    AQVList<QVMcPocketCluster*> clusters;
};

int Mode3() {
    // Starts at -1, so a value that was not filled in cannot pass for a body sense of 0 or 1.
    int value = -1;
    GetQVGlobalMode(3, &value);
    return value;
}

} // namespace

// Each case sets the four stage switches and compares the complete event list, so an extra event
// fails as much as one that is absent or out of place.
TEST_F(PocketPipeline, WithoutRecognizersTheStagesStillRunAndSendTheirEventsInOrder) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    ASSERT_EQ(part.blends.size(), 4u);
    struct Case {
        const char* name;
        int through, blind, virtualBlind, corner;
        bool faces;
        std::vector<int> events;
    };
    // Through pockets send 508 and 511, blind ones 512 and 517, and 518 and 521 come even with all
    // stages off. Virtual blind puts 522 and 523 in front in the body form, but adds nothing in
    // the face form. The corner stage, on in the third case, sends no event of its own.
    const std::vector<Case> cases = {
        {"defaults", 1, 1, 0, 0, false, {508, 511, 512, 517, 518, 521}},
        {"all off", 0, 0, 0, 0, false, {518, 521}},
        {"virtual blind first", 1, 0, 1, 1, false, {522, 523, 508, 511, 518, 521}},
        {"faces: no virtual blind", 1, 1, 1, 0, true, {508, 511, 512, 517, 518, 521}},
    };
    for (const Case& c : cases) {
        g_events.clear();
        McPocketRecognitionSettings settings;
        settings.SetRecognizeThroughPockets(c.through);
        settings.SetRecognizeBlindPockets(c.blind);
        settings.SetRecognizeVirtualBlindPockets(c.virtualBlind);
        settings.SetRecognizeCornerThroughPockets(c.corner);
        QVMcPocketCluster held(QVVector(0, 0, 1)); // emptied from the list, not deleted
        clusters.Add(&held);
        AQVList<int> faces;
        faces.Add(part.floor);
        // Both entries take the same settings; the face form gets the floor as its single face.
        const QVOutcome status = c.faces ? aqv_mcpocket_recognize_faces(part.body, faces, clusters, &settings)
                                         : aqv_mcpocket_recognize_body(part.body, clusters, &settings);
        EXPECT_EQ(status.GetCode(), 0) << c.name;
        EXPECT_EQ(clusters.GetCount(), 0) << c.name;
        EXPECT_EQ(g_events, c.events) << c.name;
        EXPECT_EQ(Mode3(), 1) << c.name;
        EXPECT_EQ(CflMarkCount(part), 0) << c.name; // the marks went with the run
    }
    // Null settings are the defaults.
    g_events.clear();
    EXPECT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);
    EXPECT_EQ(g_events, cases[0].events);
}

// Three pockets come from two recognizers: two along z and one along x. Pockets of one axis are
// chained together, so two clusters are expected, the first of them holding the through pocket and
// the first blind one.
TEST_F(PocketPipeline, RegisteredStagesRunInOrderOnOneFeatureListAndTheClustersAreTheCallers) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    std::vector<std::string> order;
    int blindBlends = -1;
    int bodyFaces = 0;
    // The virtual blind stage is registered as a plain function that works on the lists itself,
    // not as a factory for a recognizer like the three slots below.
    RegisterMcPocketVirtualBlindRecognizer(
        [&](const McPocketRecognitionSettings&, AQVList<CflFeature*>&, AQVList<QVMcPocketFeature*>&) {
            order.push_back("virtual");
            return 1;
        });
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through,
                               Scripted([&](AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
                                   order.push_back("through");
                                   // Counted before the edit on the next line, so the 0 added
                                   // there does not show in the number.
                                   bodyFaces = faces.GetCount();
                                   faces.Add(0); // a recognizer that edits its input
                                   features.Add(Pocket(QVVector(0, 0, 1), part.walls[0]));
                               }));
    RegisterMcPocketRecognizer(
        McPocketRecognizerSlot::Blind,
        [&](const McPocketRecognitionSettings&, AQVList<CflFeature*>* cfl) -> std::unique_ptr<McPocketRecognizer> {
            // A null list is noted as -1, to tell it from a list that is there but empty.
            blindBlends = cfl ? cfl->GetCount() : -1;
            return std::make_unique<ScriptedRecognizer>(
                [&](AQVList<int>&, AQVList<QVMcPocketFeature*>& features) {
                    order.push_back("blind");
                    // The count of 1 shows that the stages share one feature list and that the
                    // through stage has run by now.
                    EXPECT_EQ(features.GetCount(), 1); // the through pocket before it
                    features.Add(Pocket(QVVector(0, 0, 1), part.walls[1]));
                    features.Add(Pocket(QVVector(1, 0, 0), part.walls[2]));
                });
        });
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::CornerThrough,
                               Scripted([&](AQVList<int>&, AQVList<QVMcPocketFeature*>&) {
                                   order.push_back("corner");
                               }));
    int profiled = -1;
    // Runs after the chaining, so it sees finished clusters: the count noted here is checked
    // against 2 below.
    RegisterMcPocketProfiler([&](const McPocketRecognitionSettings&, int body, AQVList<QVMcPocketCluster*>& c) {
        EXPECT_EQ(body, part.body);
        profiled = c.GetCount();
        return 1;
    });
    McPocketRecognitionSettings settings;
    settings.SetRecognizeVirtualBlindPockets(1);
    settings.SetRecognizeCornerThroughPockets(1);
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, &settings).GetCode(), 0);
    EXPECT_EQ(order, (std::vector<std::string>{"virtual", "through", "blind", "corner"}));
    EXPECT_EQ(bodyFaces, static_cast<int>(part.faces.size()));
    EXPECT_EQ(blindBlends, 4); // the four rim chamfers, held by their marks
    ASSERT_EQ(clusters.GetCount(), 2);
    EXPECT_EQ(profiled, 2);
    EXPECT_EQ(clusters[0]->GetPockets().GetCount(), 2);
    EXPECT_EQ(g_liveFeatures, 3);
    // One such event for each of the two clusters.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), 502), 2);

    // The face form hands the blind recognizer no blends and the recognizers the caller's faces.
    aqv_mcpocket_delete_clusters(clusters);
    // Deleting the clusters took their three pockets along.
    EXPECT_EQ(g_liveFeatures, 0);
    AQVList<int> faces;
    faces.Add(part.walls[0]);
    ASSERT_EQ(aqv_mcpocket_recognize_faces(part.body, faces, clusters, &settings).GetCode(), 0);
    // The captured variables hold the values of the second run here: no blend list at all, and one
    // face where the body form gave every face of the part.
    EXPECT_EQ(blindBlends, -1);
    EXPECT_EQ(bodyFaces, 1);
    EXPECT_EQ(faces.GetCount(), 1); // edits no list of the caller's
}

// The clusters own their pockets once chained: a profiler that takes a pocket out of its cluster
// and deletes it leaves the run nothing to delete twice.
TEST_F(PocketPipeline, APocketTheProfilerDeletesIsNotDeletedAgainByTheRun) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through,
                               Scripted([&](AQVList<int>&, AQVList<QVMcPocketFeature*>& features) {
                                   features.Add(Pocket(QVVector(0, 0, 1), part.walls[0]));
                                   features.Add(Pocket(QVVector(0, 0, 1), part.walls[1]));
                               }));
    int taken = 0;
    // Takes one pocket out of the first cluster that has any and then stops, so exactly one of the
    // two is gone afterwards.
    RegisterMcPocketProfiler([&](const McPocketRecognitionSettings&, int, AQVList<QVMcPocketCluster*>& c) {
        for (int i = 0; i < c.GetCount(); ++i) {
            AQVList<QVMcPocketFeature*>& pockets = c[i]->GetPockets();
            if (pockets.GetCount() == 0)
                continue;
            QVMcPocketFeature* last = pockets[pockets.GetCount() - 1];
            // Removed from the list before the delete, so the cluster keeps no pointer to a dead
            // pocket when it is deleted later.
            pockets.Remove(last);
            delete last;
            ++taken;
            break;
        }
        return 1;
    });
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);
    EXPECT_EQ(taken, 1);
    // Two were made and one was deleted by the profiler; a second delete by the run would bring
    // the count to 0 or crash.
    EXPECT_EQ(g_liveFeatures, 1);
    aqv_mcpocket_delete_clusters(clusters);
    EXPECT_EQ(g_liveFeatures, 0);
}

// The recognizer adds a pocket before it throws, so the run has something to free on its way out
// as well as its switches to put back.
TEST_F(PocketPipeline, AThrowingRecognizerGivesTheExceptionCodeAndTheRunStillPutsItsStateBack) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through,
                               Scripted([&](AQVList<int>&, AQVList<QVMcPocketFeature*>& features) {
                                   features.Add(Pocket(QVVector(0, 0, 1), part.walls[0]));
                                   throw std::runtime_error("recognizer failed");
                               }));
    // With sense 0 the run has to change switch 3 and restore it to 1; with sense 1 a restore that
    // was left out would not be noticed.
    for (int sense : {1, 0}) {
        McPocketRecognitionSettings settings;
        settings.SetBodyOrientation(sense);
        // Set anew on each pass, because the run before has put it back to 1.
        g_removeCflFaceMarks = 0;
        const QVOutcome status = aqv_mcpocket_recognize_body(part.body, clusters, &settings);
        EXPECT_EQ(status.GetCode(), McPocketErrorCode(MCPOCKET_ERROR_exception));
        // Pins the number itself besides the name, so that a shift in the error category is
        // noticed.
        EXPECT_EQ(status.GetCode(), 1600);
        EXPECT_EQ(Mode3(), 1) << sense;
        EXPECT_EQ(g_removeCflFaceMarks, 1) << sense;
        EXPECT_EQ(g_liveFeatures, 0) << sense; // the pocket that reached no cluster is freed
        EXPECT_EQ(clusters.GetCount(), 0);
    }
}

// The library's state flag reads 1 while the recognizers of a run work and gets back the value it
// had before the run, also when a recognizer throws.
TEST_F(PocketPipeline, TheStateFlagIsOnDuringARunAndGivenBackAfterIt) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    std::vector<int> seen;
    bool fail = false;
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through,
                               Scripted([&](AQVList<int>&, AQVList<QVMcPocketFeature*>&) {
                                   // The call stores the value it is given and returns the one it
                                   // replaces, so reading the flag also writes it. Probing with 1
                                   // leaves the flag as the run has set it.
                                   int probe = 1;
                                   seen.push_back(ExchangeQVStateFlag(&probe));
                                   if (fail) throw std::runtime_error("recognizer failed");
                               }));
    // The 5 shows that the old value itself is given back, not just an on or off state.
    for (int before : {0, 1, 5}) {
        for (bool throwing : {false, true}) {
            fail = throwing;
            int value = before;
            ExchangeQVStateFlag(&value);
            aqv_mcpocket_recognize_body(part.body, clusters, nullptr);
            aqv_mcpocket_delete_clusters(clusters);
            // This read leaves 0 in the flag; the next pass sets its own start value before it
            // runs.
            int probe = 0;
            EXPECT_EQ(ExchangeQVStateFlag(&probe), before) << before << (throwing ? " throwing" : "");
        }
    }
    // Three start values, each with and without a throw, make six runs, and the recognizer saw 1
    // in all of them.
    EXPECT_EQ(seen, std::vector<int>(6, 1));
}

// A refused call must leave no trace: no recognizer run, no event, no mark, and the caller's
// cluster list unchanged, although a run that is accepted empties it.
TEST_F(PocketPipeline, ATagThatNamesNoBodyIsRefusedBeforeAnythingRuns) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    int ran = 0;
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Through,
                               Scripted([&](AQVList<int>&, AQVList<QVMcPocketFeature*>&) { ++ran; }));
    const int refused = McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data);
    EXPECT_EQ(refused, 1601);
    // The null tag, the tag of a face, which is a valid entity of the wrong kind, and a number far
    // above the body's tag.
    for (int tag : {0, part.floor, part.body + 100000}) {
        QVMcPocketCluster* held = new QVMcPocketCluster(QVVector(0, 0, 1));
        clusters.Add(held);
        AQVList<int> faces;
        faces.Add(part.floor);
        EXPECT_EQ(aqv_mcpocket_recognize_body(tag, clusters, nullptr).GetCode(), refused) << tag;
        EXPECT_EQ(aqv_mcpocket_recognize_faces(tag, faces, clusters, nullptr).GetCode(), refused) << tag;
        EXPECT_EQ(clusters.GetCount(), 1); // the caller's list is left as it was
        // Taken out before the delete; otherwise the tear-down would delete the same cluster
        // again.
        clusters.RemoveAll();
        delete held;
    }
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(CflMarkCount(part), 0);
}

TEST_F(PocketPipeline, KeptMarksHoldForOneRunAndGoWithTheTearDown) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    // The switch at 0 asks the run to keep its marks and holds for that run alone, which is why it
    // is set again further down.
    g_removeCflFaceMarks = 0;
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);
    // The body form marks every face, not just the blends; the loop below tells them apart by the
    // feature that the mark of a blend holds.
    EXPECT_EQ(CflMarkCount(part), static_cast<int>(part.faces.size()));
    int held = 0;
    for (int f : part.blends) {
        const McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(f);
        held += mark && mark->GetCflFeature() ? 1 : 0;
    }
    EXPECT_EQ(held, 4);
    EXPECT_EQ(g_removeCflFaceMarks, 1); // back for the next run
    // The next run that does not ask to keep them removes them.
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);
    EXPECT_EQ(CflMarkCount(part), 0);

    g_removeCflFaceMarks = 0;
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);
    ASSERT_GT(CflMarkCount(part), 0);
    // The only user leaves, so the definitions are deleted and the marks go with them.
    EXPECT_EQ(aqv_mcpocket_terminate(part.body).GetCode(), 0);
    // Set up again, so that the marks are counted with the definitions in place.
    aqv_mcpocket_initialize();
    EXPECT_EQ(CflMarkCount(part), 0);
}

// The users are counted: one from SetUp and one from here make two. The first terminate leaves one
// and the four definitions stay; the second leaves none and they go.
TEST_F(PocketPipeline, OneUsersTearDownLeavesTheDefinitionsOfTheOthers) {
    // SetUp made the first user; a second one comes and goes.
    aqv_mcpocket_initialize();
    EXPECT_EQ(aqv_mcpocket_terminate(0).GetCode(), 0);
    EXPECT_EQ(HasMcPocketCflFaceAttributeDef(), 1);
    EXPECT_EQ(HasMcPocketEdgeAttributeDef(), 1);
    EXPECT_EQ(HasMcPocketFeatureFaceAttribDef(), 1);
    EXPECT_EQ(HasMcPocketSupportFaceAttribDef(), 1);
    EXPECT_EQ(aqv_mcpocket_terminate(0).GetCode(), 0);
    EXPECT_EQ(HasMcPocketCflFaceAttributeDef(), 0);
    EXPECT_EQ(HasMcPocketEdgeAttributeDef(), 0);
    EXPECT_EQ(HasMcPocketFeatureFaceAttribDef(), 0);
    EXPECT_EQ(HasMcPocketSupportFaceAttribDef(), 0);
    // A tear-down without a set-up still deletes (nothing is left to delete).
    EXPECT_EQ(aqv_mcpocket_terminate(0).GetCode(), 0);
}

// Three axes would give three clusters. The application answers 0 to the first, so one pocket ends
// up in a cluster and the run must free the other two.
TEST_F(PocketPipeline, PocketsLeftOutOfClustersWhenTheApplicationStopsChainingAreFreed) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    RegisterMcPocketRecognizer(McPocketRecognizerSlot::Blind,
                               Scripted([&](AQVList<int>&, AQVList<QVMcPocketFeature*>& features) {
                                   features.Add(Pocket(QVVector(0, 0, 1), part.walls[0]));
                                   features.Add(Pocket(QVVector(1, 0, 0), part.walls[1]));
                                   features.Add(Pocket(QVVector(0, 1, 0), part.walls[2]));
                               }));
    g_chainAnswer = 0;
    ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, nullptr).GetCode(), 0);
    ASSERT_EQ(clusters.GetCount(), 1);
    // Three pockets were made; the one still alive belongs to the single cluster.
    EXPECT_EQ(g_liveFeatures, 1);
    EXPECT_EQ(aqv_mcpocket_delete_clusters(clusters).GetCode(), 0);
    EXPECT_EQ(g_liveFeatures, 0);
    EXPECT_EQ(clusters.GetCount(), 0);
    // Null entries are skipped, an empty list stays empty.
    clusters.Add(nullptr);
    EXPECT_EQ(aqv_mcpocket_delete_clusters(clusters).GetCode(), 0);
    EXPECT_EQ(clusters.GetCount(), 0);
}

// Checks the region helper by itself first, then uses its result as the expected set of marked
// faces for a run on the same input.
TEST_F(PocketPipeline, TheFaceFormMarksTheFacesWhoseBoxesMeetTheGivenFaces) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    AQVList<int> bodyFaces;
    for (int f : part.faces)
        bodyFaces.Add(f);
    AQVList<int> given;
    given.Add(part.floor);
    // Given twice on purpose: the region must hold the floor once, while the caller's list still
    // has both entries at the end.
    given.Add(part.floor);
    AQVList<int> region;
    ExtendFacesByBoxOverlap(bodyFaces, given, region);
    ASSERT_GT(region.GetCount(), 1);
    EXPECT_EQ(region[0], part.floor);
    // Find is read as a yes or no here, 1 standing for a face that is in the list; the loop below
    // compares it in the same way.
    EXPECT_EQ(region.Find(part.walls[0]), 1); // the walls stand on the floor's edges
    int repeats = 0;
    for (int i = 0; i < region.GetCount(); ++i)
        repeats += region[i] == part.floor ? 1 : 0;
    EXPECT_EQ(repeats, 1);

    // The marks have to outlast the run to be read below.
    g_removeCflFaceMarks = 0;
    ASSERT_EQ(aqv_mcpocket_recognize_faces(part.body, given, clusters, nullptr).GetCode(), 0);
    // Tested in both directions: a face in the region without a mark fails, and so does a marked
    // face outside it.
    for (int f : part.faces)
        EXPECT_EQ(GetMcPocketCflFaceAttribute(f) != nullptr, region.Find(f) == 1) << f;
    EXPECT_EQ(given.GetCount(), 2); // the caller's faces are read, never changed
}

// Record throws on the blend events, so the blend stage fails while the pocket stages after it
// still work and the caller gets both the error code and the clusters.
TEST_F(PocketPipeline, AFailedBlendStageIsReportedAndTheRunGoesOnWithoutItsBlends) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    int blends = -1;
    RegisterMcPocketRecognizer(
        McPocketRecognizerSlot::Blind,
        [&](const McPocketRecognitionSettings&, AQVList<CflFeature*>* cfl) -> std::unique_ptr<McPocketRecognizer> {
            blends = cfl ? cfl->GetCount() : -1;
            return std::make_unique<ScriptedRecognizer>(
                [&](AQVList<int>&, AQVList<QVMcPocketFeature*>& features) {
                    features.Add(Pocket(QVVector(0, 0, 1), part.walls[0]));
                });
        });
    g_failBlendEvents = true;
    g_removeCflFaceMarks = 0;
    const QVOutcome status = aqv_mcpocket_recognize_body(part.body, clusters, nullptr);
    // Switched off right after the run, so later blend events are answered normally.
    g_failBlendEvents = false;
    EXPECT_EQ(status.GetCode(), CodeOf(CFL_SUPPRESSION_ERROR_CATEGORY, "CFL_ERROR_exception"));
    EXPECT_NE(status.GetCode(), 0);
    // An empty list and not a null one (-1): the body form hands over its blend list even when the
    // stage that fills it has failed.
    EXPECT_EQ(blends, 0);
    EXPECT_EQ(clusters.GetCount(), 1); // the pockets are still found
    // The list of a default run with one 502 added, for the single cluster made.
    EXPECT_EQ(g_events, (std::vector<int>{508, 511, 512, 517, 502, 518, 521}));
    for (int f : part.blends) // marked, but as faces of no chamfer or fillet
        EXPECT_EQ(GetMcPocketCflFaceAttribute(f) ? GetMcPocketCflFaceAttribute(f)->GetCflFeature() : nullptr,
                  nullptr);
}

// Compares the chamfer angles that the blind stage gets in three runs. A second negation would
// cancel the first, so the sign shows that it happens once.
TEST_F(PocketPipeline, AReversedBodyGetsItsBlendSizesNegatedOnceUnlessTheBlendsComeFromMarks) {
    const pockettest::PocketPart part = pockettest::MakeChamferedRimPocket();
    std::vector<double> angles;
    int seenMode = -1;
    RegisterMcPocketRecognizer(
        McPocketRecognizerSlot::Blind,
        [&](const McPocketRecognitionSettings&, AQVList<CflFeature*>* cfl) -> std::unique_ptr<McPocketRecognizer> {
            angles.clear();
            for (int i = 0; cfl && i < cfl->GetCount(); ++i) {
                const CflGeom* geom = (*cfl)[i]->GetGeom();
                // The kind is tested before the cast because static_cast checks nothing; blends of
                // other kinds are skipped.
                if (geom && geom->GetKind() == 4)
                    angles.push_back(static_cast<const CflEdgeChamfer*>(geom)->GetAngle1());
            }
            seenMode = Mode3();
            // No recognizer is made: the factory serves just to look at the blends and the switch
            // during the run, which still ends with code 0.
            return nullptr;
        });
    struct Case {
        int sense, fromMarks;
        int sign;
    };
    std::vector<double> plain;
    // The case with sense 1 has to come first, as its angles are kept as the reference for the
    // other two. Sense 0 flips them, unless the blends are taken from the marks.
    for (const Case c : {Case{1, 0, 1}, Case{0, 0, -1}, Case{0, 1, 1}}) {
        McPocketRecognitionSettings settings;
        settings.SetBodyOrientation(c.sense);
        settings.SetUseAttachedBlendFeatures(c.fromMarks);
        ASSERT_EQ(aqv_mcpocket_recognize_body(part.body, clusters, &settings).GetCode(), 0);
        ASSERT_EQ(angles.size(), 4u) << c.sense << c.fromMarks;
        if (plain.empty())
            plain = angles;
        // Exact comparison is right here, since changing the sign of a double does not round it.
        for (size_t i = 0; i < angles.size(); ++i)
            EXPECT_EQ(angles[i], c.sign * plain[i]) << c.sense << c.fromMarks;
        EXPECT_EQ(seenMode, c.sense); // switch 3 is the run's body sense during the run
        EXPECT_EQ(Mode3(), 1);
    }
}
