// The turn feature mapper with the groove recognizer on turned parts whose geometry has tripped the
// road, each also as a copy on B-surfaces: a hexagonal flange about the axis, a shoulder
// smaller than the kernel's cutting tolerance, and the real turned parts. Every region about the
// part's main axis gives turned features; a fixture's copy gives the same features as the fixture,
// a real part's copy turned features of the same types.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/TurnRegions.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/port/GrooveRecogniserPort.h"
#include "process/CMfgMappingContext.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/callback/TqvGrooveRecognizerPort.h"
#include "turning/regions/TurnRegionEntries.h"

namespace {

// The count of turned features of each type that the mapper gives over the body's turn regions;
// each feature, and each member of a compound one, is shown to the visitor before it is deleted.
std::map<int, int> MapTurnedFeatures(int body, CMfgRecognitionOptions* options = nullptr,
                                     const std::function<void(CMfgFeature*)>& visit = nullptr) {
    std::map<int, int> counts;
    CMfgPtrList records;
    MakeMainAxisTurnRegions(&body, records);
    for (CMfgPtrList::POSITION pos = records.GetHeadPosition(); pos;) {
        auto* record = static_cast<TqvRegionInfo*>(records.GetNext(pos));
        CMfgMillTurnProcess process;
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        CMfgMappingContext context(body);
        int working = body;
        context.SetFaceMap(context.BuildFaceMap(&working, &body));
        context.SetOptions(options);
        CMfgPtrList only, features;
        only.AddTail(record);
        mapper.SetRegionRecords(only);
        int result = 0;
        mapper.Map(&working, features, &result, &context);
        // The members of compound features are the caller's too, each once.
        std::set<CMfgFeature*> members;
        for (CMfgPtrList::POSITION f = features.GetHeadPosition(); f;) {
            auto* feature = static_cast<CMfgFeature*>(features.GetNext(f));
            if (dynamic_cast<CMfgTurnFeature*>(feature)) ++counts[feature->GetType()];
            if (visit) visit(feature);
            CMfgPtrList own;
            feature->CollectAggregateMembers(own);
            for (CMfgPtrList::POSITION m = own.GetHeadPosition(); m;) {
                auto* member = static_cast<CMfgFeature*>(own.GetNext(m));
                if (member && !features.Find(member)) members.insert(member);
            }
        }
        for (CMfgFeature* member : members)
            if (visit) visit(member);
        for (CMfgPtrList::POSITION f = features.GetHeadPosition(); f;) delete static_cast<CMfgFeature*>(features.GetNext(f));
        for (CMfgFeature* member : members) delete member;
        if (result) turntest::DeleteBody(result);
    }
    DeleteTurnRegionInfos(records);
    return counts;
}

std::string Describe(const std::map<int, int>& counts) {
    std::string out;
    for (const auto& [type, n] : counts) out += std::to_string(n) + " of type " + std::to_string(type) + "; ";
    return out;
}

struct MadeFixture {
    const char* name;
    int (*make)();
    std::map<int, int> expected;  // turned features by type
};

// A shaft of radius 3 mm with a neck 10 micrometres above a 1.5 mm journal (lengths in metres): the
// neck's shoulder is smaller than the tolerance the kernel cuts with.
int MicroShoulderShaft() {
    const turntest::Fixture shaft{"MicroShoulderShaft",
                                  {{0, 0}, {0.003, 0}, {0.003, 0.01}, {0.00151, 0.01}, {0.00151, 0.012},
                                   {0.0015, 0.012}, {0.0015, 0.03}, {0, 0.03}},
                                  {},
                                  {}};
    return turntest::MakeFixtureBody(shaft, false);
}

int HexFlangeShaft() {
    for (const turntest::OutlineFixture& f : turntest::OutlineFixtures())
        if (std::string(f.name) == "HexFlangeShaft") return f.make();
    return 0;
}

class TurnedFixtureMapping : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        SetGrooveTemplateSource(&aaqv::aqv_groove_template_library);
        RegisterGrooveRecogniser();
    }
    void TearDown() override { SetGrooveRecognizerFactory(nullptr); }
};

TEST_P(TurnedFixtureMapping, GivesTheTurnedFeaturesOfTheOutline) {
    const std::vector<MadeFixture> fixtures = {
        // Three outer stretches, the neck of 10 micrometres among them, growing from the right end:
        // one end profile holds them.
        {"MicroShoulderShaft", &MicroShoulderShaft, {{23, 1}}},
        // The shaft below and above the flange, each a region reaching an end of the part and so an
        // end profile of its own, and the flange's turned envelope, which reaches neither end.
        {"HexFlangeShaft", &HexFlangeShaft, {{20, 1}, {23, 2}}},
    };
    for (const MadeFixture& fixture : fixtures) {
        const int made = fixture.make();
        ASSERT_NE(made, 0) << fixture.name;
        const int body = GetParam() ? turntest::BSurfaceCopyOf(made) : made;
        ASSERT_NE(body, 0) << fixture.name;
        const std::map<int, int> found = MapTurnedFeatures(body);
        EXPECT_EQ(found, fixture.expected) << fixture.name << ": " << Describe(found);
        if (body != made) turntest::DeleteBody(body);
        turntest::DeleteBody(made);
    }
}

// The corner blends of a groove taken off the turn body under "Suppress Fillets And Chamfers": the
// chamfers or fillets of the two bottom corners become the groove's corner blends and their faces
// its other faces; a chamfer or fillet at a top corner goes to the element beside the mouth, joins
// that element's other faces, and the groove keeps a copy of its own.
TEST_P(TurnedFixtureMapping, GrooveCornerBlendsGoToTheGrooveAndTheElementBesideIt) {
    struct Case {
        turntest::Fixture fixture;
        int bottomBlends;     // on the groove's two bottom-corner lists
        int topBlends;        // on the groove's two top-corner lists
        int elementBlends;    // on the elements' corner lists
        int grooveOtherFaces;
    };
    // A groove at z 8 to 12 from radius 10 down to 8.5 whose bottom corners are rounded with fillets
    // of radius r: fillets turned a whole revolution, taken off as the chamfers are.
    const auto filletedBottom = [](const char* name, double r) {
        const double m = r * (1.0 - std::sqrt(0.5));  // the arc's middle, inset from the corner
        return turntest::Fixture{name,
                                 {{0, 0},
                                  {10, 0},
                                  {10, 8},
                                  {8.5 + r, 8},
                                  {8.5, 8 + r, true, 8.5 + m, 8 + m},
                                  {8.5, 12 - r},
                                  {8.5 + r, 12, true, 8.5 + m, 12 - m},
                                  {10, 12},
                                  {10, 30},
                                  {0, 30}},
                                 {},
                                 {}};
    };
    // A convex fillet of radius 0.5 where the groove's first wall meets the shaft's diameter.
    const double m = 0.5 * (1.0 - std::sqrt(0.5));
    const turntest::Fixture filletedMouth{
        "FilletedGrooveMouth",
        {{0, 0}, {10, 0}, {10, 7.5}, {9.5, 8, true, 9.5 + 0.5 - m, 7.5 + 0.5 - m}, {8.5, 8}, {8.5, 12}, {10, 12}, {10, 30}, {0, 30}},
        {},
        {}};
    const std::vector<Case> cases = {
        {filletedBottom("FilletedGrooveBottom", 0.5), 2, 0, 0, 2},
        {filletedBottom("FinelyFilletedGrooveBottom", 0.2), 2, 0, 0, 2},
        {filletedMouth, 0, 1, 1, 0},
        {{"ChamferedGrooveBottom", {{0, 0}, {10, 0}, {10, 8}, {9, 8}, {8.5, 8.5}, {8.5, 11.5}, {9, 12}, {10, 12}, {10, 30}, {0, 30}}, {}, {}},
         2, 0, 0, 2},
        {{"ChamferedGrooveMouth", {{0, 0}, {10, 0}, {10, 7.5}, {9.5, 8}, {8.5, 8}, {8.5, 12}, {10, 12}, {10, 30}, {0, 30}}, {}, {}},
         0, 1, 1, 0},
    };
    CMfgRecognitionOptions options;
    CMfgTurnOptions turn;
    options.GetTurnOptions(turn);
    turn.SetSuppressFilletsAndChamfers(1);
    options.SetTurnOptions(turn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture.name);
        const int made = turntest::MakeFixtureBody(c.fixture, GetParam());
        ASSERT_NE(made, 0);
        int bottom = 0, top = 0, onElements = 0, grooves = 0, other = -1;
        double width = 0.0, bottomWidth = 0.0, height = 0.0;
        MapTurnedFeatures(made, &options, [&](CMfgFeature* feature) {
            auto* turned = dynamic_cast<CMfgTurnFeature*>(feature);
            if (!turned) return;
            CMfgPtrList first, second;
            turned->GetTopFilletFeatures(first);
            turned->GetBottomFilletFeatures(second);
            if (auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature)) {
                ++grooves;
                width = groove->GetTopWidth();
                bottomWidth = groove->GetBottomWidth();
                height = groove->GetHeight();
                bottom += first.GetCount() + second.GetCount();
                CMfgPtrList a, b;
                groove->GetSideFilletFeaturesA(a);
                groove->GetSideFilletFeaturesB(b);
                top += a.GetCount() + b.GetCount();
                AQVList<int> faces;
                groove->GetOtherFaces(faces);
                other = faces.GetCount();
            } else if (feature->GetType() == 19 || feature->GetType() == 20) {
                onElements += first.GetCount() + second.GetCount();
            }
        });
        EXPECT_EQ(grooves, 1);
        EXPECT_EQ(bottom, c.bottomBlends);
        EXPECT_EQ(top, c.topBlends);
        EXPECT_EQ(onElements, c.elementBlends);
        EXPECT_EQ(other, c.grooveOtherFaces);
        // With its blends taken off, every groove is the square one from z 8 to 12 down to radius 8.5.
        EXPECT_NEAR(width, 4.0, 1e-9);
        EXPECT_NEAR(bottomWidth, 4.0, 1e-9);
        EXPECT_NEAR(height, 1.5, 1e-9);
        turntest::DeleteBody(made);
    }
}

// Without "Suppress Fillets And Chamfers" the fillets of a groove's bottom corners (0.5 and 0.2 in a
// groove 4 wide and 1.5 deep, all in metres / 1000) stay in the groove's profile: one groove with its
// walls, fillets and bottom, its bottom width the stretch between the fillets.
TEST_P(TurnedFixtureMapping, AGrooveKeepsTheFilletsOfItsCornersWhenTheyStayOnTheBody) {
    constexpr double k = 0.001;
    for (const double r : {0.5, 0.2}) {
        SCOPED_TRACE(r);
        const double m = r * (1.0 - std::sqrt(0.5));
        const turntest::Fixture fixture{"FilletedGrooveBottom",
                                        {{0, 0},
                                         {10 * k, 0},
                                         {10 * k, 8 * k},
                                         {(8.5 + r) * k, 8 * k},
                                         {8.5 * k, (8 + r) * k, true, (8.5 + m) * k, (8 + m) * k},
                                         {8.5 * k, (12 - r) * k},
                                         {(8.5 + r) * k, 12 * k, true, (8.5 + m) * k, (12 - m) * k},
                                         {10 * k, 12 * k},
                                         {10 * k, 30 * k},
                                         {0, 30 * k}},
                                        {},
                                        {}};
        const int made = turntest::MakeFixtureBody(fixture, GetParam());
        ASSERT_NE(made, 0);
        int grooves = 0, faces = 0, blends = 0;
        double width = 0.0, bottomWidth = 0.0, height = 0.0;
        MapTurnedFeatures(made, nullptr, [&](CMfgFeature* feature) {
            auto* groove = dynamic_cast<CMfgGrooveFeature*>(feature);
            if (!groove) return;
            ++grooves;
            AQVList<int> own;
            groove->GetFaces(own);
            faces = own.GetCount();
            CMfgPtrList first, second;
            blends = groove->GetTopFilletFeatures(first) + groove->GetBottomFilletFeatures(second);
            width = groove->GetTopWidth();
            bottomWidth = groove->GetBottomWidth();
            height = groove->GetHeight();
        });
        EXPECT_EQ(grooves, 1);
        EXPECT_EQ(faces, 5);
        EXPECT_EQ(blends, 0);
        EXPECT_NEAR(width, 4 * k, 1e-9);
        EXPECT_NEAR(bottomWidth, (4 - 2 * r) * k, 1e-9);
        EXPECT_NEAR(height, 1.5 * k, 1e-9);
        turntest::DeleteBody(made);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, TurnedFixtureMapping, ::testing::Values(false, true));

class TurnedPartMapping : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        SetGrooveTemplateSource(&aaqv::aqv_groove_template_library);
        RegisterGrooveRecogniser();
    }
    void TearDown() override { SetGrooveRecognizerFactory(nullptr); }
};

TEST_P(TurnedPartMapping, GivesTurnedFeaturesAlsoOnBSurfaces) {
    for (int body : turntest::ReceiveStepParts(GetParam())) {
        QVPosition point;
        QVUnitVector axis;
        if (!turntest::MainTurningAxis(body, point, axis)) continue;
        // The seats are asked for too: a copy must find them where the part has them.
        CMfgRecognitionOptions options;
        CMfgTurnOptions turn;
        options.GetTurnOptions(turn);
        turn.SetLockSeats(1);
        turn.SetSphericalSeats(1);
        options.SetTurnOptions(turn);
        // The types of the features and of their members: a copy whose stretches form end profiles
        // other than the part's still shows their elements.
        std::set<int> analyticTypes, bsurfaceTypes;
        const std::map<int, int> analytic = MapTurnedFeatures(
            body, &options, [&](CMfgFeature* f) { if (dynamic_cast<CMfgTurnFeature*>(f)) analyticTypes.insert(f->GetType()); });
        const int copy = turntest::BSurfaceCopyOf(body);
        ASSERT_NE(copy, 0);
        const std::map<int, int> bsurface = MapTurnedFeatures(
            copy, &options, [&](CMfgFeature* f) { if (dynamic_cast<CMfgTurnFeature*>(f)) bsurfaceTypes.insert(f->GetType()); });
        std::printf("%s body %d: %s| B-surface copy: %s\n", GetParam().c_str(), body, Describe(analytic).c_str(),
                    Describe(bsurface).c_str());
        EXPECT_FALSE(analytic.empty()) << GetParam();
        // The copy keeps turned features of every type the part has, and none of another.
        EXPECT_EQ(bsurfaceTypes, analyticTypes) << GetParam();
        turntest::DeleteBody(copy);
    }
}

// The types of the turned features, and of their members, that the mapper gives over the body's
// turn regions.
std::set<int> TurnedTypesOf(int body) {
    std::set<int> types;
    MapTurnedFeatures(body, nullptr, [&](CMfgFeature* f) {
        if (dynamic_cast<CMfgTurnFeature*>(f)) types.insert(f->GetType());
    });
    return types;
}

// The bushing's bore of diameter 10 given way to a hole by the mill-turn process, as its small-bore
// step does: the hole recognition runs on the bore's faces. Answers the count of hole chains.
int ConvertTheBushingBore() {
    const turntest::Fixture* bushing = nullptr;
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == "BoredBushing") bushing = &f;
    if (!bushing) return -1;
    int body = turntest::MakeFixtureBody(*bushing, false);
    AQVList<int> faces;
    for (int face : mdltest::FacesOf(body)) faces.Append(face);
    auto* region = new TqvRegion(faces, 1);
    const double axis[3] = {0, 0, 1}, point[3] = {0, 0, 0};
    region->SetAxisDirection(axis);
    region->SetAxisPosition(point);
    region->SetRegionCount(1);
    TqvRegionInfo record;
    record.SetRegion(region);
    record.SetRegionKind(1);
    CMfgMillTurnProcess process;
    process.SetRecognizeHoles(1);
    CMfgRecognitionOptions options;
    CMfgTurnOptions turn;
    options.GetTurnOptions(turn);
    turn.SetMaxHoleDiameter(12.0);
    options.SetTurnOptions(turn);
    process.SetOptions(options);
    CMfgPtrList features;
    {
        CMfgTurnFeatureMapper mapper;
        mapper.SetMillTurnProcess(&process);
        CMfgMappingContext context(body);
        int working = body;
        context.SetFaceMap(context.BuildFaceMap(&working, &body));
        CMfgPtrList records;
        records.AddTail(&record);
        mapper.SetRegionRecords(records);
        int result = 0;
        mapper.Map(&working, features, &result, &context);
        if (result) turntest::DeleteBody(result);
    }
    process.ConvertSmallBores(axis, point, features);
    int chains = 0;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (dynamic_cast<CMfgHoleChain*>(feature)) ++chains;
        delete feature;
    }
    turntest::DeleteBody(body);
    return chains;
}

// A part's turned features do not depend on what the process recognized before: the pinion's
// B-surface copy, whose bore the hole recognizer takes for a hole, gives the same features after
// another part's small bore became a hole in the same process as before it.
TEST(TurnedPartMappingInOneProcess, GivesTheSameFeaturesAfterASmallBoreBecameAHole) {
    mdltest::StartKernel();
    SetGrooveTemplateSource(&aaqv::aqv_groove_template_library);
    RegisterGrooveRecogniser();
    const std::vector<int> bodies = turntest::ReceiveStepParts("turned/prusamini-pinion.stp");
    ASSERT_FALSE(bodies.empty());
    const int copy = turntest::BSurfaceCopyOf(bodies.front());
    ASSERT_NE(copy, 0);
    const std::set<int> first = TurnedTypesOf(copy);
    EXPECT_EQ(first, (std::set<int>{19, 20, 22, 23}));
    ASSERT_EQ(ConvertTheBushingBore(), 1);
    EXPECT_EQ(TurnedTypesOf(copy), first);
    turntest::DeleteBody(copy);
    for (int body : bodies) turntest::DeleteBody(body);
    SetGrooveRecognizerFactory(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shared, TurnedPartMapping, ::testing::ValuesIn(turntest::TurnedPartFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(info.param.find('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
