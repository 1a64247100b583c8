#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/CMfgRecognitionRun.h"
#include "featuremodel/PocketIdMarks.h"
#include "featuremodel/QVOutcome.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeometryRecordCaches.h"
#include "FeatureModelFixtures.h"
#include "pk/api/pk.h"

namespace {

int Code(const QVCodeCategory& category, const char* name) {
    for (int i = 0; i < category.GetCount(); ++i)
        if (std::strcmp(category.GetEntry(i).name, name) == 0) return make_category_error_code(category, i);
    return -1;
}

int g_deaths = 0;

class PlainFeature : public CMfgFeature {
public:
    ~PlainFeature() override { ++g_deaths; }
    int GetType() override { return 45; }
    void GetFaces(AQVList<int>&) override {}
};

// A process that emits the notifications its script names, stops when one of them is answered
// with 0, and hands back its features.
class ScriptedProcess : public CMfgRecognitionRun {
public:
    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override {
        seenWork = *workBody;
        seenReference = *referenceBody;
        for (auto& step : script)
            if (aqv_notify_application(step.first, step.second) == 0) return 0;
        for (int i = 0; i < produce; ++i) features.AddTail(new PlainFeature);
        return produce;
    }
    const CMfgRecognitionOptions& Options() const { return options; }

    std::vector<std::pair<int, void*>> script;
    int produce = 2;
    int seenWork = 0, seenReference = 0;
};

std::vector<int> g_events;
std::vector<double> g_percents;
int g_reply = 1;

int Progress(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    g_percents.push_back(record->GetInfo() ? record->GetInfo()->GetProgress() : -1.0);
    return g_reply;
}

class Manager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(fmtest::StartKernel());
        const PK_AXIS2_sf_t basis = fmtest::ZFrame();
        ASSERT_EQ(PK_BODY_create_solid_block(10.0, 10.0, 10.0, &basis, &body), PK_ERROR_no_errors);
        g_events.clear();
        g_percents.clear();
        g_reply = 1;
        g_deaths = 0;
        ASSERT_EQ(manager.Initialize(&body), 1);
        manager.SetProgressCallback(&Progress);
    }
    void TearDown() override {
        manager.Release();
        aqv_register_notifications(nullptr, nullptr);
        if (body) PK_ENTITY_delete(1, &body);
    }
    int FirstCode() { return manager.GetFirstMessage() ? manager.GetFirstMessage()->GetCode() : -1; }

    PK_BODY_t body = 0;
    CCorvaneManager manager;
};

TEST_F(Manager, RunsOnACopyAndKeepsOneSuccessRecord) {
    ScriptedProcess process;
    ASSERT_EQ(manager.Recognize(&process), 1);
    EXPECT_NE(process.seenWork, 0);
    EXPECT_NE(process.seenWork, body);
    EXPECT_EQ(process.seenReference, body);
    EXPECT_EQ(manager.GetMessageCount(), 1);
    EXPECT_EQ(FirstCode(), 0);
    CMfgPtrList all;
    EXPECT_EQ(manager.GetContainer()->GetAllFeatures(all), 2);
    EXPECT_STREQ(aqv_get_library_name(), "Corvane");

    // A second run replaces the working copy, deleting the first one.
    const int firstCopy = manager.GetWorkingCopy();
    ASSERT_EQ(manager.Recognize(&process), 1);
    EXPECT_NE(manager.GetWorkingCopy(), firstCopy);
    PK_CLASS_t cls = 0;
    EXPECT_NE(PK_ENTITY_ask_class(firstCopy, &cls), PK_ERROR_no_errors);
    CMfgPtrList current;
    EXPECT_EQ(manager.GetContainer()->GetCurrentFeatures(current), 2);
    EXPECT_EQ(manager.GetContainer()->GetFeatureCount(), 4);
    manager.Release();
    EXPECT_EQ(g_deaths, 4);
}

// What an earlier run left in the geometry record tables and the pocket marks is gone when the
// next run starts.
TEST_F(Manager, ARunStartsWithEmptyRecognitionCaches) {
    StoreGeometryRecord(101, new GeometryRecord);
    StoreSurfaceGeometryRecord(102, new SurfaceGeometryRecord);
    aqv_set_pocket_id_mark(7, 2);
    ScriptedProcess process;
    ASSERT_EQ(manager.Recognize(&process), 1);
    EXPECT_EQ(GetGeometryRecordCount(), 0);
    EXPECT_EQ(GetSurfaceGeometryRecordCount(), 0);
    EXPECT_EQ(aqv_get_pocket_id_mark(7), 0);
    EXPECT_EQ(aqv_count_pocket_id_marks(), 0);
}

// The clean-up releases the simplified-geometry cache's definition objects; the next cache use
// makes them again and still finds the entries stored before.
TEST_F(Manager, CleanUpReleasesTheSimplifiedGeometryDefinitions) {
    int nFaces = 0;
    PK_FACE_t* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &nFaces, &faces), PK_ERROR_no_errors);
    ASSERT_GT(nFaces, 0);
    const MILEntity face(faces[0]);
    PK_MEMORY_free(faces);
    SetFaceSimGeomText("0", face);
    ASSERT_NE(GetSimGeomCurveAttribDef(), nullptr);
    ASSERT_NE(GetSimGeomSurfaceAttribDef(), nullptr);
    manager.Release();
    EXPECT_EQ(GetSimGeomCurveAttribDef(), nullptr);
    EXPECT_EQ(GetSimGeomSurfaceAttribDef(), nullptr);
    char* text = GetFaceSimGeomText(face);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "0");
    delete[] text;
    EXPECT_NE(GetSimGeomSurfaceAttribDef(), nullptr);
    DeleteFaceSimGeomText(face);
}

// The library's state flag reads 1 while a manager is attached to a part and 0 once it is released;
// a manager that cannot attach leaves it alone.
TEST_F(Manager, TheStateFlagTellsWhetherAManagerIsAttached) {
    // Reads the flag and leaves it as it was.
    const auto flag = [] {
        int probe = 0;
        const int value = ExchangeQVStateFlag(&probe);
        int back = value;
        ExchangeQVStateFlag(&back);
        return value;
    };
    EXPECT_EQ(flag(), 1);  // attached by the fixture
    manager.Release();
    EXPECT_EQ(flag(), 0);
    auto saved = CCorvaneManager::ms_MakeContainer;
    CCorvaneManager::ms_MakeContainer = []() -> CMfgFeatureContainer* { return nullptr; };
    EXPECT_EQ(manager.Initialize(&body), 0);
    CCorvaneManager::ms_MakeContainer = saved;
    EXPECT_EQ(flag(), 0);
    ASSERT_EQ(manager.Initialize(&body), 1);
    EXPECT_EQ(flag(), 1);
}

TEST_F(Manager, FailingRunThenSuccessKeepsOnlyTheSecondRecord) {
    ScriptedProcess failing;
    failing.produce = 0;
    EXPECT_EQ(manager.Recognize(&failing), 0);
    EXPECT_EQ(FirstCode(), make_category_error_code(CORVANE_ERROR_CATEGORY, 8));
    ScriptedProcess working;
    EXPECT_EQ(manager.Recognize(&working), 1);
    EXPECT_EQ(manager.GetMessageCount(), 1);
    EXPECT_EQ(FirstCode(), 0);
    EXPECT_EQ(manager.Recognize(nullptr), 0);
}

TEST_F(Manager, RelayedPercentagesAndFailureRecords) {
    ScriptedProcess process;
    int four = 4;
    QVOutcome failure(make_category_error_code(CFL_REJECTION_CATEGORY, 1));
    const int processed = Code(WHL_EVENT_CATEGORY, "QVHOLE_CHAIN_FEATURE_PROCESSED");
    process.script = {{Code(WHL_EVENT_CATEGORY, "QVHOLE_CHAINS_TO_PROCESS"), &four},
                      {processed, nullptr},
                      {processed, nullptr},
                      {processed, nullptr},
                      {processed, nullptr},
                      {Code(QV_BASE_CATEGORY, "QV_FAILED"), &failure},
                      {Code(WHL_EVENT_CATEGORY, "QVHOLE_POST_FEATURE_RECOG"), nullptr},
                      {Code(COMMON_EVENT_CATEGORY, "ABORT_STATUS"), nullptr},
                      {999999, nullptr}};
    ASSERT_EQ(manager.Recognize(&process), 1);
    // The last event is the manager asking whether the application wants to stop.
    const std::vector<int> events = {13, 13, 13, 13, 3, 13, 1};
    const std::vector<double> percents = {13, 15, 18, 18, -1, -1, -1};
    EXPECT_EQ(g_events, events);
    EXPECT_EQ(g_percents, percents);
    ASSERT_EQ(manager.GetMessageCount(), 2);
    EXPECT_EQ(FirstCode(), failure.GetCode());
}

TEST_F(Manager, ZeroReplyFromTheApplicationStopsTheRun) {
    ScriptedProcess process;
    process.script = {{Code(AQV_EVENT_CATEGORY, "PRE_FEATURE_EXTRACT"), nullptr},
                      {Code(AQV_EVENT_CATEGORY, "PRE_FEATURE_EXTRACT"), nullptr}};
    g_reply = 0;
    EXPECT_EQ(manager.Recognize(&process), 0);
    EXPECT_EQ(g_events.size(), 1u);  // the callback is not asked again once it said stop
    EXPECT_EQ(manager.GetContainer()->GetFeatureCount(), 0);
}

TEST_F(Manager, FastRecognitionSwitchSetsTheMillingModeFlag) {
    ScriptedProcess process;
    CMfgRecognitionOptions options;
    options.SetFastRecognition(1);
    process.SetOptions(options);
    ASSERT_EQ(manager.Recognize(&process), 1);
    GeneralRecognitionOptions mill;
    process.Options().GetMillOptions(mill);
    EXPECT_EQ(mill.GetFastRecognitionActive(), 1);
}

TEST_F(Manager, InitializeKeepsTheOldContainerWhenANewOneCannotBeMade) {
    CMfgFeatureContainer* before = manager.GetContainer();
    auto saved = CCorvaneManager::ms_MakeContainer;
    CCorvaneManager::ms_MakeContainer = []() -> CMfgFeatureContainer* { throw 1; };
    EXPECT_EQ(manager.Initialize(&body), 0);
    CCorvaneManager::ms_MakeContainer = saved;
    EXPECT_EQ(manager.GetContainer(), before);
}

TEST(ManagerRelay, FailureWithoutCurrentManagerIsDropped) {
    aqv_set_current_manager(nullptr);
    QVOutcome failure(101);
    EXPECT_EQ(CCorvaneManager::NotificationRelay(make_category_error_code(QV_BASE_CATEGORY, 0), &failure), 1);
}

TEST(ManagerLibraryName, ApplicationNameIsKept) {
    aqv_set_library_name("Mine");
    EXPECT_STREQ(aqv_get_library_name(), "Mine");
    CCorvaneManager m;
    m.RegroupFeatures();
    EXPECT_STREQ(aqv_get_library_name(), "Mine");
    aqv_set_library_name(nullptr);
}

// The library name is the prefix of the attribute definitions, and a nested run's name gives the
// outer one back when the nested run ends.
TEST(ManagerLibraryName, IsTheAttributePrefixAndNestsAsAStack) {
    ClearAttribNamePrefix();
    aqv_set_library_name("Outer");
    EXPECT_STREQ(GetAttribNamePrefix(), "Outer");
    PushAttribNamePrefix("Inner");
    EXPECT_STREQ(aqv_get_library_name(), "Inner");
    PopAttribNamePrefix();
    EXPECT_STREQ(aqv_get_library_name(), "Outer");
    aqv_set_library_name(nullptr);
    EXPECT_EQ(aqv_get_library_name(), nullptr);
    ClearAttribNamePrefix();
}

}  // namespace
