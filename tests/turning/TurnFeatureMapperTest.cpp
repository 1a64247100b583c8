/*
 * Tests how the turn feature mapper takes in region records and how the region filter decides
 * which features stay. The mapper tests install a progress callback that logs event codes and
 * returns a preset answer, so the log shows how far a mapping ran and the answer steers it. That
 * log and answer are file-level state which the fixture resets before each test. The filter tests
 * need neither callback nor fixture: they build pocket features on the stack, attach mill-turn
 * information and read back the keep decision for a region type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/TurnRegions.h"
#include "ffeature/control/AqvNotification.h"
#include "process/CMfgMappingContext.h"
#include "turning/CMfgMillTurnProcess.h"
#include "process/MillTurnFeatureInfo.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnRegionFeatureFilter.h"

namespace {

std::vector<int> g_events;
// Returned for each event: 1 lets the mapping go on, 0 stops it.
int g_answer = 1;

int Record(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return g_answer;
}

// The direction is stored as given, so callers pass unit vectors. The caller deletes the returned
// record.
TqvRegionInfo* RecordAbout(double x, double y, double z) {
    auto* region = new TqvRegion(AQVList<int>(), 1);
    const double d[3] = {x, y, z}, p[3] = {1, 2, 3};
    region->SetAxisDirection(d);
    region->SetAxisPosition(p);
    auto* record = new TqvRegionInfo;
    record->SetRegion(region);
    return record;
}

class TurnMapper : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_answer = 1;
        aqv_set_progress_callback(&Record);
    }
    void TearDown() override {
        aqv_set_progress_callback(nullptr);
        // The flag outlives a single mapper, so it is set back to 1 for the tests that follow one
        // answering 0.
        aqv_set_continue_flag(1);
    }
};

TEST_F(TurnMapper, MapNeedsABodyAContextAndTheProcess) {
    CMfgMillTurnProcess process;
    CMfgMappingContext context(7);
    CMfgPtrList records, features;
    records.AddTail(RecordAbout(0, 0, 1));
    int body = 5, none = 0, out = 99;
    // Each case breaks one precondition and keeps the others met, so a result of 0 can be put down
    // to that one.
    struct Case {
        const char* name;
        int* body;
        CMfgMappingContext* context;
        int linked;
    } cases[] = {
        {"no body tag", nullptr, &context, 1},
        {"body tag 0", &none, &context, 1},
        {"no context", &body, nullptr, 1},
        {"no process", &body, &context, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgTurnFeatureMapper mapper;
        if (c.linked) mapper.SetMillTurnProcess(&process);
        mapper.SetRegionRecords(records);
        EXPECT_EQ(mapper.Map(c.body, features, &out, c.context), 0);
        // An empty log shows that Map returned before it asked about the region in the list.
        EXPECT_TRUE(g_events.empty());
    }
    EXPECT_EQ(features.GetCount(), 0);
    delete static_cast<TqvRegionInfo*>(records.RemoveHead());
}

// The sign follows the sum of the components. For the first case that is (0.6 + 0.6 - 1.3) / n =
// -0.1 / n, so the whole direction is reversed although x and y are positive. A sum of exactly 0,
// as in (r, -r, 0), leaves the direction alone.
TEST_F(TurnMapper, EachRegionAsksToGoOnAndTakesItsAxisThePositiveWay) {
    const double n = std::sqrt(0.6 * 0.6 + 0.6 * 0.6 + 1.3 * 1.3), r = std::sqrt(0.5);
    struct Case {
        const char* name;
        double d[3];
        double sign;
    } cases[] = {
        {"negative component sum", {0.6 / n, 0.6 / n, -1.3 / n}, -1.0},
        {"component sum 0", {r, -r, 0}, 1.0},
        {"along -z", {0, 0, -1}, -1.0},
        {"along +x", {1, 0, 0}, 1.0},
    };
    CMfgMillTurnProcess process;
    CMfgMappingContext context(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        CMfgPtrList records, features;
        records.AddTail(new TqvRegionInfo);  // no region: skipped without asking
        records.AddTail(RecordAbout(c.d[0], c.d[1], c.d[2]));
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        mapper.SetRegionRecords(records);
        int body = 5, out = 99;
        // No turned feature is recognized in this build: nothing is mapped and no body made.
        EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0);
        // Starting from 99 shows that Map itself writes the 0, even when it maps nothing.
        EXPECT_EQ(out, 0);
        EXPECT_EQ(features.GetCount(), 0);
        // Two records but one event: the record without a region adds none.
        EXPECT_EQ(g_events, std::vector<int>{25});
        double d[3], p[3];
        mapper.GetAxisDirection(d);
        mapper.GetAxisPoint(p);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(d[i], c.sign * c.d[i]);
        // Only the direction is reversed; the axis point keeps its z of 3 in the cases with sign
        // -1 too.
        EXPECT_EQ(p[2], 3.0);
        while (!records.IsEmpty()) delete static_cast<TqvRegionInfo*>(records.RemoveHead());
    }
}

TEST_F(TurnMapper, AStopAnswerEndsTheMappingAtOnce) {
    CMfgMillTurnProcess process;
    CMfgMappingContext context(7);
    CMfgPtrList records, features;
    records.AddTail(RecordAbout(0, 0, 1));
    records.AddTail(RecordAbout(0, 0, 1));
    CMfgTurnFeatureMapper mapper;
    mapper.SetMillTurnProcess(&process);
    mapper.SetRegionRecords(records);
    g_answer = 0;
    int body = 5, out = 99;
    EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0);
    // With two regions in the list, a single event shows that the second was not asked about after
    // the 0.
    EXPECT_EQ(g_events, std::vector<int>{25});
    EXPECT_EQ(features.GetCount(), 0);
    while (!records.IsEmpty()) delete static_cast<TqvRegionInfo*>(records.RemoveHead());
}

TEST_F(TurnMapper, LocationSegmentsExistForTheSixProfileLocationsOnly) {
    CMfgTurnFeatureMapper mapper;
    for (int location : {1, 2, 3, 4, 7, 8}) EXPECT_NE(mapper.LocationSegments(location), nullptr) << location;
    for (int location : {0, 5, 6, 9}) {
        EXPECT_EQ(mapper.LocationSegments(location), nullptr) << location;
        // The list starts with one entry, so a count of 1 afterwards shows that an unsupported
        // location neither clears the list nor adds to it.
        AQVList<QVProfileSegment*> kept;
        QVProfileSegment mark;
        kept.Append(&mark);
        mapper.CopyLocationSegments(location, kept);
        EXPECT_EQ(kept.GetCount(), 1) << location;
    }
}

TEST(TurnRegionFilter, RegionTypesKeepFeaturesByTheirMillTurnCodes) {
    struct Case {
        const char* name;
        int withInfo;
        int relation, parentKind, bossOnAxis;
        int category;
        // Types 0, 2 and 5 keep every case here and type 1 none, so only types 3 and 4 depend on
        // the codes. The hole and the pocket along the axis differ in category alone (0 against
        // 2), and that alone turns type 3 from 1 to 0.
        int kept[6];  // region types 0 to 5
    } cases[] = {
        {"boss on the axis", 1, 4, 0, 1, 1, {1, 0, 1, 1, 1, 1}},
        {"radial through the axis below a turned feature", 1, 2, 1, 0, 2, {1, 0, 1, 1, 1, 1}},
        {"radial through the axis, no turned parent", 1, 2, 0, 0, 2, {1, 0, 1, 0, 1, 1}},
        {"hole along the axis, off it", 1, 3, 0, 0, 0, {1, 0, 1, 1, 1, 1}},
        {"pocket along the axis, off it", 1, 3, 0, 0, 2, {1, 0, 1, 0, 1, 1}},
        {"neither along nor across", 1, 5, 0, 0, 2, {1, 0, 1, 0, 0, 1}},
        {"no information", 0, 0, 0, 0, 2, {1, 0, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgPocketFeature pocket;
        pocket.SetCategory(c.category);
        if (c.withInfo) {
            auto* info = new CMfgMillTurnFeatureInfo;
            info->SetAxisRelation(c.relation);
            info->SetParentKind(c.parentKind);
            info->SetBossOnAxis(c.bossOnAxis);
            pocket.SetFeatureInfo(info);
        }
        CMfgFeature* f = &pocket;
        int first = -1;
        EXPECT_EQ(TurnRegionFeatureFilter::ReadMillTurnCodes(&f, &first, nullptr, nullptr), c.withInfo);
        // Without information the output is left untouched, hence the -1 it started with.
        EXPECT_EQ(first, c.withInfo ? c.relation : -1);
        for (int type = 0; type <= 5; ++type)
            EXPECT_EQ(TurnRegionFeatureFilter::IsFeatureKeptForRegion(&f, &type), c.kept[type]) << type;
        // The information is deleted by hand and the pointer cleared before the pocket goes out of
        // scope at the end of the pass.
        delete pocket.GetFeatureInfo();
        pocket.SetFeatureInfo(nullptr);
    }
    CMfgFeature* none = nullptr;
    const int three = 3;
    EXPECT_EQ(TurnRegionFeatureFilter::IsFeatureKeptForRegion(&none, &three), 0);
}

// The pointer passed in doubles as the cursor: it ends on the kept feature, or on null when the
// chain runs out. Here the first pocket has no information and fails type 3, while the second
// passes as a boss on the axis.
TEST(TurnRegionFilter, ChainsAreWalkedToTheFirstKeptInterpretation) {
    CMfgPocketFeature first, second;
    auto* info = new CMfgMillTurnFeatureInfo;
    info->SetBossOnAxis(1);
    second.SetFeatureInfo(info);
    first.SetNextFeature(&second);
    const int three = 3;
    CMfgFeature* at = &first;
    EXPECT_EQ(TurnRegionFeatureFilter::IsChainKeptForRegion(&at, &three), 1);
    EXPECT_EQ(at, &second);
    const int one = 1;
    // The previous call moved the cursor to the second pocket, so it is put back to walk the whole
    // chain again.
    at = &first;
    EXPECT_EQ(TurnRegionFeatureFilter::IsChainKeptForRegion(&at, &one), 0);
    EXPECT_EQ(at, nullptr);
    // Locals are destroyed in reverse order, so the second pocket goes first; unlinking keeps the
    // first from pointing at a destroyed feature.
    first.SetNextFeature(nullptr);
    delete info;
    second.SetFeatureInfo(nullptr);
}

}  // namespace
