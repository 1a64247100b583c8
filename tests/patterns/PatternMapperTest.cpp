// The pattern mapper on hole features made in memory (no kernel): the progress it reports, the
// switches, the withholding of square grids from the circular stage and the resolution of
// patterns that share holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/QVHoleRecords.h"
#include "patterns/CMfgPatternFeatureMapper.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMappingContext.h"

namespace {

constexpr double kTurn = 2 * 3.14159265358979;

int g_face = 100;

// A simple through hole of radius r along Z at (x, y), 10 long.
CMfgSimpleHole* MakeHole(double x, double y, double r) {
    auto* hole = new CMfgSimpleHole;
    hole->SetCategory(0);
    auto* chain = new QVHoleChain;
    chain->axisPosition = QVPosition(x, y, 0);
    chain->origin = QVPosition(x, y, 10);
    chain->direction[2] = 1.0;
    chain->chainType = 2;
    hole->SetHoleChain(chain);
    auto* record = new QVHoleFeature;
    record->faces.Append(g_face++);
    record->shape = 1;
    record->volumeType = 1;
    auto* cone = new QVHoleConeParam(record);
    cone->radius = r;
    cone->depth = 10;
    cone->axis[2] = 1.0;
    record->param = cone;
    auto* segment = new CMfgHoleFeature;
    segment->SetHoleFeature(record);
    CMfgPtrList segments;
    segments.AddTail(segment);
    hole->AddHoleFeatures(segments);
    return hole;
}

std::vector<int> g_codes;
int g_stopAt = -1;  // the code answered with 0 (a stop), -1 for none
// The step's own codes; the stop questions (event 1) are left out.
int RecordProgress(CMfgProgressRecord* record) {
    if (record->GetEvent() != 1) g_codes.push_back(record->GetEvent());
    return record->GetEvent() == g_stopAt ? 0 : 1;
}

struct MapperRun {
    CMfgPtrList features;
    std::vector<CMfgFeature*> holes;
    int result = 0;
    bool withContext = true;

    CMfgFeature* Add(double x, double y, double r = 3) {
        CMfgFeature* h = MakeHole(x, y, r);
        holes.push_back(h);
        features.AddTail(h);
        return h;
    }
    void Map(int linear = 1, int rectangular = 1, int circular = 1) {
        CMfgAutomaticProcess process;
        CMfgRecognitionOptions options;
        process.GetOptions(options);
        PatternRecognitionOptions switches;
        options.GetPatternOptions(switches);
        switches.SetLinearPattern(linear);
        switches.SetRectangularPattern(rectangular);
        switches.SetCircularPattern(circular);
        options.SetPatternOptions(switches);
        process.SetOptions(options);
        CMfgMappingContext context;
        CMfgPatternFeatureMapper mapper;
        mapper.SetAutomaticProcess(&process);
        int body = 1, out = 0;
        g_codes.clear();
        aqv_set_progress_callback(&RecordProgress);
        result = mapper.Map(&body, features, &out, withContext ? &context : nullptr);
        aqv_set_progress_callback(nullptr);
    }
    std::vector<CMfgPatternFeature*> Patterns() {
        std::vector<CMfgPatternFeature*> out;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            if (auto* p = dynamic_cast<CMfgPatternFeature*>(static_cast<CMfgFeature*>(features.GetNext(pos))))
                out.push_back(p);
        return out;
    }
    ~MapperRun() {
        // Patterns delete the members they alone hold; the plain holes left go by hand.
        std::vector<CMfgFeature*> left;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            left.push_back(static_cast<CMfgFeature*>(features.GetNext(pos)));
        std::vector<CMfgFeature*> patterns, plain;
        for (CMfgFeature* f : left) (dynamic_cast<CMfgPatternFeature*>(f) ? patterns : plain).push_back(f);
        for (CMfgFeature* f : patterns) delete f;
        for (CMfgFeature* f : plain)
            if (CMfgFeature::IsLiveFeature(f)) delete f;
    }
};

std::vector<CMfgFeature*> Members(CMfgPatternFeature* p) {
    CMfgPtrList list;
    p->GetInstanceFeatures(list);
    std::vector<CMfgFeature*> out;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(list.GetNext(pos)));
    return out;
}

TEST(PatternMapper, ProgressAndSwitches) {
    {
        MapperRun run;
        run.Map();
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(g_codes, (std::vector<int>{47, 49})) << "no hole: the step still opens and closes";
    }
    struct Case {
        const char* what;
        int linear, rectangular, circular;
        int patterns, type;
    };
    for (const Case& c : std::vector<Case>{{"all on", 1, 1, 1, 1, 36}, {"linear off", 0, 1, 1, 0, 0}}) {
        MapperRun run;
        for (int k = 0; k < 4; ++k) run.Add(10.0 * k, 0);
        run.Map(c.linear, c.rectangular, c.circular);
        EXPECT_EQ(run.result, 1) << c.what;
        EXPECT_EQ(g_codes.front(), 47) << c.what;
        EXPECT_EQ(g_codes.back(), 49) << c.what;
        const auto patterns = run.Patterns();
        ASSERT_EQ(static_cast<int>(patterns.size()), c.patterns) << c.what;
        if (c.patterns) {
            EXPECT_EQ(patterns[0]->GetType(), c.type);
            EXPECT_EQ(patterns[0]->GetInstanceCount(), 4);
            EXPECT_EQ(run.features.GetCount(), 1) << "the members leave the list";
        } else {
            EXPECT_EQ(run.features.GetCount(), 4);
        }
    }
}

// As the feature-model manager does: the searches' callback goes to the progress callback as 48.
int RelayPatternCallback(int code, ...) {
    if (code != CodeOf(PATTERN_EVENT_CATEGORY, "PATTERN_CALLBACK")) return 1;
    CMfgProgressRecord record(48, nullptr);
    return aqv_invoke_progress_callback(&record);
}

TEST(PatternMapper, StopsAndMissingInputs) {
    struct Case {
        const char* what;
        int stopAt;
        bool context;
        int result;
        std::vector<int> codes;
        int listed;  // features in the list afterwards
    };
    // A stop while the searches run ends the step without its closing code; the pattern already
    // made stays.
    for (const Case& c : std::vector<Case>{{"no context", -1, false, 0, {}, 4},
                                           {"stop at the start", 47, true, 0, {47}, 4},
                                           {"stop during the search", 48, true, 0, {47, 48}, 4}}) {
        MapperRun run;
        for (int k = 0; k < 4; ++k) run.Add(10.0 * k, 0);
        run.withContext = c.context;
        g_stopAt = c.stopAt;
        aqv_register_notifications(&RelayPatternCallback, nullptr);
        run.Map();
        aqv_register_notifications(nullptr, nullptr);
        g_stopAt = -1;
        aqv_set_continue_flag(1);
        EXPECT_EQ(run.result, c.result) << c.what;
        EXPECT_EQ(g_codes, c.codes) << c.what;
        EXPECT_EQ(run.features.GetCount(), c.listed) << c.what;
    }
}

TEST(PatternMapper, SquareGridIsWithheldFromTheCircularStage) {
    MapperRun run;
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0}) run.Add(x, y);
    run.Map();
    const auto patterns = run.Patterns();
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0]->GetType(), 37);
    EXPECT_EQ(patterns[0]->GetInstanceCount(), 4);
}

TEST(PatternMapper, HolesOfAnotherSizeStayOut) {
    MapperRun run;
    for (int k = 0; k < 4; ++k) run.Add(10.0 * k, 0);
    CMfgFeature* odd = run.Add(40, 0, 4);
    run.Map();
    const auto patterns = run.Patterns();
    ASSERT_EQ(patterns.size(), 1u);
    const auto members = Members(patterns[0]);
    EXPECT_EQ(members.size(), 4u);
    EXPECT_EQ(std::count(members.begin(), members.end(), odd), 0);
}

TEST(PatternMapper, ResearchListHoldsEachHoleOnce) {
    CMfgFeature* f[6];
    for (CMfgFeature*& p : f) p = MakeHole(0, 0, 1);
    std::vector<CMfgFeature*> research;
    const std::vector<CMfgFeature*> kept = {f[0], f[1]};
    // Two dropped patterns that share the circle's hole f[0] and the hole f[2].
    CMfgPatternFeatureMapper::AddResearchMembers({f[0], f[2], f[3]}, kept, research);
    CMfgPatternFeatureMapper::AddResearchMembers({f[1], f[2], f[4], f[4]}, kept, research);
    EXPECT_EQ(research, (std::vector<CMfgFeature*>{f[2], f[3], f[4]}));
    for (CMfgFeature* p : f) delete p;
}

TEST(PatternMapper, SharedHolesAreSearchedAgainOnce) {
    // A bolt circle of six about the origin, a row of three through two of its holes and a hole h
    // at (60, 0), and a 40 x 30 rectangle on h and the circle's hole at (20, 0). The circle keeps
    // its holes; the row and the rectangle go, and their other holes are searched again, h once.
    MapperRun run;
    for (int k = 0; k < 6; ++k) run.Add(20 * std::cos(kTurn * k / 6), 20 * std::sin(kTurn * k / 6));
    CMfgFeature* h = run.Add(60, 0);
    run.Add(20, -30);
    run.Add(60, -30);
    run.Map();
    EXPECT_EQ(run.result, 1);
    std::set<CMfgFeature*> listed;
    for (CMfgPtrList::POSITION pos = run.features.GetHeadPosition(); pos;) {
        auto* f = static_cast<CMfgFeature*>(run.features.GetNext(pos));
        EXPECT_TRUE(listed.insert(f).second) << "a feature stands twice in the list";
    }
    bool circle = false;
    for (CMfgPatternFeature* p : run.Patterns()) {
        const auto members = Members(p);
        const std::set<CMfgFeature*> distinct(members.begin(), members.end());
        EXPECT_EQ(distinct.size(), members.size()) << "a pattern holds one hole twice";
        EXPECT_LE(std::count(members.begin(), members.end(), h), 1);
        if (p->GetType() == 38 && members.size() == 6) circle = true;
    }
    EXPECT_TRUE(circle);
}

}  // namespace
