// Automatic runs with holes and pockets on a block with holes beside a pocket, when the suppression
// of the recognized holes fails: the hole features come out as in a run of the hole families
// alone, the failure is reported to the application, and the mapper after the hole mapper gets
// the body whole (the suppression undone) instead of one suppressed part of the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "HoleFixtures.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/QVOutcome.h"
#include "holes/HoleEntryPoints.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "pk/ops/BudgetSetting.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgModuleMapper.h"

using holefixtures::HoleFixture;
using holefixtures::HoleFixtureOptions;
using holefixtures::MakeHoleFixture;

namespace {

int BodyFaceCount(int body) {
    QVTagList faces;
    QVBody(body).GetAllFaces(faces);
    return faces.num_entry();
}

// The pocket mapper's place in the run: it notes how many faces the body it is given has, and
// finds nothing.
int g_pocketBodyFaces = -1;
class BodyNotingMapper : public CMfgModuleMapper {
public:
    int Map(int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext*) override {
        g_pocketBodyFaces = workBody ? BodyFaceCount(*workBody) : -1;
        if (outBody) *outBody = workBody ? *workBody : 0;
        return 1;
    }
};
CMfgModuleMapper* MakeBodyNotingMapper(const CMfgMapperRequest&) { return new BodyNotingMapper; }

// How the suppression is made to fail.
enum class Failure {
    None,
    ThrowInsideTheStep,      // the suppressor's first report throws, before any face goes
    ThrowAfterTheStep,       // the question after the suppressor's work throws: the faces have gone
    StopAfterTheStep,        // the question after the suppressor's work is answered "stop"
    SpentOperationBudget,    // every budgeted kernel operation of the suppression is cut off: the
                             // deletions that need the modeller's healing are refused, which is
                             // no failure of the suppression
};

struct FailureScript {
    Failure failure = Failure::None;
    bool armed = false;       // between the progress reports before and after the suppression
    int questionsAsked = 0;   // go-on questions while armed
    std::vector<int> failuresReported;  // codes of the QV_FAILED statuses notified
} g_script;

int ScriptedNotify(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    if (code == make_category_error_code(QV_BASE_CATEGORY, 0) && data)
        g_script.failuresReported.push_back(static_cast<QVOutcome*>(data)->GetCode());
    if (!g_script.armed) return 1;
    if (g_script.failure == Failure::ThrowInsideTheStep && code == make_category_error_code(WHL_EVENT_CATEGORY, 9))
        throw std::runtime_error("report refused");
    if (g_script.failure == Failure::ThrowAfterTheStep && code == make_category_error_code(COMMON_EVENT_CATEGORY, 15) &&
        ++g_script.questionsAsked == 2)
        throw std::runtime_error("question refused");
    if (g_script.failure == Failure::StopAfterTheStep && code == make_category_error_code(COMMON_EVENT_CATEGORY, 15) &&
        ++g_script.questionsAsked == 2)
        return 0;
    return 1;
}

// Arms the failure at the report before the suppression (code 8) and disarms it at the end (10).
int ScriptedProgress(CMfgProgressRecord* record) {
    const int code = record->GetEvent();
    if (code == 8) {
        g_script.armed = true;
        if (g_script.failure == Failure::SpentOperationBudget) kivu::pk::ops::SetOperationBudgetSeconds(1e-9);
    } else if (code == 10 && g_script.armed) {
        g_script.armed = false;
        if (g_script.failure == Failure::SpentOperationBudget) kivu::pk::ops::SetOperationBudgetSeconds(0);
    }
    return 1;
}

// A feature as the run hands it out: its type and its faces in order.
using Described = std::pair<int, std::vector<int>>;

struct RunResult {
    std::vector<Described> features;
    int pocketBodyFaces = -1;
};

RunResult RunAutomatic(bool nurbs, bool pockets, Failure failure) {
    HoleFixtureOptions o;
    o.nurbs = nurbs;
    int reference = MakeHoleFixture(HoleFixture::HolesBesidePocket, o);
    int working = QVBody(reference).Copy().GetTag();
    g_script = FailureScript{};
    g_script.failure = failure;
    g_pocketBodyFaces = -1;
    aqv_register_notifications(&ScriptedNotify, nullptr);
    aqv_set_progress_callback(&ScriptedProgress);
    kivu::pk::ops::SetOperationBudgetLog([](const std::string&) {});

    CMfgAutomaticProcess process;
    process.SetRecognizeHoles(1);
    process.SetRecognizeCompoundHoles(1);
    process.SetRecognizePockets(pockets ? 1 : 0);
    process.SetIncludeFilletedPockets(0);
    CMfgPtrList features;
    process.Run(&working, features, &reference);

    kivu::pk::ops::SetOperationBudgetLog({});
    kivu::pk::ops::SetOperationBudgetSeconds(0);
    aqv_set_progress_callback(nullptr);
    aqv_register_notifications(nullptr, nullptr);

    RunResult result;
    const std::vector<int> order = holefixtures::HoleFixtureFaces(reference);
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        AQVList<int> faces;
        feature->GetFaces(faces);
        // Faces by their place in the reference body, the same from one fixture body to the next.
        std::vector<int> tags;
        for (int i = 0; i < faces.GetCount(); ++i)
            tags.push_back(static_cast<int>(std::find(order.begin(), order.end(), faces[i]) - order.begin()));
        result.features.push_back({feature->GetType(), tags});
        delete feature;
    }
    result.pocketBodyFaces = g_pocketBodyFaces;
    QVBody(working).DeleteBody();
    QVBody(reference).DeleteBody();
    return result;
}

class HoleSuppressionFailure : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        RegisterHoleMappers();
        RegisterMapperFactory(CMfgMapperKind::McPocket, &MakeBodyNotingMapper);
    }
    void TearDown() override { RegisterMapperFactory(CMfgMapperKind::McPocket, nullptr); }
};

TEST_P(HoleSuppressionFailure, TheHolesAreKeptAndThePocketsGetTheBodyWhole) {
    HoleFixtureOptions o;
    o.nurbs = GetParam();
    const int probe = MakeHoleFixture(HoleFixture::HolesBesidePocket, o);
    ASSERT_NE(probe, 0);
    const int allFaces = BodyFaceCount(probe);
    QVBody(probe).DeleteBody();

    // The hole families alone: the counterbore and the blind hole.
    const RunResult holesOnly = RunAutomatic(GetParam(), false, Failure::None);
    ASSERT_EQ(holesOnly.features.size(), 2u);
    EXPECT_EQ(holesOnly.pocketBodyFaces, -1) << "no pocket mapper runs";

    // With the pockets the holes are suppressed before the pocket mapper runs.
    const RunResult suppressed = RunAutomatic(GetParam(), true, Failure::None);
    EXPECT_EQ(suppressed.features, holesOnly.features);
    EXPECT_LT(suppressed.pocketBodyFaces, allFaces);
    EXPECT_GT(suppressed.pocketBodyFaces, 0);

    struct Case {
        const char* name;
        Failure failure;
        bool failed;   // the suppression fails: reported to the application and undone
        bool stands;   // the suppression stands as without a failure
    } cases[] = {
        {"the suppressor throws before any face goes", Failure::ThrowInsideTheStep, true, false},
        {"a stop asked for after the faces went is no failure", Failure::StopAfterTheStep, false, true},
        {"an exception leaves the suppression after the faces went", Failure::ThrowAfterTheStep, true, false},
        {"a spent operation budget refuses the healed deletions", Failure::SpentOperationBudget, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = RunAutomatic(GetParam(), true, c.failure);
        EXPECT_EQ(run.features, holesOnly.features) << "the recognized holes are all handed out";
        if (c.failed) {
            EXPECT_EQ(run.pocketBodyFaces, allFaces) << "the pocket mapper gets the body with its hole faces";
            EXPECT_EQ(g_script.failuresReported, std::vector<int>{aqv_hole_exception_status_code()});
        } else if (c.stands) {
            EXPECT_EQ(run.pocketBodyFaces, suppressed.pocketBodyFaces) << "nothing is undone";
            EXPECT_TRUE(g_script.failuresReported.empty());
        } else {
            // The openings that the faces around close need no healing and still go.
            EXPECT_GT(run.pocketBodyFaces, 0);
            EXPECT_LE(run.pocketBodyFaces, allFaces);
            EXPECT_TRUE(g_script.failuresReported.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndNurbs, HoleSuppressionFailure, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Nurbs" : "Analytic"; });

}  // namespace
