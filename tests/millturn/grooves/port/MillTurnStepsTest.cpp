// The mill-turn steps around the turn feature mapper on turned fixtures (analytic and B-surface):
// the conversion of small bores into holes, the region profiles and the residual recognition.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <fstream>
#include <string>
#include <vector>

#include <algorithm>

#include "GrooveFixtures.h"
#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "TestPaths.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/TurnRegions.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/port/GrooveRecogniserPort.h"
#include "MIL/para/MDL/QVFace.h"
#include "pk/api/pk.h"
#include "modelutil/FaceSurfaceParams.h"
#include "process/CMfgMappingContext.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnRegionResidualContext.h"
#include "turning/callback/AqvTurnCallback.h"
#include "turning/callback/TqvGrooveRecognizerPort.h"

namespace {

const turntest::Fixture& FixtureNamed(const std::string& name) {
    for (const turntest::Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    throw std::runtime_error("no fixture " + name);
}

// The part as one region about the Z axis.
TqvRegionInfo* WholePartRecord(int body) {
    AQVList<int> faces;
    for (int face : mdltest::FacesOf(body)) faces.Append(face);
    auto* region = new TqvRegion(faces, 1);
    const double d[3] = {0, 0, 1}, p[3] = {0, 0, 0};
    region->SetAxisDirection(d);
    region->SetAxisPosition(p);
    region->SetRegionCount(1);
    auto* record = new TqvRegionInfo;
    record->SetRegion(region);
    record->SetRegionKind(1);
    return record;
}

// The turned features of the part, mapped as the mill-turn run maps a region; the result body
// of the mapper is handed back when asked for, else deleted.
void MapWholePart(int body, CMfgMillTurnProcess& process, TqvRegionInfo* record, CMfgPtrList& features,
             int* resultBody = nullptr, CMfgRecognitionOptions* options = nullptr) {
    CMfgTurnFeatureMapper mapper;
    mapper.SetMillTurnProcess(&process);
    CMfgMappingContext context(body);
    context.SetOptions(options);
    int working = body;
    context.SetFaceMap(context.BuildFaceMap(&working, &body));
    CMfgPtrList records;
    records.AddTail(record);
    mapper.SetRegionRecords(records);
    int result = 0;
    mapper.Map(&working, features, &result, &context);
    if (resultBody)
        *resultBody = result;
    else if (result)
        turntest::DeleteBody(result);
}

void DeleteAll(CMfgPtrList& features) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
        delete static_cast<CMfgFeature*>(features.GetNext(pos));
    features.RemoveAll();
}

class MillTurnSteps : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        SetGrooveTemplateSource(&aaqv::aqv_groove_template_library);
        RegisterGrooveRecogniser();
    }
    void TearDown() override { SetGrooveRecognizerFactory(nullptr); }
};

}  // namespace

// The bushing's bore has a diameter of 10: below the limit (or at it) it gives way to a hole whose
// next feature is the bore; above it, and with the limit off, the list stays as it was.
TEST_P(MillTurnSteps, SmallBoresBecomeHoles) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("BoredBushing"), GetParam());
    ASSERT_NE(body, 0);
    struct Case {
        double limit;
        bool converted;
    };
    for (const Case& c : {Case{0.0, false}, Case{8.0, false}, Case{10.0, true}, Case{12.0, true}}) {
        CMfgMillTurnProcess process;
        process.SetRecognizeHoles(1);
        CMfgRecognitionOptions options;
        CMfgTurnOptions turn;
        options.GetTurnOptions(turn);
        turn.SetMaxHoleDiameter(c.limit);
        options.SetTurnOptions(turn);
        process.SetOptions(options);
        TqvRegionInfo* record = WholePartRecord(body);
        CMfgPtrList features;
        MapWholePart(body, process, record, features);
        std::vector<int> before;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            before.push_back(static_cast<CMfgFeature*>(features.GetNext(pos))->GetType());
        // The bore and the outside, each the one member of an end profile.
        ASSERT_EQ(before, (std::vector<int>{22, 23})) << c.limit;
        // The bore: the one member of the inner end profile.
        CMfgPtrList boreMembers;
        static_cast<CMfgFeature*>(features.GetAt(features.FindIndex(0)))->CollectAggregateMembers(boreMembers);
        ASSERT_EQ(boreMembers.GetCount(), 1) << c.limit;
        CMfgFeature* bore = static_cast<CMfgFeature*>(boreMembers.GetAt(boreMembers.GetHeadPosition()));
        ASSERT_EQ(bore->GetType(), 19) << c.limit;
        const double axis[3] = {0, 0, 1}, point[3] = {0, 0, 0};
        process.ConvertSmallBores(axis, point, features);
        std::vector<int> after;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            after.push_back(static_cast<CMfgFeature*>(features.GetNext(pos))->GetType());
        if (!c.converted) {
            EXPECT_EQ(after, before) << c.limit;
        } else {
            // The kept features in their order, then the hole (a simple hole, a kind of hole chain)
            // that the bore's end profile gave.
            ASSERT_EQ(after, (std::vector<int>{23, 14})) << c.limit;
            auto* chain = dynamic_cast<CMfgHoleChain*>(static_cast<CMfgFeature*>(features.GetAt(features.FindIndex(1))));
            ASSERT_NE(chain, nullptr) << c.limit;
            CMfgPtrList holes;
            chain->GetHoleFeatures(holes);
            ASSERT_EQ(holes.GetCount(), 1) << c.limit;
            CMfgFeature* next = nullptr;
            static_cast<CMfgFeature*>(holes.GetAt(holes.GetHeadPosition()))->GetNextFeature(next);
            EXPECT_EQ(next, bore) << c.limit;
        }
        DeleteAll(features);
        delete record;
    }
    turntest::DeleteBody(body);
}

// Every region record gets the half section of its region from the axis round to the axis:
// the mapped region's from its result body and faces, a milled region's from its faces.
TEST_P(MillTurnSteps, RegionProfilesFollowTheHalfSection) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("StepShaft"), GetParam());
    ASSERT_NE(body, 0);
    for (int mapped : {1, 0}) {
        CMfgMillTurnProcess process;
        TqvRegionInfo* record = WholePartRecord(body);
        CMfgPtrList features;
        int resultBody = 0;
        MapWholePart(body, process, record, features, &resultBody);
        const double reference[3] = {0, 10, 0};
        const int stored = mapped ? process.BuildMappedRegionProfile(record, resultBody, reference, 1)
                                  : process.BuildRegionFaceProfile(record, reference, 1);
        EXPECT_EQ(stored, 1) << mapped;
        AQVList<QVProfileSegment*> profile;
        record->GetProfile(profile);
        // The stepped shaft's outline off the axis, its flat ends at the axis left out: the three
        // steps of radius 10, 8 and 5 with the two shoulders between them, end to end; every
        // segment lies in the half-plane x = 0, y >= 0 of the reference point.
        EXPECT_EQ(profile.GetCount(), 5) << mapped;
        for (int i = 0; i < profile.GetCount(); ++i) {
            double s[3], e[3];
            profile[i]->GetStartPos(s);
            profile[i]->GetEndPos(e);
            EXPECT_NEAR(s[0], 0.0, 1e-6) << mapped;
            EXPECT_NEAR(e[0], 0.0, 1e-6) << mapped;
            EXPECT_GT(s[1] + e[1], 0.0) << mapped;
            if (i > 0) {
                double previous[3];
                profile[i - 1]->GetEndPos(previous);
                EXPECT_NEAR(std::hypot(previous[1] - s[1], previous[2] - s[2]), 0.0, 1e-6) << mapped << " " << i;
            }
        }
        DeleteAll(features);
        if (resultBody) turntest::DeleteBody(resultBody);
        delete record;
    }
    turntest::DeleteBody(body);
}

// A turn profile definition of the O-ring groove (walls 1.5 deep, bottom 4 wide, outer diameter of
// any length beside it) makes the groove a user turn profile feature under the definition's names,
// in place of the groove feature; a definition of another depth leaves the groove to the templates.
TEST_P(MillTurnSteps, UserTurnProfilesTakeTheStretchesTheyDescribe) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("OringGroove"), GetParam());
    ASSERT_NE(body, 0);
    for (double depth : {1.5, 2.0}) {
        const std::string bottom = std::to_string(10.0 - depth);
        const std::string path = std::string(kivu::test::ProcessTempDir()) + "/oring-profile.txt";
        std::ofstream(path) << "START_PRF_DEFS START_PRF_DEF NAMES 2 Seal ORing\n"
                               "LINE 20 10 15 10 NONE 0\n"
                               "LINE 12 10 12 " << bottom << " NONE\n"
                               "LINE 12 " << bottom << " 8 " << bottom << " NONE\n"
                               "LINE 8 " << bottom << " 8 10 NONE\n"
                               "LINE 5 10 0 10 NONE 0\n"
                               "END_PRF_DEF\n";
        CMfgMillTurnProcess process;
        CMfgRecognitionOptions options;
        CMfgTurnOptions turn;
        options.GetTurnOptions(turn);
        turn.SetProfileDefinitionFile(path.c_str());
        options.SetTurnOptions(turn);
        process.SetOptions(options);
        TqvRegionInfo* record = WholePartRecord(body);
        CMfgPtrList features;
        MapWholePart(body, process, record, features, nullptr, &options);
        std::vector<CMfgUserTurnProfileFeature*> user;
        int grooves = 0;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
            auto* f = static_cast<CMfgFeature*>(features.GetNext(pos));
            if (auto* u = dynamic_cast<CMfgUserTurnProfileFeature*>(f)) user.push_back(u);
            if (dynamic_cast<CMfgGrooveFeature*>(f) || dynamic_cast<CMfgGrooveProfileFeature*>(f)) ++grooves;
        }
        if (depth == 1.5) {
            ASSERT_EQ(user.size(), 1u);
            ASSERT_EQ(user[0]->GetNameCount(), 2);
            EXPECT_STREQ(user[0]->GetName(0), "Seal");
            EXPECT_STREQ(user[0]->GetName(1), "ORing");
            // The walls and the bottom: the faces of the three middle edges.
            AQVList<int> faces;
            user[0]->GetFaces(faces);
            EXPECT_EQ(faces.GetCount(), 3);
            EXPECT_EQ(grooves, 0);
        } else {
            EXPECT_TRUE(user.empty());
            EXPECT_EQ(grooves, 1);
        }
        DeleteAll(features);
        delete record;
    }
    turntest::DeleteBody(body);
}

// A shoulder leaning back over the smaller diameter by 16 degrees is a lock seat; the fillet in the
// corner between them is stepped over and belongs to the seat.
TEST_P(MillTurnSteps, ALockSeatStepsOverTheFilletInItsCorner) {
    // The corner at (20, 8) mm between the diameter running towards -x and the flank rising to
    // (20.58, 10) mm, rounded by a fillet of 0.5 mm tangent to both.
    const double cx = 0.020, cy = 0.008, r = 0.0005;
    const double fx = 0.00058, fy = 0.002, fl = std::hypot(fx, fy);
    const double ux = fx / fl, uy = fy / fl;
    const double half = std::acos(ux) / 2.0;  // half the corner's angle between +x and the flank
    const double t = r / std::tan(half);
    const double t1x = cx + t, t1y = cy, t2x = cx + ux * t, t2y = cy + uy * t;
    const double kx = t1x, ky = cy + r;
    const double mx = kx + (cx - kx) * r / std::hypot(cx - kx, cy - ky), my = ky + (cy - ky) * r / std::hypot(cx - kx, cy - ky);
    const std::vector<groovetest::ProfileCorner> corners = {
        {0, 0}, {0.04, 0}, {0.04, cy}, {t1x, t1y}, {t2x, t2y, true, mx, my}, {cx + fx, cy + fy}, {0, cy + fy}};
    const int body = groovetest::MakeTurnedSolid(corners, GetParam());
    ASSERT_NE(body, 0);
    for (int lockSeats : {1, 0}) {
        CMfgMillTurnProcess process;
        CMfgRecognitionOptions options;
        CMfgTurnOptions turn;
        options.GetTurnOptions(turn);
        turn.SetLockSeats(lockSeats);
        options.SetTurnOptions(turn);
        process.SetOptions(options);
        AQVList<int> faces;
        for (int face : mdltest::FacesOf(body)) faces.Append(face);
        auto* region = new TqvRegion(faces, 1);
        const double d[3] = {1, 0, 0}, p[3] = {0, 0, 0};
        region->SetAxisDirection(d);
        region->SetAxisPosition(p);
        region->SetRegionCount(1);
        auto* record = new TqvRegionInfo;
        record->SetRegion(region);
        record->SetRegionKind(1);
        CMfgPtrList features;
        MapWholePart(body, process, record, features, nullptr, &options);
        std::vector<CMfgFeature*> seats;
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
            auto* f = static_cast<CMfgFeature*>(features.GetNext(pos));
            if (f->GetType() == 33) seats.push_back(f);
        }
        if (lockSeats) {
            ASSERT_EQ(seats.size(), 1u);
            // The diameter, the fillet and the flank.
            AQVList<int> seatFaces;
            seats[0]->GetFaces(seatFaces);
            EXPECT_EQ(seatFaces.GetCount(), 3);
        } else {
            EXPECT_TRUE(seats.empty());
        }
        DeleteAll(features);
        delete record;
    }
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, MillTurnSteps, ::testing::Values(false, true));


namespace {

int RoadFixtureBody(const std::string& name) {
    for (const turntest::RoadFixture& f : turntest::RoadFixtures())
        if (f.name == name) return f.make();
    return 0;
}

int PartsInSession() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

}  // namespace

// The residual recognition takes the faces that the turned features leave, less the planes across
// the axis, as the run gives them: what it makes are bosses (category 1) on faces of the part,
// nothing is left behind in the session, and a null record is refused.
TEST_P(MillTurnSteps, ResidualRecognitionNamesFacesOfThePart) {
    for (const char* name : {"ShaftWithRadialBoss", "ShaftWithFlat"}) {
        const int made = RoadFixtureBody(name);
        ASSERT_NE(made, 0) << name;
        const int body = GetParam() ? turntest::BSurfaceCopyOf(made) : made;
        const std::vector<int> all = mdltest::FacesOf(body);
        TqvRegionInfo* record = WholePartRecord(body);
        AQVList<int> faces;
        for (int face : all) {
            const QVUnitVector n = QVFace(face).GetPlaneNormal();
            if (std::fabs(n.z()) > 1.0 - 1e-9) continue;
            int kind = 7, approximated = 0;
            QVPosition p;
            QVUnitVector d;
            double first = 0.0, second = 0.0;
            GetFaceSurfaceParamsEx(QVFace(face), kind, approximated, p, d, first, second);
            if (kind == 1 || kind == 3 || kind == 6) continue;
            faces.Append(face);
        }
        record->GetRegion()->SetFaces(faces);
        CMfgMillTurnProcess process;
        const int before = PartsInSession();
        TurnRegionResidualContext context;
        CMfgPtrList input, output;
        EXPECT_EQ(process.RecognizeRegionResidue(context, body, input, record, output), 1) << name;

        for (CMfgPtrList::POSITION pos = output.GetHeadPosition(); pos;) {
            auto* feature = static_cast<CMfgFeature*>(output.GetNext(pos));
            EXPECT_EQ(feature->GetType(), 8) << name;
            EXPECT_EQ(feature->GetCategory(), 1) << name;
            AQVList<int> own;
            feature->GetFaces(own);
            for (int i = 0; i < own.GetCount(); ++i)
                EXPECT_NE(std::find(all.begin(), all.end(), own[i]), all.end()) << name;
        }
        DeleteAll(output);
        EXPECT_EQ(PartsInSession(), before) << name;
        EXPECT_EQ(process.RecognizeRegionResidue(context, body, input, nullptr, output), 0);
        delete record;
        if (body != made) turntest::DeleteBody(body);
        turntest::DeleteBody(made);
    }
}
