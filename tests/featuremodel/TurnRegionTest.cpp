#include <gtest/gtest.h>

#include <vector>

#include "featuremodel/AqvProgress.h"
#include "featuremodel/TurnRegions.h"
#include "ffeature/control/AqvNotification.h"
#include "FeatureModelFixtures.h"
#include "pk/api/pk.h"

namespace {

std::vector<int> g_events;
int g_answer = 1;

int Record(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return g_answer;
}

int MakeCylinder() { return fmtest::MakeCylinder(2.0, 5.0); }

TEST(TurnRegions, EntryPointsAnnounceAndStopOnTheApplicationsAnswer) {
    int body = MakeCylinder();
    ASSERT_NE(body, 0);
    const double zero[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    CMfgPtrList records;
    aqv_set_progress_callback(&Record);

    struct Case {
        const double* axis;
        int answer;
        std::vector<int> events;
    };
    const Case cases[] = {{zero, 1, {}}, {axis, 0, {23}}, {axis, 1, {23, 24}}};
    for (const Case& c : cases) {
        for (int variant = 0; variant < 3; ++variant) {
            g_events.clear();
            g_answer = c.answer;
            aqv_set_continue_flag(1);
            const double points[6] = {0, 0, 1, 0, 0, 2};
            int n = 2;
            if (variant == 0) MakeTurnRegionsFromFaces(&body, AQVList<int>(), c.axis, zero, records);
            if (variant == 1) MakeTurnRegionsAtPoints(&body, &n, points, c.axis, zero, records);
            if (variant == 2) MakeBodyTurnRegions(&body, c.axis, zero, records);
            EXPECT_EQ(g_events, c.events) << variant;
            EXPECT_EQ(records.GetCount(), 0);
        }
    }
    aqv_set_progress_callback(nullptr);
    aqv_set_continue_flag(1);
    EXPECT_EQ(DeleteTurnBody(body), 1);
    EXPECT_EQ(DeleteTurnBody(0), 0);
}

TEST(TurnRegions, RecordsTakeOverRegionsWithTheirKind) {
    EXPECT_EQ(MakeTurnRegionInfo(nullptr), nullptr);
    TqvRegion* none = nullptr;
    EXPECT_EQ(MakeTurnRegionInfo(&none), nullptr);
    CMfgPtrList records;
    for (int kind : {0, 1, 2, 3, -1}) {
        TqvRegion* region = new TqvRegion(kind);
        TqvRegionInfo* info = MakeTurnRegionInfo(&region);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(region, nullptr);
        EXPECT_EQ(info->GetRegionKind(), kind >= 0 && kind <= 2 ? kind : 5) << kind;
        records.AddTail(info);
    }
    DeleteTurnRegionInfos(records);
    EXPECT_EQ(records.GetCount(), 0);
}

}  // namespace
