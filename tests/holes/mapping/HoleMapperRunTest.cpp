// Whole hole-mapping runs on the fixture parts: what the mapper hands out for each part and switch,
// the progress it reports and how the replies steer it, the suppression of the hole faces, local
// runs on picked faces, and the factory the processes reach through the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AllocationFailure.h"
#include "HoleFixtures.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleStepAttributes.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgMappingContext.h"

using holefixtures::HoleFixture;
using holefixtures::HoleFixtureOptions;
using holefixtures::MakeHoleFixture;

namespace {

// The progress the mapper reports, and the reply to give at one code.
struct ProgressLog {
    // Pairs of event code and progress in the order they came. A record without progress
    // information is logged as -1.0.
    std::vector<std::pair<int, double>> events;
    // The default of -1 equals none of the codes the mapper reports, so each report is answered
    // with "go on".
    int stopAt = -1;
};
// Kept global because the callback is a plain function that gets nothing but the progress record.
ProgressLog g_holeProgress;

// The event is logged before the reply is chosen, so the report at which a run is stopped is in
// the log as well.
int RecordHoleProgress(CMfgProgressRecord* record) {
    const int code = record->GetEvent();
    g_holeProgress.events.push_back({code, record->GetInfo() ? record->GetInfo()->GetProgress() : -1.0});
    return code == g_holeProgress.stopAt ? 0 : 1;
}

std::vector<int> TypesOf(const CMfgPtrList& features) {
    std::vector<int> out;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        out.push_back(static_cast<CMfgFeature*>(features.GetNext(pos))->GetType());
    return out;
}

// The list is emptied after the deletes, so calling this again, as the destructor of HoleRun may,
// finds nothing to delete.
void DeleteMapped(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) delete static_cast<CMfgFeature*>(features.GetNext(pos));
    features.RemoveAll();
}

int FaceCount(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    return faces.num_entry();
}

// One run of a hole mapper linked to an automatic process on a working copy of the part.
struct HoleRun {
    // The mapper works on a copy and the reference stays as it was made, so a test can compare the
    // two bodies after faces have been removed.
    explicit HoleRun(HoleFixture kind, bool nurbs = false) {
        HoleFixtureOptions o;
        o.nurbs = nurbs;
        reference = MakeHoleFixture(kind, o);
        working = QVBody(reference).Copy().GetTag();
        // Clears the events and the stop code of the run before. A test that wants to stop at some
        // code must therefore set it after the run is made.
        g_holeProgress = ProgressLog{};
        aqv_set_progress_callback(&RecordHoleProgress);
    }
    ~HoleRun() {
        DeleteMapped(features);
        // The callback is global too, so it is taken out here to keep later tests from writing to
        // this log.
        aqv_set_progress_callback(nullptr);
    }
    // The options have to be on the process before the mapper runs, since the mapper gets them
    // through its link to the process.
    int Map(CMfgHoleMapper& mapper, const HoleRecognitionOptions& hole = HoleRecognitionOptions()) {
        CMfgRecognitionOptions options;
        options.SetHoleOptions(hole);
        process.SetOptions(options);
        mapper.SetAutomaticProcess(&process);
        CMfgMappingContext context(reference);
        int from = working, to = reference;
        // The map leads from the faces of the working copy to those of the reference, which is the
        // body the context was made for.
        context.SetFaceMap(context.BuildFaceMap(&from, &to));
        int out = 0;
        return mapper.Map(&working, features, &out, &context);
    }
    int reference = 0, working = 0;
    // The tests declare their mapper after the run, so the mapper is destroyed before the process
    // it points to.
    CMfgAutomaticProcess process;
    CMfgPtrList features;
};

TEST(HoleMapperRun, EachPartGivesItsKindOfHoleFeature) {
    struct Case {
        HoleFixture part;
        std::vector<int> types;
    } cases[] = {
        {HoleFixture::Counterbore, {11}},
        {HoleFixture::Countersink90, {13}},
        {HoleFixture::Counterdrill, {12}},
        {HoleFixture::ThroughHole, {14}},
        {HoleFixture::BlindDrillPoint, {14}},
        {HoleFixture::TaperThrough, {15}},
    };
    // Each part is run as it is and again as NURBS, and the same types are expected: the result
    // must not depend on how the surfaces are stored.
    for (bool nurbs : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(holefixtures::HoleFixtureName(c.part)) + (nurbs ? " (NURBS)" : ""));
            HoleRun run(c.part, nurbs);
            CMfgHoleMapper mapper;
            mapper.SetSuppressHoles(0);
            EXPECT_EQ(run.Map(mapper), 1);
            EXPECT_EQ(TypesOf(run.features), c.types);
        }
}

TEST(HoleMapperRun, TheSwitchesChooseWhatIsMapped) {
    struct Case {
        const char* name;
        int compound, simple, userDefined;
        std::vector<int> types;
    } cases[] = {
        {"compound holes only", 1, 0, 0, {11}},
        {"plain chains only", 0, 1, 0, {2}},
        // With no user template active, the switch would leave nothing to match and map: the run
        // maps as without it.
        {"user templates only, none active", 1, 1, 1, {11}},
    };
    // In the last case plain and compound mapping are both on, yet type 11 is all that comes out.
    // A hole matched as compound is not mapped again as a plain chain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoleRun run(HoleFixture::Counterbore);
        CMfgHoleMapper mapper;
        mapper.SetSuppressHoles(0);
        mapper.SetMapCompoundHoles(c.compound);
        mapper.SetMapSimpleHoles(c.simple);
        HoleRecognitionOptions hole;
        hole.SetUserDefinedCompoundHole(c.userDefined);
        EXPECT_EQ(run.Map(mapper, hole), 1);
        EXPECT_EQ(TypesOf(run.features), c.types);
        if (c.types == std::vector<int>{2}) {
            CMfgPtrList::POSITION head = run.features.GetHeadPosition();
            auto* chain = dynamic_cast<CMfgHoleChain*>(static_cast<CMfgFeature*>(run.features.GetNext(head)));
            ASSERT_NE(chain, nullptr);
            CMfgPtrList members;
            chain->GetHoleFeatures(members);
            // A plain chain keeps each piece as a member of its own. The counterbore thus gives a
            // single feature with at least two holes in it.
            EXPECT_GE(members.GetCount(), 2) << "the bore and the drilled hole";
        }
    }
}

// Arms an allocation failure at the progress report that comes right before the recognition entry.
long g_failAfterAllocations = -1;
// The counter is set back to -1 once used, so a later report with code 2 does not arm the failure
// a second time.
int ArmFailureBeforeRecognition(CMfgProgressRecord* record) {
    if (record->GetEvent() == 2 && g_failAfterAllocations >= 0) {
        holetest::FailAllocationAfter(g_failAfterAllocations);
        g_failAfterAllocations = -1;
    }
    return 1;
}

// A step that throws inside the recognition entry comes back as the entry's exception status; the
// run fails (result 0, nothing handed out) as when the exception leaves the entry.
TEST(HoleMapperRun, AStepThatThrowsInsideTheEntryFailsTheRun) {
    // The allocations of the scratch attributes on this part: the failure comes right after them.
    const int probe = MakeHoleFixture(HoleFixture::Counterbore);
    ASSERT_NE(probe, 0);
    const long before = holetest::AllocationCount();
    // Done once on another copy of the part just to count its allocations. That number is how many
    // may succeed in the real run before one fails.
    AttachUtilAttributes(probe);
    const long attach = holetest::AllocationCount() - before;
    RemoveUtilAttributes(probe);

    HoleRun run(HoleFixture::Counterbore);
    CMfgHoleMapper mapper;
    mapper.SetSuppressHoles(0);
    // Must come after the run is made, because its constructor installs the recording callback.
    aqv_set_progress_callback(&ArmFailureBeforeRecognition);
    g_failAfterAllocations = attach;
    const int result = run.Map(mapper);
    // Disarmed before the checks, so that a failure still pending cannot hit the allocations of
    // the test itself.
    holetest::FailAllocationAfter(-1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(run.features.GetCount(), 0);
}

TEST(HoleMapperRun, AFaceWithoutHolesReportsTheEarlyEndAndGivesNothing) {
    HoleRun run(HoleFixture::CylindricalBoss);
    CMfgHoleMapper mapper;
    // A part without holes is no failure: the result is 1 with an empty list, and the progress
    // still ends at 100.
    EXPECT_EQ(run.Map(mapper), 1);
    EXPECT_TRUE(run.features.IsEmpty());
    ASSERT_GE(g_holeProgress.events.size(), 3u);
    EXPECT_EQ(g_holeProgress.events[0], std::make_pair(2, 0.0));
    EXPECT_EQ(g_holeProgress.events[1], std::make_pair(4, 20.0));
    EXPECT_EQ(g_holeProgress.events.back(), std::make_pair(4, 100.0));
}

// A refused report skips the step it announces and what depends on it, but the run still returns
// 1. Refusing code 2 leaves no feature, while refusing 5 or 8 still gives one and leaves the faces
// in place.
TEST(HoleMapperRun, TheRepliesSteerTheRun) {
    struct Case {
        const char* name;
        int stopAt;
        size_t features;
        bool suppressed;
    } cases[] = {
        {"stop at the start", 2, 0, false},
        {"no matching, so no suppression either", 5, 1, false},
        {"no suppression", 8, 1, false},
        {"every step", -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HoleRun run(HoleFixture::Counterbore);
        g_holeProgress.stopAt = c.stopAt;
        // The flag is global, so it is set before the run and again after it. A stop in one case
        // would otherwise carry over into the next.
        aqv_set_continue_flag(1);
        CMfgHoleMapper mapper;
        const int before = FaceCount(run.working);
        EXPECT_EQ(run.Map(mapper), 1);
        EXPECT_EQ(static_cast<size_t>(run.features.GetCount()), c.features);
        EXPECT_EQ(FaceCount(run.working) < before, c.suppressed);
        // The copy started with as many faces as the reference, so one count taken before the run
        // serves for both bodies.
        EXPECT_EQ(FaceCount(run.reference), before) << "the caller's body is never changed";
        aqv_set_continue_flag(1);
    }
    // A new run clears the stop code, so each report is answered with 1 and the full sequence of
    // codes is logged.
    HoleRun run(HoleFixture::Counterbore);
    // Code 1 is the stop question put before the compound matching.
    const std::vector<int> expected = {2, 4, 1, 5, 7, 8, 10};
    CMfgHoleMapper mapper;
    run.Map(mapper);
    std::vector<int> codes;
    for (const auto& e : g_holeProgress.events) codes.push_back(e.first);
    EXPECT_EQ(codes, expected);
}

TEST(HoleMapperRun, WithoutContextProcessOrBodyNothingIsDone) {
    HoleRun run(HoleFixture::Counterbore);
    CMfgHoleMapper mapper;
    int out = -1;
    // A missing context is the one case here that gives 0. A missing process or body counts as
    // nothing to do and gives 1.
    EXPECT_EQ(mapper.Map(&run.working, run.features, &out, nullptr), 0);
    CMfgMappingContext context(run.reference);
    EXPECT_EQ(mapper.Map(&run.working, run.features, &out, &context), 1) << "no process";
    // Without a process the body is passed through, so a caller can go on with the output tag as
    // if the mapper had run.
    EXPECT_EQ(out, run.working);
    mapper.SetAutomaticProcess(&run.process);
    int none = 0;
    EXPECT_EQ(mapper.Map(&none, run.features, &out, &context), 1);
    EXPECT_TRUE(run.features.IsEmpty());
}

TEST(HoleMapperRun, ABodyOfUntrustedSenseKeepsItsFaces) {
    HoleRun run(HoleFixture::Counterbore);
    CMfgHoleMapper mapper;
    // Suppression is left at its default, under which the full run above does remove faces. The
    // unchanged count is therefore due to the body sense.
    mapper.SetBodySense(0);
    const int before = FaceCount(run.working);
    run.Map(mapper);
    EXPECT_EQ(FaceCount(run.working), before);
}

TEST(HoleMapperRun, LocalRunsFindTheHolesOfThePickedFaces) {
    const int reference = MakeHoleFixture(HoleFixture::Counterbore);
    const int working = QVBody(reference).Copy().GetTag();
    std::vector<int> cylinders;
    for (int f : holefixtures::HoleFixtureFaces(working))
        if (GetFaceSurfaceKind(QVFace(f)) == 1) cylinders.push_back(f);
    ASSERT_GE(cylinders.size(), 2u);
    for (int mode : {CMfgLocalProcess::FacePick, CMfgLocalProcess::SmartFacePick}) {
        SCOPED_TRACE(mode);
        CMfgLocalProcess process;
        CMfgHoleMapper mapper;
        // Both modes run on the same working body, so its faces must stay in place for the second
        // pass.
        mapper.SetSuppressHoles(0);
        mapper.SetLocalProcess(&process);
        mapper.SetLocalMode(mode);
        AQVList<int> picks;
        // A single cylinder face is picked. The plain mode must find the hole from it, and the
        // smart mode must also add faces to the list passed in.
        picks.Add(cylinders[0]);
        CMfgMappingContext context(reference);
        int from = working, to = reference;
        context.SetFaceMap(context.BuildFaceMap(&from, &to));
        CMfgPtrList features;
        // The tag is passed by pointer, so a fresh variable is used in each pass and the original
        // stays known.
        int work = working, out = 0;
        EXPECT_EQ(mapper.MapLocal(picks, &work, features, &out, &context), 1);
        EXPECT_FALSE(features.IsEmpty());
        if (mode == CMfgLocalProcess::SmartFacePick) {
            EXPECT_GT(picks.GetCount(), 1) << "picks grow across concave edges";
        }
        DeleteMapped(features);
    }
}

TEST(HoleMapperRegistration, TheProcessesGetAHoleMapperThatFollowsTheirSwitches) {
    // The registry is shared by the whole program, so the factory found here is put back at the
    // end of the test.
    const CMfgMapperFactory before = FindMapperFactory(CMfgMapperKind::Hole);
    RegisterHoleMappers();
    // Registering twice must be harmless: the lookup afterwards still gives the same factory.
    RegisterHoleMappers();
    EXPECT_EQ(FindMapperFactory(CMfgMapperKind::Hole), &CreateHoleMapperForProcess);
    // taken: whether a later mapper of the run takes the suppressed body.
    struct Case {
        int holes, compound, pockets, structural, taken;
        int mapSimple, mapCompound, suppress;
    } cases[] = {
        {1, 1, 1, 0, 1, 1, 1, 1},
        {0, 1, 1, 0, 1, 0, 1, 1},
        {1, 0, 0, 0, 1, 1, 0, 0},
        {0, 0, 0, 1, 1, 1, 1, 1},
        {1, 1, 1, 0, 0, 1, 1, 0},
        {0, 0, 0, 1, 0, 1, 1, 0},
    };
    // Row two has holes off and loses plain mapping. Row four has all recognition off but is
    // structural, and everything is on. In the last two rows the suppressed body is not taken, so
    // suppression is off whatever the other switches say.
    for (const Case& c : cases) {
        CMfgAutomaticProcess process;
        process.SetRecognizeHoles(c.holes);
        process.SetRecognizeCompoundHoles(c.compound);
        process.SetRecognizePockets(c.pockets);
        process.SetIncludeFilletedPockets(c.pockets);
        CMfgMapperRequest request{CMfgMapperKind::Hole};
        request.process = &process;
        request.structuralMode = c.structural;
        request.suppressedBodyTaken = c.taken;
        // The mapper made by the registry belongs to the caller. The unique_ptr deletes it before
        // the process it was made for goes out of scope.
        std::unique_ptr<CMfgModuleMapper> made(CreateRegisteredMapper(request));
        auto* mapper = dynamic_cast<CMfgHoleMapper*>(made.get());
        ASSERT_NE(mapper, nullptr);
        EXPECT_EQ(mapper->GetMapSimpleHoles(), c.mapSimple);
        EXPECT_EQ(mapper->GetMapCompoundHoles(), c.mapCompound);
        EXPECT_EQ(mapper->GetSuppressHoles(), c.suppress);
    }
    CMfgMapperRequest orphan{CMfgMapperKind::Hole};
    // The switches come from the process, so a request without one gives no mapper.
    EXPECT_EQ(CreateHoleMapperForProcess(orphan), nullptr);
    RegisterMapperFactory(CMfgMapperKind::Hole, before);
}

}  // namespace

namespace {

// The attribute definition serves as the sign that the hole library is started. It must be there
// while the outer mapper lives, outlast the inner compound mapper, and be gone after the outer
// scope ends.
TEST(CompoundHoleMapperLife, TheCompoundMapperOfARunLeavesTheHoleLibraryStarted) {
    holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    {
        CMfgHoleMapper mapper;
        ASSERT_NE(GetHoleAttributeDef(), nullptr) << "the mapper starts the hole library";
        { CMfgCompoundHoleMapper compound; }
        EXPECT_NE(GetHoleAttributeDef(), nullptr) << "the compound mapper made inside a run stops nothing";
    }
    EXPECT_EQ(GetHoleAttributeDef(), nullptr) << "the mapper that started the library stops it";
}

}  // namespace
