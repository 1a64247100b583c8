// The add-on's region requests: the announcement to the application, its answer, and the records
// that take the regions over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "ffeature/control/AqvNotification.h"
#include "turning/regions/TurnRegionEntries.h"

namespace {

std::vector<int> g_events;
int g_answer = 1;

int Record(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return g_answer;
}

TEST(TurnRegionRequests, AnnounceAndStopOnTheApplicationsAnswer) {
    const turntest::Fixture& shaft = turntest::Fixtures().front();
    int body = turntest::MakeFixtureBody(shaft, false);
    ASSERT_NE(body, 0);
    const double zero[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    aqv_set_progress_callback(&Record);
    struct Case {
        const double* axis;
        int answer;
        std::vector<int> events;
        int records;  // per request kind: faces (edges), points, whole body
    };
    const Case cases[] = {{zero, 1, {}, 0}, {axis, 0, {23}, 0}, {axis, 1, {23, 24}, 1}};
    for (const Case& c : cases) {
        for (int variant = 0; variant < 3; ++variant) {
            CMfgPtrList records;
            g_events.clear();
            g_answer = c.answer;
            aqv_set_continue_flag(1);
            const double points[6] = {0, 0, 0, 0, 0, 60};
            int n = 2;
            AQVList<int> edges;
            edges.Append(turntest::CircleEdgeAt(body, 10, 0));
            edges.Append(turntest::CircleEdgeAt(body, 5, 60));
            if (variant == 0) MakeTurnRegionsWithEdges(&body, edges, c.axis, zero, records);
            if (variant == 1) MakeTurnRegionsAtPoints(&body, &n, points, c.axis, zero, records);
            if (variant == 2) MakeBodyTurnRegions(&body, c.axis, zero, records);
            EXPECT_EQ(g_events, c.events) << variant;
            ASSERT_EQ(records.GetCount(), c.records) << variant;
            if (c.records) {
                CMfgPtrList::POSITION pos = records.GetHeadPosition();
                auto* info = static_cast<TqvRegionInfo*>(records.GetNext(pos));
                AQVList<int> faces;
                EXPECT_EQ(info->GetFaces(faces), 7) << variant;  // every face of the stepped shaft
                // The whole-body request marks its region mill-turn; the section requests leave it
                // unclassified.
                EXPECT_EQ(info->GetRegionType(), variant == 2 ? 2 : 5) << variant;
            }
            DeleteTurnRegionInfos(records);
        }
    }
    aqv_set_progress_callback(nullptr);
    aqv_set_continue_flag(1);
    turntest::DeleteBody(body);
}

// The whole-body request on a stepped shaft, a shaft with a cross hole and a keyway (mill-turn)
// and a cone on a block, analytic and as B-surface copies: one record per region, each holding its
// region, of the region's kind, with every face of the body in exactly one record.
TEST(TurnRegionRequests, WholeBodyRecordsHoldEveryFaceOnce) {
    aqv_set_progress_callback(nullptr);
    struct Case {
        const char* name;
        int (*make)();
        std::vector<int> kinds;
    };
    const auto& fixtures = turntest::Fixtures();
    static const turntest::Fixture* shaft = &fixtures.front();
    static const turntest::Fixture* cross = &fixtures.back();
    const Case cases[] = {
        {"stepped shaft", [] { return turntest::MakeFixtureBody(*shaft, false); }, {2}},
        {"cross hole and keyway", [] { return turntest::MakeFixtureBody(*cross, false); }, {2}},
        {"cone on a block", [] { return turntest::MakeConeOnBlock(); }, {0, 2}},
    };
    ASSERT_TRUE(cross->crossHoleAndKeyway);
    const double zero[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    for (const Case& c : cases) {
        for (const bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " on B-surfaces" : ""));
            const int analytic = c.make();
            int body = bsurface ? turntest::BSurfaceCopyOf(analytic) : analytic;
            ASSERT_NE(body, 0);
            CMfgPtrList records;
            MakeBodyTurnRegions(&body, axis, zero, records);
            ASSERT_EQ(records.GetCount(), static_cast<int>(c.kinds.size()));
            std::vector<int> seen;
            int index = 0;
            for (CMfgPtrList::POSITION pos = records.GetHeadPosition(); pos; ++index) {
                auto* info = static_cast<TqvRegionInfo*>(records.GetNext(pos));
                ASSERT_NE(info->GetRegion(), nullptr);
                EXPECT_EQ(info->GetRegionKind(), c.kinds[index]);
                AQVList<int> faces;
                info->GetFaces(faces);
                for (int i = 0; i < faces.GetCount(); ++i) seen.push_back(faces[i]);
                double d[3];
                info->GetAxisDirection(d);
                EXPECT_NEAR(d[2], 1.0, 1e-12);
            }
            std::vector<int> all = mdltest::FacesOf(body);
            std::sort(all.begin(), all.end());
            std::sort(seen.begin(), seen.end());
            EXPECT_EQ(seen, all);
            DeleteTurnRegionInfos(records);
            EXPECT_TRUE(records.IsEmpty());
            if (bsurface) turntest::DeleteBody(body);
            turntest::DeleteBody(analytic);
        }
    }
}

}  // namespace
