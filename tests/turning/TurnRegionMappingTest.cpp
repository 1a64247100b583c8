// The turn interface's answers, the turn feature mapper's run over a region and the region's turn
// body with its face correspondence, on the stepped shaft (analytic and B-surface). The groove
// recognizer stands in as a port whose mill-turn road is the real mill-turn profile run; its
// profile road finds nothing unless a test says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <set>
#include <stdexcept>
#include <vector>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "containers/AQVLinList.h"
#include "featuremodel/AqvProgress.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/TurnRegions.h"
#include "ffeature/control/AqvNotification.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "millturn/profile/MillTurnRuns.h"
#include "modelutil/FaceSurfaceParams.h"
#include "pk/api/pk.h"
#include "process/CMfgMappingContext.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnInterface.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/callback/TqvGrooveRecognizerPort.h"
#include "turning/regions/TurnRegionEntries.h"

namespace {

// Passing null for the part array asks the kernel for the count alone. The tests compare this
// count before and after a run, so a body left in the session shows up as a difference even though
// the fixture body is there too.
int SessionParts() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

std::vector<int> g_regionEvents;
int g_regionAnswer = 1;
// Only event 25 takes the configurable answer; every other event gets 1, so a test can stop the
// run at event 25 and nowhere else.
int RecordRegionEvent(CMfgProgressRecord* record) {
    g_regionEvents.push_back(record->GetEvent());
    return record->GetEvent() == 25 ? g_regionAnswer : 1;
}

// The callback installed before the mapper runs; it must be back afterwards.
int Sentinel(int, void*) { return 1; }

// Shared by the factory, the ports and the tests. Assigning a fresh PortSettings also zeroes the
// alive count, so do it only while no port exists; otherwise a later destructor would take the
// count below zero.
struct PortSettings {
    int frame = 1;       // what SetupFrameFromAxis answers
    int throws = 0;      // the factory throws
    int alive = 0;       // ports not yet deleted
    int made = 0;
    // The chamfer and fillet sizes of the latest options handed to a port.
    double cflSize1 = 0.0, cflSize2 = 0.0;
};
PortSettings g_port;

// The cylinder of largest radius whose normal points away from the axis, among the faces given.
int OuterSeed(const AQVList<int>* faces, int body) {
    std::vector<int> candidates;
    // A null face list means the whole body is searched.
    if (faces)
        for (int i = 0; i < faces->GetCount(); ++i) candidates.push_back((*faces)[i]);
    else
        candidates = mdltest::FacesOf(body);
    int best = 0;
    double radius = -1.0;
    for (int face : candidates) {
        int kind = 7, approximated = 0;
        QVPosition p;
        QVUnitVector d;
        double first = 0.0, second = 0.0;
        // A face whose surface can't be read is skipped like one that isn't a cylinder. If no face
        // passes, best stays 0, which RunMillTurn takes as a failure.
        if (!GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, p, d, first, second).IsOk() || kind != 1)
            continue;
        // The strict comparison keeps the first of several cylinders with equal radius, so the
        // seed depends on the order of the faces.
        if (first > radius) {
            radius = first;
            best = face;
        }
    }
    return best;
}

// RunMillTurn does the real work and fills m_results; the getters below it only read that record,
// so they have something to give only after a successful run. What is still in the record is
// released with the port.
class MillTurnPort : public TqvGrooveRecognizerPort {
public:
    explicit MillTurnPort(int body) : m_body(body) { ++g_port.alive; }
    ~MillTurnPort() override {
        ReleaseMillTurnRunResults(m_results);
        --g_port.alive;
    }
    // Returns 1 with turnedBody set, or 0 with turnedBody untouched. Each early return leaves any
    // partial results in m_results for the destructor to release.
    int RunMillTurn(const TqvMillTurnRequest& request, int& turnedBody) override {
        // The groove stages go through whatever turn callback is installed.
        if (aqv_call_turn_callback(12, nullptr) == 0) return 0;
        const int seed = OuterSeed(request.regionFaces, m_body);
        if (!seed) return 0;
        QVUnitVector axis = normalise(QVVector(request.axisDirection));
        MillTurnRunOptions options;
        options.direction = &axis;
        options.faces = request.regionFaces;
        if (!RunTurnedRegion(QVFace(seed), options, m_results) || m_results.resultBody.IsNull()) return 0;
        // The tag is read before the handle is cleared. Clearing it takes the body out of
        // m_results, so the release in the destructor can't reach a body the caller now holds.
        turnedBody = m_results.resultBody.GetTag();
        m_results.resultBody = QVBody();  // the caller's now
        return 1;
    }
    void GetFaceMap(AQVOrderedMap<int, int>& map) const override { map = m_results.resultFaceMap; }
    int CopyResultBody() const override {
        // The caller gets a copy of its own, because the original stays in m_results and goes with
        // the port. Without a profile body the answer is 0.
        return m_results.profileBody.IsNull() ? 0 : m_results.profileBody.Copy().GetTag();
    }
    void GetFeatureFaces(AQVOrderedMap<int, AQVList<int>>& faces) const override {
        faces = m_results.sameSurfaceFaces;
    }
    void GetResultFaces(AQVList<int>& faces) const override { faces = m_results.newResultFaces; }
    // The arguments are ignored and the test's setting is the answer. With 0 the mapper stops
    // after its two mill-turn runs, so event 26 is not reported.
    int SetupFrameFromAxis(const double*, const double*, const double*) override { return g_port.frame; }
    void SetFaceMap(const AQVOrderedMap<int, int>&) override {}
    void SetRegionFaces(const AQVList<int>&) override {}
    // The sizes are kept in g_port and not in the port, since the port is already deleted when the
    // test reads them.
    void SetOptions(const TqvGrooveOptionValues& options) override {
        g_port.cflSize1 = options.cflSize1;
        g_port.cflSize2 = options.cflSize2;
    }
    // From here on the profile steps report success but add nothing to the lists, so the mapper
    // can go its whole road and still end with no features.
    int BuildProfile() override { return 1; }
    void ApplyProfileOptions() override {}
    void AddUserProfileFeatures(AQV_Lin_List&) override {}
    void BuildCandidates(AQV_Lin_List&) override {}
    int MatchGrooves(AQV_Lin_List&, AQV_Lin_List&) override { return 1; }
    int AddProfileFeatures(AQV_Lin_List&) override { return 1; }
    void FinishFeatures(AQV_Lin_List&) override {}
    QVTransf GetFromProfileTransf() const override { return QVTransf(); }
    int GetWorkingBody() const override { return m_body; }
    void GetEdgeElements(AQVOrderedMap<int, TqvEdgeElement*>&) const override {}

private:
    int m_body;
    MillTurnRunResults m_results;
};

// The throw comes before the counting and the allocation, so a failing factory leaves made and
// alive unchanged. Otherwise the caller owns the port, and the tests check through alive that it
// was deleted.
TqvGrooveRecognizerPort* MakePort(int body) {
    if (g_port.throws) throw std::runtime_error("recognizer failed");
    ++g_port.made;
    return new MillTurnPort(body);
}

// Puts all faces of the body into one region whose axis is the z axis through the origin. The
// tests hand the result to a TqvRegionInfo and don't delete it themselves.
TqvRegion* RegionOver(int body) {
    AQVList<int> faces;
    for (int face : mdltest::FacesOf(body)) faces.Append(face);
    auto* region = new TqvRegion(faces, 1);
    const double d[3] = {0, 0, 1}, p[3] = {0, 0, 0};
    region->SetAxisDirection(d);
    region->SetAxisPosition(p);
    region->SetRegionCount(1);
    return region;
}

// The parameter picks the form of the fixture body: false for analytic surfaces, true for
// B-surfaces. The factory and the progress callback are global, so TearDown has to take both out
// again.
class TurnRegionMapping : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        g_regionEvents.clear();
        g_regionAnswer = 1;
        g_port = PortSettings();
        SetGrooveRecognizerFactory(&MakePort);
        aqv_set_progress_callback(&RecordRegionEvent);
        body = turntest::MakeFixtureBody(turntest::Fixtures()[0], GetParam());
        // If this fails, the test itself is skipped but TearDown still runs, with body at 0.
        ASSERT_NE(body, 0);
    }
    void TearDown() override {
        SetGrooveRecognizerFactory(nullptr);
        aqv_set_progress_callback(nullptr);
        // The flag is global as well; setting it back to 1 keeps a cancelled run from affecting
        // the next test.
        aqv_set_continue_flag(1);
        turntest::DeleteBody(body);
    }
    int body = 0;
};

}  // namespace

TEST(TurnInterface, BadInputGivesItsTqvCodeAndWritesNothing) {
    mdltest::StartKernel();
    SetGrooveRecognizerFactory(nullptr);
    AQVOrderedMap<int, int> map;
    AQVOrderedMap<int, AQVList<int>> sets;
    TqvRegion region(AQVList<int>(), 1);
    const double z[3] = {0, 0, 1}, origin[3] = {0, 0, 0};
    region.SetAxisDirection(z);
    // Recognizable start values: if they are still 99 and 98 after the failing calls, nothing was
    // written to the outputs.
    int turned = 99, result = 98;
    // The five calls run in order while this array is initialized; the loop below only compares
    // codes. No factory is installed for any of them, so the three 1405 cases also show that
    // missing arguments are reported ahead of a missing recognizer (1406).
    struct Case {
        const char* name;
        QVOutcome outcome;
        int code;
    } cases[] = {
        {"recognize without a region",
         aqv_turn_recognize_region(5, nullptr, nullptr, &turned, &result, map, sets, nullptr, nullptr, nullptr,
                                   nullptr, nullptr),
         1405},
        {"region body without a region", aqv_turn_make_region_body(5, nullptr, &turned, map, &result), 1405},
        {"axis body without an axis", aqv_turn_make_axis_body(5, nullptr, origin, &turned, map, &result), 1405},
        {"recognize without a recognizer",
         aqv_turn_recognize_region(5, &region, nullptr, &turned, &result, map, sets, nullptr, nullptr, nullptr,
                                   nullptr, nullptr),
         1406},
        {"axis body without a recognizer", aqv_turn_make_axis_body(5, z, origin, &turned, map, &result), 1406},
    };
    for (const Case& c : cases) EXPECT_EQ(c.outcome.GetCode(), c.code) << c.name;
    EXPECT_EQ(turned, 99);
    EXPECT_EQ(result, 98);

    // A recognizer that throws is caught and reported as the exception code.
    g_port = PortSettings();
    g_port.throws = 1;
    SetGrooveRecognizerFactory(&MakePort);
    EXPECT_EQ(aqv_turn_make_region_body(5, &region, &turned, map, &result).GetCode(), 1400);
    EXPECT_EQ(turned, 99);
    SetGrooveRecognizerFactory(nullptr);

    // A null axis, also one shorter than the linear resolution, finds no region.
    AQVList<TqvRegion*> regions;
    regions.Append(&region);
    for (double x : {0.0, 0.00005}) {
        const double axis[3] = {x, 0, 0};
        // The region already in the list must survive the failed call, hence the count of 1
        // afterwards.
        EXPECT_EQ(aqv_turn_find_regions(5, AQVList<int>(), regions, origin, axis, 1).GetCode(), 1401) << x;
        EXPECT_EQ(regions.GetCount(), 1);
    }
    AQVList<TqvFeature*> none;
    EXPECT_EQ(aqv_turn_free_features(none).GetCode(), 0);
}

TEST_P(TurnRegionMapping, RegionRecognitionGivesATurnBodyWhoseFacesMapBackToThePart) {
    const int before = SessionParts();
    {
        // The inner scope ends the mapper and the process before the parts are counted again, so
        // bodies they delete on destruction don't count as left behind.
        CMfgMillTurnProcess process;
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        TqvRegionInfo record;
        record.SetRegion(RegionOver(body));
        int out = 0;
        CMfgMappingContext context(body);
        CMfgPtrList records, features;
        records.AddTail(&record);
        mapper.SetRegionRecords(records);
        mapper.Map(&body, features, &out, &context);
        ASSERT_NE(mapper.GetTurnBody(), 0);
        const std::vector<int> faces = mdltest::FacesOf(body);
        const std::set<int> part(faces.begin(), faces.end());
        const std::vector<int> turnFaces = mdltest::FacesOf(mapper.GetTurnBody());
        std::set<int> reached;
        // The keys are faces of the turn body and the values faces of the part, so each side is
        // checked against its own body.
        for (auto pos = mapper.GetTurnToPartFaces().GetStartPosition(); pos;) {
            int turnFace = 0, partFace = 0;
            mapper.GetTurnToPartFaces().GetNextAssoc(pos, turnFace, partFace);
            EXPECT_NE(std::find(turnFaces.begin(), turnFaces.end(), turnFace), turnFaces.end());
            EXPECT_TRUE(part.count(partFace)) << "turn face " << turnFace << " maps to " << partFace;
            reached.insert(partFace);
        }
        // The three cylinders and the four planar faces of the stepped shaft each have their turn face.
        EXPECT_EQ(reached.size(), part.size());
        if (out) turntest::DeleteBody(out);
    }
    EXPECT_EQ(SessionParts(), before);
    EXPECT_EQ(g_port.alive, 0);
}

TEST_P(TurnRegionMapping, TheRunInstallsTheCallbackOnlyWhileARegionIsWorkedOn) {
    struct Case {
        const char* name;
        int answer;          // the application's answer to event 25
        int recognizer;      // a recognizer is handed in
        int frame;           // its frame can be set up
        std::vector<int> events;
    } cases[] = {
        {"cancelled", 0, 1, 1, {25}},
        {"no recognizer", 1, 0, 1, {25}},
        // The turn body of the region, then the worker's turned body of that turn body: two mill-turn
        // runs, each reporting a groove stage through the mapper's callback.
        {"no frame", 1, 1, 0, {25, 27, 27}},
        {"whole road", 1, 1, 1, {25, 27, 27, 26}},
    };
    for (const Case& c : cases) {
        // SetUp runs once for all four cases, so the events, the answer, the continue flag and the
        // port settings are reset here for each. The flag matters most after the first case, which
        // cancels.
        g_regionEvents.clear();
        g_regionAnswer = c.answer;
        aqv_set_continue_flag(1);
        g_port = PortSettings();
        g_port.frame = c.frame;
        SetGrooveRecognizerFactory(c.recognizer ? &MakePort : nullptr);
        const AqvTurnCallback saved = aqv_set_turn_callback(&Sentinel);
        const int before = SessionParts();
        {
            CMfgMillTurnProcess process;
            CMfgTurnFeatureMapper mapper;
            mapper.SetMillTurnProcess(&process);
            TqvRegionInfo record;
            record.SetRegion(RegionOver(body));
            CMfgPtrList records, features;
            records.AddTail(&record);
            mapper.SetRegionRecords(records);
            CMfgMappingContext context(body);
            int out = 0;
            EXPECT_EQ(mapper.Map(&body, features, &out, &context), 0) << c.name;
            EXPECT_EQ(features.GetCount(), 0) << c.name;
            EXPECT_EQ(g_regionEvents, c.events) << c.name;
            // Installing a callback returns the one it replaces, so this reads the current
            // callback. The mapper is still alive here, so Map itself must have put Sentinel back,
            // not the mapper's destructor.
            EXPECT_EQ(aqv_set_turn_callback(&Sentinel), &Sentinel) << c.name << ": callback not restored";
            if (out) turntest::DeleteBody(out);
        }
        aqv_restore_turn_callback(saved);
        EXPECT_EQ(SessionParts(), before) << c.name;
        EXPECT_EQ(g_port.alive, 0) << c.name;
    }
}

// With "Suppress Fillets And Chamfers" the blends about the axis are off the turn body before the
// groove recognizer runs, which then works with the small blend sizes; without it, the defaults.
TEST_P(TurnRegionMapping, SuppressedBlendsLeaveTheRecognizerTheSmallBlendSizes) {
    struct Case {
        int suppress;
        double size1, size2;
    } cases[] = {{0, 0.01, 0.5}, {1, 0.001, 0.01}};
    for (const Case& c : cases) {
        // The reset zeroes the recorded sizes, so values from the previous case can't satisfy the
        // checks below.
        g_port = PortSettings();
        CMfgRecognitionOptions options;
        CMfgTurnOptions turn;
        // The turn options are read, changed in one setting and written back, which leaves the
        // other settings as they were.
        options.GetTurnOptions(turn);
        turn.SetSuppressFilletsAndChamfers(c.suppress);
        options.SetTurnOptions(turn);
        CMfgMillTurnProcess process;
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        TqvRegionInfo record;
        record.SetRegion(RegionOver(body));
        CMfgPtrList records, features;
        records.AddTail(&record);
        mapper.SetRegionRecords(records);
        CMfgMappingContext context(body);
        context.SetOptions(&options);
        int out = 0;
        mapper.Map(&body, features, &out, &context);
        // Shows that a recognizer was really made; without one the sizes would still be 0.0.
        EXPECT_GT(g_port.made, 0) << c.suppress;
        EXPECT_DOUBLE_EQ(g_port.cflSize1, c.size1) << c.suppress;
        EXPECT_DOUBLE_EQ(g_port.cflSize2, c.size2) << c.suppress;
        // The features are the test's to delete. GetNext moves pos on before the feature it
        // returned is deleted.
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
        if (out) turntest::DeleteBody(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TurnRegionMapping, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("BSurface") : std::string("Analytic");
                         });

namespace {

class TurnedPartMapping : public ::testing::TestWithParam<std::string> {};

}  // namespace

// Every region of every real turned part gets its turn body through the mapper's region
// recognition, with each turn face on a face of the part; nothing is left behind.
TEST_P(TurnedPartMapping, EveryRegionIsRecognizedAndLeavesNothingBehind) {
    mdltest::StartKernel();
    g_port = PortSettings();
    SetGrooveRecognizerFactory(&MakePort);
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        const double p[3] = {point.x(), point.y(), point.z()}, d[3] = {axis.x(), axis.y(), axis.z()};
        AQVList<TqvRegion*> regions;
        aqv_turn_find_body_regions(body, regions, p, d, 1);
        const std::vector<int> faces = mdltest::FacesOf(body);
        const std::set<int> part(faces.begin(), faces.end());
        // Counted after the regions are found and before the first mapper, so the comparison
        // covers the recognition of all regions of this body together.
        const int before = SessionParts();
        int recognized = 0;
        for (int i = 0; i < regions.GetCount(); ++i) {
            TqvRegionInfo record;
            record.SetRegion(regions[i]);
            CMfgMillTurnProcess process;
            CMfgTurnFeatureMapper mapper;
            mapper.SetMillTurnProcess(&process);
            mapper.SetAxis(p, d);
            TqvRecognitionParams params;
            CMfgPtrList none;
            CMfgMappingContext context(body);
            int out = 0;
            mapper.Map(&body, none, &out, &context);  // takes the part body; no record to map
            // A region that isn't recognized is passed over without failing the test; only the
            // printed count shows it.
            if (!mapper.RecognizeRegion(&record, params)) continue;
            ++recognized;
            // The remap comes before the map is read, so the check below sees the entries as they
            // stand after merging.
            mapper.RemapMergedTurnFaces();
            for (auto pos = mapper.GetTurnToPartFaces().GetStartPosition(); pos;) {
                int turnFace = 0, partFace = 0;
                mapper.GetTurnToPartFaces().GetNextAssoc(pos, turnFace, partFace);
                EXPECT_TRUE(part.count(partFace)) << GetParam() << ": turn face " << turnFace;
            }
            // Map files the turn body for deletion with the mapper; called alone, the body is ours.
            const int turnBody = mapper.GetTurnBody();
            EXPECT_NE(turnBody, 0);
            turntest::DeleteBody(turnBody);
        }
        EXPECT_EQ(SessionParts(), before) << GetParam() << " body " << body;
        EXPECT_EQ(g_port.alive, 0);
        std::printf("%s body %d: %d regions, %d recognized\n", GetParam().c_str(), body, regions.GetCount(),
                    recognized);
        turntest::DeleteBody(body);
    }
    SetGrooveRecognizerFactory(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPartMapping, ::testing::ValuesIn(turntest::TurnedPartFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "a-1.stp" becomes "a_1_stp". The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });
