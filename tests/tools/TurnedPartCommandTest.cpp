// The turning family of the recognition command on turned parts made with OCCT (analytic and
// B-surface copies, written to a part file): the grooves and elements of the turn regions about the
// part's main axis with their sizes and faces; the default run and the other families find no
// turned feature.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "TurnedFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;
using kivu::recognize::Outcome;
using kivu::recognize::Request;

double Parameter(const FeatureRecord& f, const char* key) {
    for (const auto& [name, value] : f.parameters)
        if (name == key) return value;
    return -1.0;
}

Outcome RecognizeFile(const fs::path& file, bool given, std::vector<std::string> families) {
    Request request;
    request.file = file.string();
    request.familiesGiven = given;
    request.families = std::move(families);
    return kivu::recognize::Recognize(request);
}

bool IsTurned(const FeatureRecord& f) { return f.type >= 17 && f.type <= 35 && f.type != 21 && f.type != 28; }

}  // namespace

TEST(TurningFamily, GroovesAndElementsOfTurnedPartsWithTheirSizes) {
    const fs::path dir = fs::temp_directory_path() / ("kivu_turned_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* fixture;
        const char* groove;  // display name, null for none
        double bottomWidth, height, bottomRadius;
        int outerElements, innerElements;
    };
    const Case cases[] = {
        {"OringGroove", "Groove", 4, 1.5, 8.5, 4, 0},
        {"FaceGroove", "Face Groove", 2, 2, 4, 3, 0},
        {"BoredBushing", nullptr, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const turntest::Fixture* fixture = nullptr;
        for (const turntest::Fixture& f : turntest::Fixtures())
            if (f.name == c.fixture) fixture = &f;
        ASSERT_NE(fixture, nullptr);
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(std::string(c.fixture) + (bsurface ? ", B-surface" : ", analytic"));
            const int body = turntest::MakeFixtureBody(*fixture, bsurface);
            ASSERT_NE(body, 0);
            const fs::path file = dir / (std::string(c.fixture) + (bsurface ? "_b" : "_a") + ".x_t");
            ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
            turntest::DeleteBody(body);

            const Outcome turned = RecognizeFile(file, true, {"turning"});
            ASSERT_EQ(turned.status, 0) << turned.message;
            ASSERT_EQ(turned.parts.size(), 1u);
            int grooves = 0, outer = 0, inner = 0;
            for (const FeatureRecord& f : turned.parts[0].features) {
                EXPECT_TRUE(IsTurned(f)) << f.cls;
                // Every turned feature lies about the part's axis, the Z axis, and names faces of the file's body.
                ASSERT_TRUE(f.axis.has_value()) << f.cls;
                EXPECT_NEAR(std::fabs(f.axis->direction[2]), 1.0, 1e-9) << f.cls;
                EXPECT_FALSE(f.faces.empty()) << f.cls;
                for (const auto& face : f.faces) EXPECT_GE(face.index, 0) << f.cls;
                outer += f.type == 20;
                inner += f.type == 19;
                if (f.type != 24) continue;
                ++grooves;
                ASSERT_NE(c.groove, nullptr);
                EXPECT_EQ(f.display, c.groove);
                EXPECT_NEAR(Parameter(f, "BottomWidth"), c.bottomWidth, 1e-9);
                EXPECT_NEAR(Parameter(f, "Height"), c.height, 1e-9);
                EXPECT_NEAR(Parameter(f, "BottomRadius"), c.bottomRadius, 1e-9);
            }
            EXPECT_EQ(grooves, c.groove ? 1 : 0);
            EXPECT_EQ(outer, c.outerElements);
            EXPECT_EQ(inner, c.innerElements);

            // Without the family nothing turned is listed.
            for (const Outcome& other : {RecognizeFile(file, false, {}), RecognizeFile(file, true, {"holes"})}) {
                ASSERT_EQ(other.status, 0) << other.message;
                for (const auto& part : other.parts)
                    for (const FeatureRecord& f : part.features) EXPECT_FALSE(IsTurned(f)) << f.cls;
            }
        }
    }
    fs::remove_all(dir);
}

namespace {

// A shaft of radius 10 over [0, 60] with a groove of width 2 down to radius 8.5 at each start; with
// `firstRadius` the stretch before the first groove has that radius instead.
turntest::Fixture GroovedShaft(const char* name, const std::vector<double>& starts, double firstRadius = 10) {
    turntest::Fixture f;
    f.name = name;
    f.profile = {{0, 0}, {firstRadius, 0}};
    for (double z : starts) {
        if (f.profile.size() == 2 && firstRadius != 10) f.profile.push_back({firstRadius, z});
        f.profile.push_back({10, z});
        f.profile.push_back({8.5, z});
        f.profile.push_back({8.5, z + 2});
        f.profile.push_back({10, z + 2});
    }
    f.profile.push_back({10, 60});
    f.profile.push_back({0, 60});
    return f;
}

struct TurnedRun {
    std::vector<FeatureRecord> features;
    int Count(int type) const {
        int n = 0;
        for (const FeatureRecord& f : features) n += f.type == type;
        return n;
    }
    const FeatureRecord* ById(int id) const {
        for (const FeatureRecord& f : features)
            if (f.id == id) return &f;
        return nullptr;
    }
};

// The turning family's features of the fixture, written to a part file first.
TurnedRun RunTurning(const turntest::Fixture& fixture, bool bsurface) {
    TurnedRun run;
    const fs::path dir = fs::temp_directory_path() / ("kivu_turned_rows_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int body = turntest::MakeFixtureBody(fixture, bsurface);
    EXPECT_NE(body, 0);
    if (!body) return run;
    const fs::path file = dir / (fixture.name + (bsurface ? "_b" : "_a") + ".x_t");
    EXPECT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
    turntest::DeleteBody(body);
    const Outcome outcome = RecognizeFile(file, true, {"turning"});
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    if (outcome.parts.size() == 1) run.features = outcome.parts[0].features;
    fs::remove_all(dir);
    return run;
}

}  // namespace

// Rows of equal grooves at equal spacing between stretches of one radius become one uniform groove
// cluster of the grooves and the stretches between and beside them; a spacing that differs ends the
// row, and a single groove, or a plain shaft, gives none.
TEST(TurningFamily, RowsOfEqualGroovesBecomeUniformGrooveClusters) {
    struct Case {
        turntest::Fixture fixture;
        int clusters;
        int clusterGrooves;  // grooves of the first cluster
        int looseProfiles;   // groove profiles left beside the clusters
    };
    const std::vector<Case> cases = {
        {GroovedShaft("PlainShaft", {}), 0, 0, 0},
        {GroovedShaft("OneGroove", {20}), 0, 0, 1},
        {GroovedShaft("TwoGrooves", {20, 26}), 1, 2, 0},
        {GroovedShaft("FourGrooves", {10, 16, 22, 28}), 1, 4, 0},
        {GroovedShaft("SixGrooves", {8, 14, 20, 26, 32, 38}), 1, 6, 0},
        // The third spacing is a millimetre longer: three grooves form the row, the fourth stands alone.
        {GroovedShaft("UnevenRow", {10, 16, 22, 29}), 1, 3, 1},
        // The first cut follows a lower stretch and is a step of the end profile, not a groove of the
        // row; the three grooves after it are the row.
        {GroovedShaft("LowStretchBeforeRow", {4, 10, 16, 22}, 9.5), 1, 3, 0},
        {GroovedShaft("TenGrooves", {2, 7, 12, 17, 22, 27, 32, 37, 42, 47}), 1, 10, 0},
    };
    for (const Case& c : cases) {
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(c.fixture.name + (bsurface ? ", B-surface" : ", analytic"));
            const TurnedRun run = RunTurning(c.fixture, bsurface);
            ASSERT_EQ(run.Count(27), c.clusters);
            EXPECT_EQ(run.Count(26), c.looseProfiles);
            for (const FeatureRecord& f : run.features) {
                if (f.type != 27) continue;
                EXPECT_EQ(f.display, "Uniform Groove Cluster");
                int grooves = 0, elements = 0;
                for (int id : f.members) {
                    const FeatureRecord* m = run.ById(id);
                    ASSERT_NE(m, nullptr);
                    grooves += m->type == 24;
                    elements += m->type == 20;
                    if (m->type != 24) continue;
                    EXPECT_NEAR(Parameter(*m, "BottomWidth"), 2, 1e-9);
                    EXPECT_NEAR(Parameter(*m, "Height"), 1.5, 1e-9);
                    EXPECT_NEAR(Parameter(*m, "BottomRadius"), 8.5, 1e-9);
                }
                EXPECT_EQ(grooves, c.clusterGrooves);
                // The stretches between the grooves and the two beside the row.
                EXPECT_EQ(elements, c.clusterGrooves + 1);
                // The cluster's radii are those of its outer stretches.
                EXPECT_NEAR(Parameter(f, "TopRadius"), 10, 1e-9);
                EXPECT_NEAR(Parameter(f, "BottomRadius"), 10, 1e-9);
                EXPECT_EQ(Parameter(f, "Location"), 1);
                ASSERT_TRUE(f.axis.has_value());
                EXPECT_NEAR(std::fabs(f.axis->direction[2]), 1.0, 1e-9);
            }
        }
    }
}

// The end profiles of shafts whose ends are chamfered, filleted or stepped, and of a stepped bore:
// from an end face inward the stretches of a growing radius (of a shrinking one in a bore) are one
// end profile, listed once, with the radius at its inner end and the shoulders between its members
// as its walls.
TEST(TurningFamily, ShaftEndsBecomeEndProfilesWithTheirStretches) {
    const double h = 1.0 - std::sqrt(0.5);
    struct Case {
        turntest::Fixture fixture;
        int members;
        int location;  // 5 left, 6 right; 2 a bore open at both ends
        double topRadius, bottomRadius;
        int walls;
        int type = 23;  // 22 for the bore's end profile
    };
    const std::vector<Case> cases = {
        {{"ChamferedEnd", {{0, 0}, {9, 0}, {10, 1}, {10, 30}, {0, 30}}, {}, {}}, 2, 5, 9, 10, 0},
        {{"FilletedEnd", {{0, 0}, {9, 0}, {10, 1, true, 9 + std::sqrt(0.5), h}, {10, 30}, {0, 30}}, {}, {}}, 2, 5, 9, 10, 0},
        {{"SteppedEnd", {{0, 0}, {10, 0}, {10, 20}, {8, 20}, {8, 40}, {5, 40}, {5, 60}, {0, 60}}, {}, {}}, 3, 6, 5, 10, 2},
        {{"SteppedBore", {{5, 0}, {10, 0}, {10, 30}, {3, 30}, {3, 10}, {5, 10}}, {}, {}}, 2, 2, 5, 3, 1, 22},
    };
    for (const Case& c : cases) {
        for (bool bsurface : {false, true}) {
            SCOPED_TRACE(c.fixture.name + (bsurface ? ", B-surface" : ", analytic"));
            const TurnedRun run = RunTurning(c.fixture, bsurface);
            // The bushing's outside is one stretch and an end profile of its own.
            ASSERT_EQ(run.Count(23), 1);
            EXPECT_EQ(run.Count(22), c.type == 22 ? 1 : 0);
            for (const FeatureRecord& f : run.features) {
                if (f.type != c.type) continue;
                EXPECT_EQ(f.display, c.type == 23 ? "External End Profile" : "Internal End Profile");
                EXPECT_EQ(Parameter(f, "Location"), c.location);
                EXPECT_NEAR(Parameter(f, "BottomRadius"), c.bottomRadius, 1e-9);
                ASSERT_EQ(f.members.size(), static_cast<size_t>(c.members));
                // The members run from the part's end inward, their radii never shrinking (never
                // growing in a bore).
                double previous = c.type == 23 ? 0.0 : 1e9;
                std::set<int> faces;
                for (int id : f.members) {
                    const FeatureRecord* m = run.ById(id);
                    ASSERT_NE(m, nullptr);
                    EXPECT_EQ(m->type, c.type == 23 ? 20 : 19);
                    const double mean = (Parameter(*m, "TopRadius") + Parameter(*m, "BottomRadius")) / 2;
                    if (c.type == 23)
                        EXPECT_GT(mean, previous);
                    else
                        EXPECT_LT(mean, previous);
                    previous = mean;
                    for (const auto& face : m->faces) faces.insert(face.index);
                }
                const FeatureRecord* first = run.ById(f.members.front());
                const double a = Parameter(*first, "TopRadius"), b = Parameter(*first, "BottomRadius");
                EXPECT_NEAR(c.type == 23 ? std::min(a, b) : std::max(a, b), c.topRadius, 1e-9);
                // Its faces: those of its members and the shoulders between them.
                EXPECT_EQ(f.faces.size(), faces.size() + c.walls);
                for (const auto& face : f.faces) faces.erase(face.index);
                EXPECT_TRUE(faces.empty());
            }
        }
    }
}

namespace {

// A hub of bore radius b and outer radius r, h high, with 45-degree chamfers c wide on all four
// rims; with slots, cut through its rim like a wheel between its teeth, so that the outer faces of
// revolution are split into sectors.
turntest::Fixture ChamferedHub(const char* name, double b, double r, double h, double c, int slots, double turn,
                               bool halves = false, double z0 = 0) {
    turntest::Fixture f;
    f.halves = halves;
    f.name = name;
    f.profile = {{b + c, z0},     {r - c, z0},     {r, z0 + c},     {r, z0 + h - c},
                 {r - c, z0 + h}, {b + c, z0 + h}, {b, z0 + h - c}, {b, z0 + c}};
    f.slots = slots;
    f.slotDepth = (r - b) / 4;
    f.slotWidth = 2 * std::numbers::pi * r / (slots > 0 ? slots : 1) / 3;
    f.turn = turn;
    return f;
}

std::set<int> FaceSet(const FeatureRecord& f) {
    std::set<int> out;
    for (const auto& face : f.faces) out.insert(face.index);
    return out;
}

}  // namespace

// A part and its copy on B-surfaces give the same turned features: the same kinds in the same
// order, on the same faces, with the same sizes. Bored hubs with chamfered rims, whole and with
// their rims slotted into sectors (the chamfers then are sectors of cones and the slot walls, on
// B-surfaces, are sampled), of several sizes and with the copy's seams at several angles; and hubs
// whose faces of revolution are each split into two halves along a meridian, where each half is a
// partial boss bounded by arcs that the copy holds as B-curves, some with the hub's middle at the
// origin of the axis.
TEST(TurningFamily, BSurfaceCopiesOfBoredHubsGiveTheAnalyticPartsFeatures) {
    const std::vector<turntest::Fixture> hubs = {
        ChamferedHub("Bushing", 5, 10, 20, 0.5, 0, 0),
        ChamferedHub("SmallSlottedHub", 2.5, 4.9, 10, 0.4, 18, 0),
        ChamferedHub("SlottedHubTurned", 2.5, 4.9, 10, 0.4, 18, 7.5),
        ChamferedHub("WideSlottedHub", 20, 60, 30, 2, 12, 0),
        ChamferedHub("WideSlottedHubTurned", 20, 60, 30, 2, 12, 100),
        ChamferedHub("LongSlottedHub", 8, 12, 80, 1, 6, 33),
        ChamferedHub("BushingInHalves", 5, 10, 20, 0.5, 0, 0, true),
        ChamferedHub("CentredBushingInHalves", 5, 10, 20, 0.5, 0, 0, true, -10),
        ChamferedHub("SmallCentredBushingInHalvesTurned", 2.5, 4.9, 10, 0.4, 0, 45, true, -5),
        ChamferedHub("WideCentredBushingInHalvesTurned", 20, 60, 30, 2, 0, 100, true, -15),
        ChamferedHub("SlottedHubInHalves", 8, 12, 80, 1, 6, 15, true, -40),
    };
    for (const turntest::Fixture& hub : hubs) {
        SCOPED_TRACE(hub.name);
        const TurnedRun analytic = RunTurning(hub, false);
        const TurnedRun copy = RunTurning(hub, true);
        // The bore and the outside are each found: elements and an end profile on both sides.
        EXPECT_GE(analytic.Count(19), 1);
        EXPECT_GE(analytic.Count(22), 1);
        EXPECT_GE(analytic.Count(20), 1);
        EXPECT_GE(analytic.Count(23), 1);
        ASSERT_EQ(copy.features.size(), analytic.features.size());
        for (size_t i = 0; i < analytic.features.size(); ++i) {
            const FeatureRecord& a = analytic.features[i];
            const FeatureRecord& c = copy.features[i];
            SCOPED_TRACE(a.cls);
            EXPECT_EQ(c.type, a.type);
            EXPECT_EQ(FaceSet(c), FaceSet(a));
            EXPECT_EQ(c.members, a.members);
            ASSERT_EQ(c.parameters.size(), a.parameters.size());
            for (size_t k = 0; k < a.parameters.size(); ++k) {
                EXPECT_EQ(c.parameters[k].first, a.parameters[k].first);
                EXPECT_NEAR(c.parameters[k].second, a.parameters[k].second,
                            1e-9 * std::max(1.0, std::fabs(a.parameters[k].second)))
                    << a.parameters[k].first;
            }
        }
    }
}


namespace {

// A hub with a journal of radius j at each end, chamfered at its end and stepped up over an annulus
// and a chamfered collar of radius c to a middle of radius m, all sizes times `scale`, h high; the
// two journals, the two collars and the two chamfers each lie on one cylinder or cone, at both ends.
turntest::Fixture JournalledHub(const char* name, double scale, double turn) {
    const double j = 2 * scale, c = 2.75 * scale, m = 4.57 * scale, h = 19 * scale, e = 0.2 * scale;
    turntest::Fixture f;
    f.name = name;
    f.profile = {{0, 0},         {j - e, 0},     {j, e},         {j, 10 * e},     {c - e, 10 * e},
                 {c, 11 * e},    {c, 12.5 * e},  {m, 12.5 * e},  {m, h - 12.5 * e}, {c, h - 12.5 * e},
                 {c, h - 11 * e}, {c - e, h - 10 * e}, {j, h - 10 * e}, {j, h - e},   {j - e, h},
                 {0, h}};
    f.turn = turn;
    return f;
}

}  // namespace

// Stretches of one radius at both ends of a part (journals, collars, chamfers) each keep their own
// faces: every face but the two end faces lies in an end profile, each face of revolution is an
// element of its own, the journals' two elements among them, and the copy on B-surfaces gives the
// same features; hubs of several sizes with the seams at several angles.
TEST(TurningFamily, StretchesOfOneRadiusAtBothEndsKeepTheirFaces) {
    for (double scale : {0.5, 1.0, 10.0}) {
        for (double turn : {0.0, 45.0, 100.0, 200.0}) {
            const turntest::Fixture hub = JournalledHub("JournalledHub", scale, turn);
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", turn " << turn);
            const TurnedRun analytic = RunTurning(hub, false);
            const TurnedRun copy = RunTurning(hub, true);
            for (const TurnedRun* run : {&analytic, &copy}) {
                SCOPED_TRACE(run == &copy ? "B-surface" : "analytic");
                std::set<int> profiled;
                int journals = 0;
                for (const FeatureRecord& f : run->features) {
                    if (f.type == 23)
                        for (int face : FaceSet(f)) profiled.insert(face);
                    journals += f.type == 20 && std::fabs(Parameter(f, "TopRadius") - 2 * scale) < 1e-9 * scale &&
                                std::fabs(Parameter(f, "BottomRadius") - 2 * scale) < 1e-9 * scale;
                }
                // Sixteen corners, one side along the axis, two end faces.
                EXPECT_EQ(profiled.size(), hub.profile.size() - 3);
                EXPECT_EQ(run->Count(23), 2);
                EXPECT_EQ(run->Count(20), 9);
                EXPECT_EQ(journals, 2);
            }
            ASSERT_EQ(copy.features.size(), analytic.features.size());
            for (size_t i = 0; i < analytic.features.size(); ++i) {
                EXPECT_EQ(copy.features[i].type, analytic.features[i].type);
                EXPECT_EQ(FaceSet(copy.features[i]), FaceSet(analytic.features[i]));
            }
        }
    }
}
