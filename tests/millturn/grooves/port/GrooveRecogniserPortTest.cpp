// The groove recognizer handed to the region worker through its port: the turn feature mapper's run
// over a turned part now maps the part's grooves, with their sizes, faces, kind and shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/TurnRegions.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/port/GrooveRecogniserPort.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/FaceSurfaceParams.h"
#include "pk/api/pk.h"
#include "process/CMfgMappingContext.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/callback/TqvGrooveRecognizerPort.h"

namespace {

int SessionParts() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

struct MappedFeature {
    int type = 0;
    int kind = 0, shape = 0, location = 0;
    double topWidth = 0, bottomWidth = 0, height = 0, topRadius = 0, bottomRadius = 0;
    double top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0};
    int ownFaces = 0, wallFaces = 0, segments = 0, mouthFaces = 0, mouthSegments = 0;
    double firstSegmentStart[3] = {0, 0, 0};
    std::vector<int> faces, bottomFaces;
    // Of a groove profile: its members' types in order, and whether its chain runs on unbroken.
    std::vector<int> memberTypes;
    std::vector<std::vector<int>> memberFaces;
    bool chainUnbroken = true;
    double chainLow = 1e300, chainHigh = -1e300;  // axial extent of the chain
};

// The features the mapper makes for the whole part as one region about the Z axis.
std::vector<MappedFeature> MapPart(int body, CMfgRecognitionOptions* options = nullptr) {
    std::vector<MappedFeature> out;
    CMfgMillTurnProcess process;
    CMfgTurnFeatureMapper mapper;
    mapper.SetMillTurnProcess(&process);
    TqvRegionInfo record;
    AQVList<int> faces;
    for (int face : mdltest::FacesOf(body)) faces.Append(face);
    auto* region = new TqvRegion(faces, 1);
    const double d[3] = {0, 0, 1}, p[3] = {0, 0, 0};
    region->SetAxisDirection(d);
    region->SetAxisPosition(p);
    region->SetRegionCount(1);
    record.SetRegion(region);
    CMfgMappingContext context(body);
    int working = body;
    context.SetFaceMap(context.BuildFaceMap(&working, &body));
    context.SetOptions(options);
    CMfgPtrList records, features;
    records.AddTail(&record);
    mapper.SetRegionRecords(records);
    int result = 0;
    mapper.Map(&body, features, &result, &context);
    // The grooves that became members of a groove profile, and the elements that became members
    // of an end profile or a cluster, are described (and deleted) after the features of the list.
    std::vector<CMfgFeature*> all;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        all.push_back(static_cast<CMfgFeature*>(features.GetNext(pos)));
    for (size_t i = 0, n = all.size(); i < n; ++i) {
        CMfgPtrList members;
        all[i]->CollectAggregateMembers(members);
        for (CMfgPtrList::POSITION m = members.GetHeadPosition(); m;) {
            auto* member = static_cast<CMfgFeature*>(members.GetNext(m));
            if (std::find(all.begin(), all.end(), member) == all.end()) all.push_back(member);
        }
    }
    for (CMfgFeature* f : all) {
        MappedFeature m;
        m.type = f->GetType();
        if (auto* t = dynamic_cast<CMfgTurnFeature*>(f)) {
            m.shape = t->GetTurnShape();
            m.location = t->GetFeatureLocation();
            m.topRadius = t->GetTopRadius();
            m.bottomRadius = t->GetBottomRadius();
            t->GetTopRefPos(m.top);
            t->GetBottomRefPos(m.bottom);
            AQVList<int> own, walls;
            t->GetOwnFaces(own);
            t->GetPrimaryFaces(walls);
            m.ownFaces = own.GetCount();
            for (int i = 0; i < own.GetCount(); ++i) m.bottomFaces.push_back(own[i]);
            AQVList<int> all;
            t->GetFaces(all);
            for (int i = 0; i < all.GetCount(); ++i) m.faces.push_back(all[i]);
            m.wallFaces = walls.GetCount();
            TurnSegmentList profile;
            t->CopyProfile(profile);
            m.segments = profile.GetCount();
            if (profile.GetCount() > 0) profile[0]->GetStartPos(m.firstSegmentStart);
        }
        if (auto* g = dynamic_cast<CMfgGrooveFeature*>(f)) {
            m.kind = g->GetGrooveKind();
            m.topWidth = g->GetTopWidth();
            m.bottomWidth = g->GetBottomWidth();
            m.height = g->GetHeight();
            AQVList<int> mouth;
            g->GetBoundaryFaces(mouth);
            m.mouthFaces = mouth.GetCount();
            m.mouthSegments = (g->GetBoundarySegmentA().GetCount() == 1) + (g->GetBoundarySegmentB().GetCount() == 1);
        }
        if (auto* profile = dynamic_cast<CMfgGrooveProfileFeature*>(f)) {
            CMfgPtrList members;
            profile->GetMemberFeatures(members);
            for (CMfgPtrList::POSITION p = members.GetHeadPosition(); p;) {
                auto* member = static_cast<CMfgFeature*>(members.GetNext(p));
                m.memberTypes.push_back(member->GetType());
                AQVList<int> faces;
                member->GetFaces(faces);
                m.memberFaces.emplace_back();
                for (int i = 0; i < faces.GetCount(); ++i) m.memberFaces.back().push_back(faces[i]);
            }
            TurnSegmentList chain;
            profile->CopyProfile(chain);
            for (int i = 0; i < chain.GetCount(); ++i) {
                double a[3], b[3];
                chain[i]->GetStartPos(a);
                chain[i]->GetEndPos(b);
                m.chainLow = std::min({m.chainLow, a[2], b[2]});
                m.chainHigh = std::max({m.chainHigh, a[2], b[2]});
            }
            for (int i = 0; i + 1 < chain.GetCount(); ++i) {
                double end[3], start[3];
                chain[i]->GetEndPos(end);
                chain[i + 1]->GetStartPos(start);
                for (int k = 0; k < 3; ++k) m.chainUnbroken = m.chainUnbroken && std::fabs(end[k] - start[k]) < 1e-6;
            }
        }
        out.push_back(m);
    }
    for (CMfgFeature* f : all) delete f;
    if (result) turntest::DeleteBody(result);
    return out;
}

// The top radii of the elements of a type in axial order (by the upper end of their segment).
std::vector<double> ElementRadii(const std::vector<MappedFeature>& found, int type) {
    std::vector<const MappedFeature*> elements;
    for (const MappedFeature& m : found)
        if (m.type == type) elements.push_back(&m);
    std::stable_sort(elements.begin(), elements.end(), [](const MappedFeature* a, const MappedFeature* b) {
        return a->firstSegmentStart[2] < b->firstSegmentStart[2] - 1e-9;
    });
    std::vector<double> radii;
    for (const MappedFeature* m : elements) radii.push_back(m->topRadius);
    return radii;
}

class GrooveRecogniserPort : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        SetGrooveTemplateSource(&aaqv::aqv_groove_template_library);
        RegisterGrooveRecogniser();
    }
    void TearDown() override { SetGrooveRecognizerFactory(nullptr); }
};

}  // namespace

// What the mapper gives for each turned fixture: its grooves with their sizes, kind, turn shape and
// location, and the elements of the faces that no groove takes.
struct GrooveCase {
    const char* fixture;
    int grooves;               // 0 or 1
    int kind, shape, location;
    double bottomWidth, topWidth, height, topRadius, bottomRadius, topZ, bottomZ;
    std::vector<double> outerElementRadii;  // top radius of each outer element, in axial order
    std::vector<double> innerElementRadii;
};

TEST_P(GrooveRecogniserPort, TheMapperMapsEveryGrooveOfATurnedPart) {
    const std::vector<GrooveCase> cases = {
        {"StepShaft", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {10, 8, 5}, {}},
        {"OringGroove", 1, 1, 1, 1, 4, 4, 1.5, 8.5, 8.5, 12, 8, {10, 10, 8, 5}, {}},
        {"RetainingRingGroove", 1, 1, 1, 1, 1.2, 1.2, 0.6, 4.4, 4.4, 53.2, 52, {10, 8, 5, 5}, {}},
        // The undercut's far wall is a cone: an inclined groove, measured from the higher shoulder.
        {"Undercut", 1, 1, 3, 1, 1.5, 2.3, 2.8, 7.2, 7.2, 21.5, 20, {10, 8, 5}, {}},
        // The blend of the shoulder belongs to the end profile that runs from the right end up to
        // radius 10, which turns its members' tops towards the left: the chamfer's top is at 10,
        // the fillet's at 9.
        {"ChamferedShoulder", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {10, 10, 8, 5}, {}},
        {"FilletedShoulder", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {10, 9, 8, 5}, {}},
        // A groove in the left end face: a face groove, its bottom ends level along the axis; the
        // left side's top and bottom are exchanged, the right end lying farther along the axis.
        {"FaceGroove", 1, 2, 1, 3, 2, 2, 2, 6, 4, 2, 2, {10, 8, 5}, {}},
        {"BoredBushing", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {10}, {5}},
    };
    constexpr double kTol = 1e-9;
    for (const GrooveCase& c : cases) {
        const turntest::Fixture* fixture = nullptr;
        for (const turntest::Fixture& f : turntest::Fixtures())
            if (f.name == c.fixture) fixture = &f;
        ASSERT_NE(fixture, nullptr) << c.fixture;
        const int body = turntest::MakeFixtureBody(*fixture, GetParam());
        ASSERT_NE(body, 0) << c.fixture;
        const int before = SessionParts();
        const std::vector<int> faces = mdltest::FacesOf(body);
        const std::vector<MappedFeature> found = MapPart(body);
        EXPECT_EQ(SessionParts(), before) << c.fixture;
        std::vector<const MappedFeature*> grooves;
        const std::vector<double> outer = ElementRadii(found, 20), inner = ElementRadii(found, 19);
        for (const MappedFeature& m : found) {
            if (m.type == 24) grooves.push_back(&m);
            // Every face of a mapped feature is a face of the part the mapper was given.
            for (int face : m.faces) EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << c.fixture;
        }
        ASSERT_EQ(static_cast<int>(grooves.size()), c.grooves) << c.fixture;
        ASSERT_EQ(outer.size(), c.outerElementRadii.size()) << c.fixture;
        for (size_t i = 0; i < outer.size(); ++i) EXPECT_NEAR(outer[i], c.outerElementRadii[i], kTol) << c.fixture;
        ASSERT_EQ(inner.size(), c.innerElementRadii.size()) << c.fixture;
        for (size_t i = 0; i < inner.size(); ++i) EXPECT_NEAR(inner[i], c.innerElementRadii[i], kTol) << c.fixture;
        if (c.grooves == 1) {
            const MappedFeature& g = *grooves[0];
            EXPECT_EQ(g.kind, c.kind) << c.fixture;
            EXPECT_EQ(g.shape, c.shape) << c.fixture;
            EXPECT_EQ(g.location, c.location) << c.fixture;
            EXPECT_NEAR(g.bottomWidth, c.bottomWidth, kTol) << c.fixture;
            EXPECT_NEAR(g.topWidth, c.topWidth, kTol) << c.fixture;
            EXPECT_NEAR(g.height, c.height, kTol) << c.fixture;
            EXPECT_NEAR(g.topRadius, c.topRadius, kTol) << c.fixture;
            EXPECT_NEAR(g.bottomRadius, c.bottomRadius, kTol) << c.fixture;
            EXPECT_NEAR(g.top[2], c.topZ, kTol) << c.fixture;
            EXPECT_NEAR(g.bottom[2], c.bottomZ, kTol) << c.fixture;
            // One bottom face, two walls, the two faces beside the mouth, one segment per edge.
            EXPECT_EQ(g.ownFaces, 1) << c.fixture;
            EXPECT_EQ(g.wallFaces, 2) << c.fixture;
            EXPECT_EQ(g.mouthFaces, 2) << c.fixture;
            EXPECT_EQ(g.segments, 3) << c.fixture;
            EXPECT_EQ(g.mouthSegments, 2) << c.fixture;
            // Its bottom is the part's face of the groove's bottom radius (a plane for a face groove).
            int kind = 7, approximated = 0;
            QVPosition p;
            QVUnitVector d;
            double first = 0.0, second = 0.0;
            ASSERT_FALSE(g.bottomFaces.empty()) << c.fixture;
            GetFaceSurfaceParamsEx(QVFace(g.bottomFaces[0]), kind, approximated, p, d, first, second);
            if (c.kind == 2) {
                EXPECT_TRUE(kind == 0 || approximated) << c.fixture;
            } else if (!GetParam()) {
                EXPECT_EQ(kind, 1) << c.fixture;
                EXPECT_NEAR(first, c.bottomRadius, kTol) << c.fixture;
            }
        }
        turntest::DeleteBody(body);
    }
}

// A groove between two elements becomes a groove profile whose members are the groove and the two
// elements in axial order; its bottom faces hold the groove's bottom and every face of the two
// elements, and its chain runs unbroken over them. A face groove and a groove inside another
// groove stay plain grooves.
TEST_P(GrooveRecogniserPort, GroovesBetweenElementsBecomeGrooveProfiles) {
    const struct {
        const char* fixture;
        int profiles;
    } cases[] = {{"OringGroove", 1}, {"RetainingRingGroove", 1}, {"Undercut", 1}, {"FaceGroove", 0},
                 {"StepShaft", 0}};
    for (const auto& c : cases) {
        const turntest::Fixture* fixture = nullptr;
        for (const turntest::Fixture& f : turntest::Fixtures())
            if (f.name == c.fixture) fixture = &f;
        ASSERT_NE(fixture, nullptr) << c.fixture;
        const int body = turntest::MakeFixtureBody(*fixture, GetParam());
        ASSERT_NE(body, 0) << c.fixture;
        const std::vector<MappedFeature> found = MapPart(body);
        std::vector<const MappedFeature*> profiles;
        for (const MappedFeature& m : found)
            if (m.type == 26) profiles.push_back(&m);
        ASSERT_EQ(static_cast<int>(profiles.size()), c.profiles) << c.fixture;
        for (const MappedFeature* p : profiles) {
            ASSERT_EQ(p->memberTypes, (std::vector<int>{24, 20, 20})) << c.fixture;
            EXPECT_EQ(p->location, 1) << c.fixture;
            EXPECT_TRUE(p->chainUnbroken) << c.fixture;
            // The chain runs across the groove's mouth.
            for (const MappedFeature& m : found)
                if (m.type == 24) {
                    EXPECT_LE(p->chainLow, std::min(m.top[2], m.bottom[2]) + 1e-9) << c.fixture;
                    EXPECT_GE(p->chainHigh, std::max(m.top[2], m.bottom[2]) - 1e-9) << c.fixture;
                }
            // The groove's bottom and both elements' faces are the profile's bottom faces.
            std::vector<int> expected;
            for (const MappedFeature& m : found)
                if (m.type == 24) expected = m.bottomFaces;
            for (size_t i = 1; i < p->memberFaces.size(); ++i)
                expected.insert(expected.end(), p->memberFaces[i].begin(), p->memberFaces[i].end());
            for (int face : expected)
                EXPECT_NE(std::find(p->bottomFaces.begin(), p->bottomFaces.end(), face), p->bottomFaces.end())
                    << c.fixture << ": face " << face;
        }
        turntest::DeleteBody(body);
    }
    // In the stepped groove only the outer groove lies between elements.
    turntest::Fixture stepped{"SteppedGroove",
                              {{0, 0}, {10, 0}, {10, 8}, {8, 8}, {8, 10}, {6, 10}, {6, 14}, {8, 14}, {8, 18},
                               {10, 18}, {10, 20}, {8, 20}, {8, 40}, {5, 40}, {5, 60}, {0, 60}},
                              {},
                              {}};
    const int body = turntest::MakeFixtureBody(stepped, GetParam());
    ASSERT_NE(body, 0);
    int profiles = 0;
    for (const MappedFeature& m : MapPart(body)) profiles += m.type == 26;
    EXPECT_EQ(profiles, 1);
    turntest::DeleteBody(body);
}

// A stepped groove, a narrow groove sunk into the floor of a wider one: the recognizer fills the
// inner groove and finds the outer one on the spliced profile, so the mapper gives both grooves,
// each with its own sizes and with faces of the part only.
TEST_P(GrooveRecogniserPort, BothGroovesOfAStepAreMapped) {
    turntest::Fixture stepped{"SteppedGroove",
                              {{0, 0}, {10, 0}, {10, 8}, {8, 8}, {8, 10}, {6, 10}, {6, 14}, {8, 14}, {8, 18},
                               {10, 18}, {10, 20}, {8, 20}, {8, 40}, {5, 40}, {5, 60}, {0, 60}},
                              {},
                              {}};
    const int body = turntest::MakeFixtureBody(stepped, GetParam());
    ASSERT_NE(body, 0);
    const int before = SessionParts();
    const std::vector<int> faces = mdltest::FacesOf(body);
    const std::vector<MappedFeature> found = MapPart(body);
    EXPECT_EQ(SessionParts(), before);
    std::vector<const MappedFeature*> grooves;
    for (const MappedFeature& m : found) {
        if (m.type == 24) grooves.push_back(&m);
        for (int face : m.faces) EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end());
    }
    ASSERT_EQ(grooves.size(), 2u);
    constexpr double kTol = 1e-9;
    const MappedFeature* inner = grooves[0]->bottomRadius < grooves[1]->bottomRadius ? grooves[0] : grooves[1];
    const MappedFeature* outer = inner == grooves[0] ? grooves[1] : grooves[0];
    EXPECT_NEAR(inner->topWidth, 4, kTol);
    EXPECT_NEAR(inner->height, 2, kTol);
    EXPECT_NEAR(inner->bottomRadius, 6, kTol);
    EXPECT_NEAR(outer->topWidth, 10, kTol);
    EXPECT_NEAR(outer->height, 2, kTol);
    EXPECT_NEAR(outer->bottomRadius, 8, kTol);
    EXPECT_NEAR(outer->bottomWidth, 10, kTol);
    turntest::DeleteBody(body);
}

// With "Face Feature" on, the two end faces of the part become a left and a right face feature on
// the end planes; with it off (the default) there are none.
TEST_P(GrooveRecogniserPort, FaceFeaturesOfTheEndFacesWhenAsked) {
    const turntest::Fixture* shaft = nullptr;
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == "StepShaft") shaft = &f;
    ASSERT_NE(shaft, nullptr);
    const int body = turntest::MakeFixtureBody(*shaft, GetParam());
    ASSERT_NE(body, 0);
    for (int on : {0, 1}) {
        CMfgRecognitionOptions options;
        CMfgTurnOptions turn;
        options.GetTurnOptions(turn);
        turn.SetFaceFeature(on);
        options.SetTurnOptions(turn);
        std::vector<const MappedFeature*> faces;
        const std::vector<MappedFeature> found = MapPart(body, &options);
        for (const MappedFeature& m : found)
            if (m.type == 30 || m.type == 31) faces.push_back(&m);
        ASSERT_EQ(faces.size(), on ? 2u : 0u);
        for (const MappedFeature* m : faces) {
            EXPECT_EQ(m->location, m->type == 30 ? 3 : 4);
            EXPECT_EQ(m->wallFaces, 1);
            EXPECT_EQ(m->segments, 1);
            // The left face lies at z = 0, the right one at z = 60.
            EXPECT_NEAR(m->firstSegmentStart[2], m->type == 30 ? 0.0 : 60.0, 1e-9);
        }
    }
    turntest::DeleteBody(body);
}

// With "Lock Seats" and "Spherical Seats" on, a shoulder flank that leans back over the stretch
// beside it (within the lock seat range) and a spherical band centred on the axis become seats
// over their edges; plain cones, steep flanks and bands of a torus give none, and with the
// switches off (the default) there are none.
TEST_P(GrooveRecogniserPort, LockSeatsAndSphericalSeatsWhenAsked) {
    using P = turntest::ProfilePoint;
    const double pi = std::acos(-1.0);
    // The axial reach of a flank from radius 8 to 10 leaning by the angle (degrees) from the radius.
    auto lean = [&](double degrees) { return 2.0 * std::tan(degrees * pi / 180.0); };
    struct Case {
        const char* what;
        std::vector<P> profile;
        int lockSeats, sphericalSeats;
        int location;     // of every seat
        int seatFaces;    // faces of every seat
        double seatZ[2];  // the axial range of the seat's first segment
    };
    const std::vector<Case> cases = {
        {"collar overhanging the shaft by 30 degrees",
         {{0, 0}, {10, 0}, {10, 20 + lean(30)}, {8, 20}, {8, 40}, {0, 40}}, 1, 0, 1, 2, {0, 40}},
        {"shaft running under the collar by 30 degrees",
         {{0, 0}, {8, 0}, {8, 20}, {10, 20 - lean(30)}, {10, 40}, {0, 40}}, 1, 0, 1, 2, {0, 40}},
        {"flank at the lower bound of 10 degrees",
         {{0, 0}, {10, 0}, {10, 20 + lean(10)}, {8, 20}, {8, 40}, {0, 40}}, 1, 0, 1, 2, {0, 40}},
        {"flank at 50 degrees, beyond the range",
         {{0, 0}, {10, 0}, {10, 20 + lean(50)}, {8, 20}, {8, 40}, {0, 40}}, 0, 0, 0, 0, {0, 0}},
        {"plain conical shoulder", {{0, 0}, {10, 0}, {10, 20}, {8, 20 + lean(30)}, {8, 40}, {0, 40}}, 0, 0, 0, 0,
         {0, 0}},
        {"bore widening under its narrow end by 30 degrees",
         {{5, 0}, {10, 0}, {10, 30}, {6, 30}, {6, 15 - lean(30) / 2}, {5, 15}}, 1, 0, 2, 2, {0, 30}},
        {"spherical band centred on the axis",
         {{0, 0}, {8, 0}, {8, 14}, P{8, 26, true, 10, 20}, {8, 40}, {0, 40}}, 0, 1, 1, 1, {14, 26}},
        {"band of a torus", {{0, 0}, {8, 0}, {8, 17}, P{8, 23, true, 10, 20}, {8, 40}, {0, 40}}, 0, 0, 0, 0,
         {0, 0}},
    };
    for (const Case& c : cases) {
        const turntest::Fixture fixture{c.what, c.profile, {}, {}};
        const int body = turntest::MakeFixtureBody(fixture, GetParam());
        ASSERT_NE(body, 0) << c.what;
        for (int on : {0, 1}) {
            CMfgRecognitionOptions options;
            CMfgTurnOptions turn;
            options.GetTurnOptions(turn);
            turn.SetLockSeats(on);
            turn.SetSphericalSeats(on);
            options.SetTurnOptions(turn);
            int lock = 0, spherical = 0;
            for (const MappedFeature& m : MapPart(body, &options)) {
                if (m.type != 33 && m.type != 34) continue;
                ++(m.type == 33 ? lock : spherical);
                EXPECT_EQ(m.location, c.location) << c.what;
                EXPECT_EQ(m.wallFaces, c.seatFaces) << c.what;
                EXPECT_EQ(m.segments, m.type == 33 ? 2 : 1) << c.what;
                EXPECT_GE(m.firstSegmentStart[2], c.seatZ[0] - 1e-9) << c.what;
                EXPECT_LE(m.firstSegmentStart[2], c.seatZ[1] + 1e-9) << c.what;
            }
            EXPECT_EQ(lock, on ? c.lockSeats : 0) << c.what;
            EXPECT_EQ(spherical, on ? c.sphericalSeats : 0) << c.what;
        }
        turntest::DeleteBody(body);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GrooveRecogniserPort, ::testing::Values(false, true));

// With "Suppress Fillets And Chamfers" the 45-degree chamfer of a shoulder about the axis is taken
// off the turn body: the shoulder's elements are those of the sharp shoulder.
TEST_P(GrooveRecogniserPort, TurnedChamfersAreSuppressedWhenAsked) {
    struct Case {
        const char* fixture;
        std::vector<double> withBlends, suppressed;  // outer element top radii in axial order
    };
    // The chamfer, a member of the right end's end profile, has its top at radius 10.
    const std::vector<Case> cases = {{"ChamferedShoulder", {10, 10, 8, 5}, {10, 8, 5}}};
    for (const Case& c : cases) {
        const turntest::Fixture* fixture = nullptr;
        for (const turntest::Fixture& f : turntest::Fixtures())
            if (f.name == c.fixture) fixture = &f;
        ASSERT_NE(fixture, nullptr) << c.fixture;
        const int body = turntest::MakeFixtureBody(*fixture, GetParam());
        ASSERT_NE(body, 0) << c.fixture;
        for (int on : {0, 1}) {
            CMfgRecognitionOptions options;
            CMfgTurnOptions turn;
            options.GetTurnOptions(turn);
            turn.SetSuppressFilletsAndChamfers(on);
            options.SetTurnOptions(turn);
            const int before = SessionParts();
            const std::vector<double> outer = ElementRadii(MapPart(body, &options), 20);
            EXPECT_EQ(SessionParts(), before) << c.fixture;
            const std::vector<double>& expected = on ? c.suppressed : c.withBlends;
            ASSERT_EQ(outer.size(), expected.size()) << c.fixture << " " << on;
            for (size_t i = 0; i < outer.size(); ++i) EXPECT_NEAR(outer[i], expected[i], 1e-9) << c.fixture << " " << on;
        }
        turntest::DeleteBody(body);
    }
}
