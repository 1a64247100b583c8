// The add-on's region requests: the announcement to the application, its answer, and the records
// that take the regions over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The main turning axis is the one whose cylinders and tori have the largest area between them, as
// summing every such face's area by axis gives it, also where the tori on other axes are left
// unintegrated because their bounds cannot reach the largest: a boss among rings sunk in a block,
// the boss far larger than the rings, near them or smaller, with and without a torus fillet on its
// own axis, analytic and on B-surfaces.
TEST(TurnRegionRequests, MainTurningAxisIsTheAxisOfTheLargestArea) {
    struct Case {
        const char* name;
        double boss, height, fillet, ring, tube;
        bool boss_axis;  // the boss's axis chosen, else a ring's
    };
    // (The upper half of a ring has the area 2 pi r (pi R + 2 r): 71.8 for the small rings, 89.1 for
    // the middle ones, 146.7 for the large; the boss's side 2 pi r h: 754, 106.8 and 6.3.)
    const Case cases[] = {
        {"tall boss", 8, 15, 0, 3, 1, true},
        {"tall filleted boss", 8, 15, 1, 3, 1, true},
        {"boss near the rings", 2, 8.5, 0, 3, 1.2, true},
        {"rings above a short boss", 1, 1, 0, 4, 1.5, false},
        {"rings above a short filleted boss", 1, 1, 0.5, 4, 1.5, false},
    };
    for (const Case& c : cases)
        for (const bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bsurface ? " on B-surfaces" : ""));
            const int analytic = turntest::MakeBossAmongRings(c.boss, c.height, c.fillet, c.ring, c.tube);
            ASSERT_NE(analytic, 0);
            const int body = bsurface ? turntest::BSurfaceCopyOf(analytic) : analytic;
            ASSERT_NE(body, 0);
            QVPosition expectedPoint;
            QVUnitVector expectedAxis;
            const int expected = turntest::MainTurningAxis(body, expectedPoint, expectedAxis);
            double point[3] = {0, 0, 0}, axis[3] = {0, 0, 0};
            ASSERT_EQ(FindMainTurningAxis(body, point, axis), expected);
            if (!expected) continue;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(point[i], expectedPoint.get_coords()[i]) << i;
                EXPECT_EQ(axis[i], QVVector(expectedAxis).get_coords()[i]) << i;
            }
            if (!bsurface) {
                EXPECT_NEAR(std::fabs(point[0]), c.boss_axis ? 0.0 : 14.0, 1e-9);
                EXPECT_NEAR(std::fabs(point[1]), c.boss_axis ? 0.0 : 14.0, 1e-9);
                EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-12);
            }
            if (body != analytic) turntest::DeleteBody(body);
            turntest::DeleteBody(analytic);
        }
}

// A part whose faces of revolution all share one axis has it as its main axis without an area
// integrated; a cross hole gives a second axis, and the areas decide. Analytic and on B-surfaces.
TEST(TurnRegionRequests, MainTurningAxisOfOneAxisIntegratesNoArea) {
    struct Case {
        const char* fixture;
        bool oneAxis;
    };
    const Case cases[] = {
        {"StepShaft", true}, {"OringGroove", true}, {"BoredBushing", true}, {"FilletedShoulder", true},
        {"CrossHoleAndKeyway", false},
    };
    for (const Case& c : cases)
        for (const bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.fixture) + (bsurface ? " on B-surfaces" : ""));
            const turntest::Fixture* fixture = nullptr;
            for (const turntest::Fixture& f : turntest::Fixtures())
                if (f.name == c.fixture) fixture = &f;
            ASSERT_NE(fixture, nullptr);
            const int body = turntest::MakeFixtureBody(*fixture, bsurface);
            ASSERT_NE(body, 0);
            QVPosition expectedPoint;
            QVUnitVector expectedAxis;
            ASSERT_EQ(turntest::MainTurningAxis(body, expectedPoint, expectedAxis), 1);
            double point[3] = {0, 0, 0}, axis[3] = {0, 0, 0};
            int integrated = -1;
            ASSERT_EQ(FindMainTurningAxis(body, point, axis, &integrated), 1);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(point[i], expectedPoint.get_coords()[i]) << i;
                EXPECT_EQ(axis[i], QVVector(expectedAxis).get_coords()[i]) << i;
            }
            EXPECT_NEAR(std::fabs(axis[2]), 1.0, 1e-9);
            if (c.oneAxis)
                EXPECT_EQ(integrated, 0);
            else
                EXPECT_GT(integrated, 0);
            turntest::DeleteBody(body);
        }
}
