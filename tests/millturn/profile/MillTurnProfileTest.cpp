// The mill-turn profile recognizer's turned-region run on turned fixtures: the run gives a closed
// turn profile whose revolution has the part's volume and whose faces map back to the part's faces;
// the turn callback's refusals end the run at the stage they name; seeds that are no faces of
// revolution are refused before anything is built.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MillTurnTestSupport.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "TurnedFixtures.h"
#include "millturn/profile/MillTurnRuns.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

using turntest::Fixture;
using turntest::ProfilePoint;

// A flange: a disc with a chamfered rim and a hub joined to it by a concave fillet.
Fixture ChamferedFilletedFlange() {
    const double h = 1.0 - std::sqrt(0.5);
    Fixture flange;
    flange.name = "Flange";
    flange.profile = {{0, 0}, {20, 0}, {20, 4}, {19, 5}, {9, 5}, {8, 6, true, 8 + h, 5 + h}, {8, 20}, {0, 20}};
    return flange;
}

// Every turned fixture but the one with milled features, and the flange.
std::vector<Fixture> RunFixtures() {
    std::vector<Fixture> out;
    for (const Fixture& f : turntest::Fixtures())
        if (!f.crossHoleAndKeyway) out.push_back(f);
    out.push_back(ChamferedFilletedFlange());
    return out;
}

struct Case {
    Fixture fixture;
    bool bsurface;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture.name << (c.bsurface ? "/bsurface" : ""); }

std::vector<Case> Cases() {
    std::vector<Case> out;
    for (const Fixture& f : RunFixtures()) {
        out.push_back({f, false});
        out.push_back({f, true});
    }
    return out;
}

double Volume(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

QVPosition Start(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}

QVPosition End(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}

// 1 when every free end of the segments is met by another segment's end, apart from at most two
// free ends on the axis (the sheet closes those along the axis).
bool ClosedUpToAxis(const MillTurnSegmentList& segments) {
    std::vector<QVPosition> ends;
    for (int i = 0; i < segments.GetCount(); ++i) {
        ends.push_back(Start(segments[i]));
        ends.push_back(End(segments[i]));
    }
    int freeOnAxis = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        int met = 0;
        for (std::size_t k = 0; k < ends.size(); ++k)
            if (k != i && ends[i].distance(ends[k]) < 1e-6) ++met;
        if (met == 1) continue;
        if (met != 0 || std::hypot(ends[i].x(), ends[i].y()) > 1e-6) return false;
        ++freeOnAxis;
    }
    return freeOnAxis == 0 || freeOnAxis == 2;
}

class TurnedRegionRun : public ::testing::TestWithParam<Case> {};

TEST_P(TurnedRegionRun, RevolvesIntoThePartAndMapsItsFaces) {
    const Case& c = GetParam();
    const int body = turntest::MakeFixtureBody(c.fixture, c.bsurface);
    ASSERT_NE(body, 0);
    const int seed = mttest::OuterSeed(body);
    ASSERT_NE(seed, 0);
    const int partsBefore = mttest::SessionParts();
    MillTurnRunResults results;
    ASSERT_EQ(RunTurnedRegion(QVFace(seed), MillTurnRunOptions(), results), 1);

    EXPECT_TRUE(ClosedUpToAxis(results.segments)) << results.segments.GetCount() << " segments";
    ASSERT_FALSE(results.resultBody.IsNull());
    ASSERT_FALSE(results.profileBody.IsNull());
    const double expected = turntest::ProfileRevolvedVolume(c.fixture);
    EXPECT_NEAR(Volume(results.resultBody), expected, 1e-6 * expected);

    const std::vector<int> partFaces = mdltest::FacesOf(body);
    const std::set<int> part(partFaces.begin(), partFaces.end());
    std::set<int> mapped;
    for (int face : mdltest::FacesOf(results.resultBody.GetTag())) {
        int model = 0;
        if (!results.resultFaceMap.Lookup(face, model)) {
            EXPECT_TRUE(results.newResultFaces.Find(face)) << "result face " << face << " maps to nothing";
            continue;
        }
        EXPECT_TRUE(part.count(model)) << "result face " << face << " maps to face " << model << " of no part";
        // Each face of a turned fixture is a whole face of revolution: the result face that stands
        // for it is its copy, of its kind and area.
        EXPECT_EQ(RecognizerSurfaceKind(QVFace(face)), RecognizerSurfaceKind(QVFace(model)))
            << "result face " << face << " maps to face " << model << " of another kind";
        const double area = QVFace(model).GetArea();
        EXPECT_NEAR(QVFace(face).GetArea(), area, 1e-6 * area)
            << "result face " << face << " maps to face " << model << " of another area";
        mapped.insert(model);
    }
    // A turned fixture is one region: every face of the part is met by a face of the result.
    EXPECT_EQ(mapped, part);
    ReleaseMillTurnRunResults(results);
    EXPECT_EQ(mttest::SessionParts(), partsBefore) << "the run left bodies behind";
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TurnedRegionRun, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return info.param.fixture.name + (info.param.bsurface ? "_BSurface" : "");
});

// A turned shaft with a cross hole and a keyway: the region is its turned faces, which revolve into
// the shaft's turned envelope; the milled faces are no faces of the result.
TEST(TurnedRegionRunMilled, RevolvesTheTurnedFacesOnly) {
    for (bool bsurface : {false, true}) {
        const Fixture* cross = nullptr;
        for (const Fixture& f : turntest::Fixtures())
            if (f.crossHoleAndKeyway) cross = &f;
        ASSERT_NE(cross, nullptr);
        const int body = turntest::MakeFixtureBody(*cross, bsurface);
        MillTurnRunResults results;
        ASSERT_EQ(RunTurnedRegion(QVFace(mttest::OuterSeed(body)), MillTurnRunOptions(), results), 1);
        const double expected = turntest::ProfileRevolvedVolume(*cross);
        EXPECT_NEAR(Volume(results.resultBody), expected, 1e-6 * expected);
        // The shaft's turned faces, as many as the plain stepped shaft has, each a face of the part.
        const std::vector<int> partFaces = mdltest::FacesOf(body);
        const std::set<int> part(partFaces.begin(), partFaces.end());
        std::set<int> mapped;
        auto pos = results.resultFaceMap.GetStartPosition();
        while (pos) {
            int resultFace = 0;
            int model = 0;
            results.resultFaceMap.GetNextAssoc(pos, resultFace, model);
            EXPECT_TRUE(part.count(model));
            mapped.insert(model);
        }
        const int plain = turntest::MakeFixtureBody(turntest::Fixtures()[0], false);
        EXPECT_EQ(mapped.size(), mdltest::FacesOf(plain).size());
        turntest::DeleteBody(plain);
        ReleaseMillTurnRunResults(results);
        turntest::DeleteBody(body);
    }
}

// The turn callback: a recorder of the requests, refusing one code.
std::vector<int> g_requests;
int g_refused = -1;

int g_sectionFaces = -1;

int RefusingCallback(int request, void* argument) {
    g_requests.push_back(request);
    // The section stage carries the number of region faces.
    if (request == 18 && argument) g_sectionFaces = *static_cast<int*>(argument);
    return request == g_refused ? 0 : 1;
}

struct StopCase {
    int code;
    bool segmentsExported;
    bool closingStageFollows;
};

class CallbackStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(CallbackStop, EndsTheRunWithoutResults) {
    const StopCase& c = GetParam();
    const int body = turntest::MakeFixtureBody(turntest::Fixtures()[0], false);
    const int partsBefore = mttest::SessionParts();
    g_requests.clear();
    g_refused = c.code;
    MillTurnRunResults results;
    {
        TurnCallbackScope scope(RefusingCallback);
        EXPECT_EQ(RunTurnedRegion(QVFace(mttest::OuterSeed(body)), MillTurnRunOptions(), results), 0);
    }
    // After the refusal only the closing stage of the run (26) may still be reported.
    std::vector<int> after;
    bool refused = false;
    for (int r : g_requests) {
        if (refused && r != 19) after.push_back(r);
        if (r == c.code) refused = true;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(after, c.closingStageFollows ? std::vector<int>{26} : std::vector<int>{});
    EXPECT_EQ(results.segments.GetCount() > 0, c.segmentsExported);
    EXPECT_TRUE(results.resultBody.IsNull());
    EXPECT_TRUE(results.profileBody.IsNull());
    ReleaseMillTurnRunResults(results);
    EXPECT_EQ(mttest::SessionParts(), partsBefore);
    turntest::DeleteBody(body);
}

// 22 before collecting and 17 before pruning end the run at once; 23, 18 and 19 before and during
// the section, 24 before the sheet and 25 before the revolution end the analysis, after which the
// run still reports 26; 26 comes before the results, after the segments went out.
INSTANTIATE_TEST_SUITE_P(Codes, CallbackStop,
                         ::testing::Values(StopCase{22, false, false}, StopCase{17, false, false},
                                           StopCase{23, false, true}, StopCase{18, false, true},
                                           StopCase{19, false, true}, StopCase{24, true, true},
                                           StopCase{25, true, true}, StopCase{26, true, false}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST(TurnedRegionRunStages, AreReportedInOrder) {
    const int body = turntest::MakeFixtureBody(turntest::Fixtures()[0], false);
    g_requests.clear();
    g_refused = -1;
    g_sectionFaces = -1;
    MillTurnRunResults results;
    {
        TurnCallbackScope scope(RefusingCallback);
        ASSERT_EQ(RunTurnedRegion(QVFace(mttest::OuterSeed(body)), MillTurnRunOptions(), results), 1);
    }
    std::vector<int> stages;
    int faces = 0;
    for (int r : g_requests) {
        if (r == 19)
            ++faces;
        else
            stages.push_back(r);
    }
    EXPECT_EQ(stages, (std::vector<int>{22, 17, 23, 18, 24, 25, 26}));
    // Request 19 comes once for every face of the region, the whole shaft, whose count request 18
    // carries.
    EXPECT_EQ(faces, static_cast<int>(mdltest::FacesOf(body).size()));
    EXPECT_EQ(g_sectionFaces, faces);
    ReleaseMillTurnRunResults(results);
    turntest::DeleteBody(body);
}

TEST(TurnedRegionRunSeed, ThatIsNoFaceOfRevolutionIsRefusedBeforeAnythingIsBuilt) {
    const int body = turntest::MakeFixtureBody(turntest::Fixtures()[0], false);
    int plane = 0;
    for (int face : mdltest::FacesOf(body))
        if (RecognizerSurfaceKind(QVFace(face)) == 0) plane = face;
    ASSERT_NE(plane, 0);
    g_requests.clear();
    g_refused = -1;
    MillTurnRunResults results;
    {
        TurnCallbackScope scope(RefusingCallback);
        EXPECT_EQ(RunTurnedRegion(QVFace(plane), MillTurnRunOptions(), results), 0);
        EXPECT_EQ(RunTurnedRegion(QVFace(), MillTurnRunOptions(), results), 0);
    }
    EXPECT_TRUE(g_requests.empty());
    EXPECT_EQ(results.segments.GetCount(), 0);
    turntest::DeleteBody(body);
}

}  // namespace
