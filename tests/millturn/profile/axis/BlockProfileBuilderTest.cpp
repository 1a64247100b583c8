// The axis profile builder on turned fixtures made with OCCT, each also as a B-surface copy: the
// segments of the outer block profile and of the bore profile, the sheet (planar, closed to the
// axis, the revolved volume of a part of revolution), the edge-to-face map, a moved axis, the
// stages of the turn callback, the entries of the turn interface, and the real turned parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "TurnedFixtures.h"
#include "geometry/QVTransf.h"
#include "holes/grooves/BlockProfileHoleFaces.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "millturn/profile/axis/BlockProfileForms.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

using turntest::Fixture;

// A profile segment that comes from a part face, in the axis frame: its two ends (radius x, axial
// z), the lower z first.
struct Step {
    double x0, z0, x1, z1;
};

// A shaft with an O-ring groove in its first step and a chamfer at the step's end.
Fixture GroovedChamferedShaft() {
    Fixture f;
    f.name = "GroovedChamferedShaft";
    f.profile = {{0, 0},  {10, 0},  {10, 8}, {8.5, 8}, {8.5, 12}, {10, 12}, {10, 19},
                 {9, 20}, {8, 20},  {8, 40}, {5, 40},  {5, 60},   {0, 60}};
    return f;
}

const Fixture& FixtureNamed(const std::string& name) {
    static const Fixture grooved = GroovedChamferedShaft();
    if (name == grooved.name) return grooved;
    for (const Fixture& f : turntest::Fixtures())
        if (f.name == name) return f;
    static Fixture none;
    ADD_FAILURE() << "no fixture " << name;
    return none;
}

std::vector<Step> FaceSteps(const AaqvBlockProfileBuilder& builder) {
    std::vector<Step> out;
    const AQVList<TqvProfileSegmentRecord>& segments = builder.GetSegments();
    for (int i = 0; i < segments.GetCount(); ++i) {
        const TqvProfileSegmentRecord& s = segments[i];
        if (s.faceClass == 0)
            continue;
        Step step{s.start.x(), s.start.z(), s.end.x(), s.end.z()};
        if (step.z1 < step.z0 || (step.z1 == step.z0 && step.x1 < step.x0)) {
            std::swap(step.x0, step.x1);
            std::swap(step.z0, step.z1);
        }
        out.push_back(step);
    }
    return out;
}

void ExpectSteps(const std::vector<Step>& got, const std::vector<Step>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x0, want[i].x0, tol) << "segment " << i;
        EXPECT_NEAR(got[i].z0, want[i].z0, tol) << "segment " << i;
        EXPECT_NEAR(got[i].x1, want[i].x1, tol) << "segment " << i;
        EXPECT_NEAR(got[i].z1, want[i].z1, tol) << "segment " << i;
    }
}

AQVList<int> AllFaces(int body) {
    AQVList<int> faces;
    for (int f : mdltest::FacesOf(body))
        faces.Add(f);
    return faces;
}

std::size_t LiveRecords() {
    return kivu::pk::store::TheSession().TableSizes().records;
}

// The entities made since the tag was next that are still alive, other than attributes and their
// definitions (the caches of classifications that queries keep on the part's entities).
int NewEntitiesBesideAttributes(kivu::pk::store::Tag since) {
    const auto& session = kivu::pk::store::TheSession();
    int count = 0;
    for (auto t = since; t < session.PeekNextTag(); ++t) {
        const PK_CLASS_t cls = session.ClassOfTag(t);
        if (cls != 0 && cls != PK_CLASS_attrib && cls != PK_CLASS_attdef) ++count;
    }
    return count;
}

// The result of one outer or inner run about the Z axis through the origin.
struct ProfileRun {
    int ok = 0;
    int sheet = 0;
    int start = 0;
    AQVOrderedMap<int, int> map;
    AQVList<int> sideTwo, sideOne;
    std::vector<Step> steps;
    int faceSpans = 0;
};

ProfileRun BuildAbout(int body, int inner, const QVVector& axis = QVVector(0, 0, 1),
                      const QVPosition& point = QVPosition()) {
    ProfileRun run;
    AaqvBlockProfileBuilder builder;
    builder.SetInner(inner);
    builder.SetExactExtents(1);
    AQVList<int> faces = AllFaces(body);
    run.ok = builder.Build(faces, axis, point, &run.sheet, &run.start, &run.map, &run.sideTwo, &run.sideOne);
    run.steps = FaceSteps(builder);
    run.faceSpans = builder.GetFaceSpans().GetCount();
    return run;
}

// The sheet's face is planar with its normal square to the axis, its one loop holds an edge on
// the axis, and the start coedge follows that edge.
void ExpectSheetClosedToAxis(int sheet, int start, const QVVector& axis, const QVPosition& point) {
    const QVBody body(sheet);
    QVTagList faces;
    body.GetAllFaces(faces);
    ASSERT_EQ(faces.GetCount(), 1);
    QVPosition p;
    QVUnitVector n;
    ASSERT_EQ(GetPlanarFaceParams(QVFace(faces[0]), p, n), 1);
    EXPECT_NEAR(QVVector(n) % axis, 0.0, 1e-9);
    EXPECT_EQ(GetFaceNumLoops(QVFace(faces[0])), 1);
    ASSERT_NE(start, 0);
    const QVCoEdge before = CoEdgePrevious(QVCoEdge(start));
    const QVPosition a = GetCoEdgeStartPos(before), b = GetCoEdgeEndPos(before);
    EXPECT_LT(((a - point) * axis).len(), 1e-9);
    EXPECT_LT(((b - point) * axis).len(), 1e-9);
    EXPECT_GT((b - a) % axis, 0.0); // the axis edge runs along the axis direction
}

// Pappus: the volume that the sheet sweeps in one turn about the axis.
double RevolvedVolume(int sheet, const QVVector& axis, const QVPosition& point) {
    QVPosition centre;
    double area = 0.0;
    QVBody(sheet).GetMassProperties(&centre, &area, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr);
    const double distance = ((centre - point) * axis).len();
    return 2.0 * std::numbers::pi * distance * area;
}

// Every mapped edge lies on its face's surface (the half-plane may cross a hole of the face), and
// the face is one of the part's.
void ExpectEdgesOnFaces(const ProfileRun& run, int body) {
    const std::vector<int> partFaces = mdltest::FacesOf(body);
    EXPECT_GT(run.map.GetCount(), 0);
    auto pos = run.map.GetStartPosition();
    while (pos) {
        int edge = 0, face = 0;
        run.map.GetNextAssoc(pos, edge, face);
        EXPECT_NE(std::find(partFaces.begin(), partFaces.end(), face), partFaces.end());
        const QVPosition mid = QVEdge(edge).GetMidPos();
        QVPosition onSurface;
        ASSERT_EQ(GetSurfaceOfFace(QVFace(face)).GetClosestPoint(mid, onSurface).GetStatus(), 0);
        EXPECT_LT(mid.distance(onSurface), 1e-6);
    }
}

struct ProfileCase {
    std::string fixture;
    int inner;
    std::vector<Step> steps;
    bool revolvesToPart; // the outline is the whole part's profile
};

void PrintTo(const ProfileCase& c, std::ostream* os) {
    *os << c.fixture << (c.inner ? "_bore" : "_outer");
}

const std::vector<ProfileCase>& ProfileCases() {
    static const std::vector<ProfileCase> cases{
        {"StepShaft", 0, {{10, 0, 10, 20}, {8, 20, 8, 40}, {5, 40, 5, 60}}, true},
        {"OringGroove",
         0,
         {{10, 0, 10, 8}, {8.5, 8, 8.5, 12}, {10, 12, 10, 20}, {8, 20, 8, 40}, {5, 40, 5, 60}},
         true},
        {"ChamferedShoulder", 0, {{10, 0, 10, 19}, {10, 19, 9, 20}, {8, 20, 8, 40}, {5, 40, 5, 60}}, true},
        {"Undercut",
         0,
         {{10, 0, 10, 20}, {7.2, 20, 7.2, 21.5}, {7.2, 21.5, 8, 22.3}, {8, 22.3, 8, 40}, {5, 40, 5, 60}},
         true},
        {"RetainingRingGroove",
         0,
         {{10, 0, 10, 20}, {8, 20, 8, 40}, {5, 40, 5, 52}, {4.4, 52, 4.4, 53.2}, {5, 53.2, 5, 60}},
         true},
        {"FilletedShoulder", 0, {{10, 0, 10, 20}, {9, 20, 8, 21}, {8, 21, 8, 40}, {5, 40, 5, 60}}, true},
        {"GroovedChamferedShaft",
         0,
         {{10, 0, 10, 8}, {8.5, 8, 8.5, 12}, {10, 12, 10, 19}, {10, 19, 9, 20}, {8, 20, 8, 40}, {5, 40, 5, 60}},
         true},
        {"BoredBushing", 0, {{10, 0, 10, 30}}, false},
        {"BoredBushing", 1, {{5, 0, 5, 30}}, false},
        // The cross hole and the keyway are no part of the profile: it is the stepped shaft's.
        {"CrossHoleAndKeyway", 0, {{10, 0, 10, 20}, {8, 20, 8, 40}, {5, 40, 5, 60}}, false},
    };
    return cases;
}

class BlockProfileOfFixture : public ::testing::TestWithParam<std::tuple<ProfileCase, bool>> {
protected:
    void SetUp() override { InstallBlockProfileHoleFaceFinder(); }
};

TEST_P(BlockProfileOfFixture, HasTheExpectedSegmentsAndSheet) {
    const ProfileCase& c = std::get<0>(GetParam());
    const bool bsurface = std::get<1>(GetParam());
    const Fixture& fixture = FixtureNamed(c.fixture);
    const int body = turntest::MakeFixtureBody(fixture, bsurface);
    ASSERT_NE(body, 0);
    const QVVector z(0, 0, 1);
    ProfileRun run = BuildAbout(body, c.inner);
    ASSERT_EQ(run.ok, 1);
    ExpectSteps(run.steps, c.steps, 1e-9);
    // Every face measured is of revolution: end faces, the cross hole and the keyway are dropped
    // before measuring.
    EXPECT_EQ(run.faceSpans, 0);
    ExpectSheetClosedToAxis(run.sheet, run.start, z, QVPosition());
    ExpectEdgesOnFaces(run, body);
    // Every step's edge, and no connector or axis edge, goes back to the face it came from.
    EXPECT_EQ(run.map.GetCount(), static_cast<int>(c.steps.size()));
    if (c.revolvesToPart) {
        const double want = turntest::ProfileRevolvedVolume(fixture);
        EXPECT_NEAR(RevolvedVolume(run.sheet, z, QVPosition()), want, 1e-6 * want);
    }
    QVBody(run.sheet).DeleteBody();
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BlockProfileOfFixture,
                         ::testing::Combine(::testing::ValuesIn(ProfileCases()), ::testing::Bool()));

// A part whose axis is the X axis through (1, 2, 3): the builder works on a moved copy, gives the
// same segments as about the Z axis, hands back a sheet in world coordinates whose edges map to
// the part's faces, and leaves no working entity or part link behind.
TEST(BlockProfileBuilder, MovedAxisGivesTheSameProfileInWorldCoordinates) {
    const Fixture& fixture = FixtureNamed("GroovedChamferedShaft");
    for (bool bsurface : {false, true}) {
        const int part = turntest::MakeFixtureBody(fixture, bsurface);
        ASSERT_NE(part, 0);
        const ProfileRun reference = BuildAbout(part, 0);
        ASSERT_EQ(reference.ok, 1);
        QVBody(reference.sheet).DeleteBody();

        const QVPosition point(1, 2, 3);
        const QVVector axis(1, 0, 0);
        QVTransf toZ, fromZ;
        AlignVectorToZAxis(point, normalise(axis), toZ, fromZ);
        QVBody moved(part);
        ASSERT_EQ(moved.Transform(fromZ).GetValue(), 1);
        // The kinds of the moved part's faces are cached on them (the run asks for them too).
        for (int f : mdltest::FacesOf(part)) GetFaceSurfaceKind(QVFace(f));
        const std::size_t before = LiveRecords();
        ProfileRun run = BuildAbout(part, 0, axis, point);
        ASSERT_EQ(run.ok, 1);
        ExpectSteps(run.steps, reference.steps, 1e-9);
        ExpectSheetClosedToAxis(run.sheet, run.start, axis, point);
        ExpectEdgesOnFaces(run, part);
        const double want = turntest::ProfileRevolvedVolume(fixture);
        EXPECT_NEAR(RevolvedVolume(run.sheet, axis, point), want, 1e-6 * want);
        // Every face of the outline is a face of revolution: all are meridian pieces.
        EXPECT_EQ(run.sideTwo.GetCount(), 6);
        EXPECT_EQ(run.sideOne.GetCount(), 0);
        QVBody(run.sheet).DeleteBody();
        EXPECT_EQ(LiveRecords(), before) << bsurface;
        turntest::DeleteBody(part);
    }
}

// The stages reach the turn callback in order; a reply of 0 to any of 16 to 20 ends the run with
// 0 and no sheet, a reply of 0 to 21 leaves the sheet made and its tag handed out but fails the run.
int g_stopAt = -1;
std::vector<int> g_seen;
int StopAt(int request, void*) {
    g_seen.push_back(request);
    return request == g_stopAt ? 0 : 1;
}

TEST(BlockProfileBuilder, TurnCallbackStagesStopTheRun) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("StepShaft"), false);
    ASSERT_NE(body, 0);
    TurnCallbackScope scope(&StopAt);
    for (int code : {-1, 16, 17, 18, 19, 20, 21}) {
        g_stopAt = code;
        g_seen.clear();
        const std::size_t before = LiveRecords();
        ProfileRun run = BuildAbout(body, 0);
        ASSERT_FALSE(g_seen.empty());
        EXPECT_EQ(g_seen.back(), code == -1 || code == 21 ? 21 : code) << code;
        if (code == -1 || code == 21) {
            const std::vector<int> stages{16, 17, 18};
            EXPECT_TRUE(std::equal(stages.begin(), stages.end(), g_seen.begin()));
            // The three cylinders; the four planar faces square to the axis are no candidates.
            EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), 19), 3);
            EXPECT_EQ(g_seen[g_seen.size() - 2], 20);
            EXPECT_EQ(run.ok, code == -1 ? 1 : 0);
            EXPECT_NE(run.sheet, 0) << code;
            if (run.sheet)
                QVBody(run.sheet).DeleteBody();
        } else {
            EXPECT_EQ(run.ok, 0) << code;
            EXPECT_EQ(run.sheet, 0) << code;
        }
        EXPECT_EQ(LiveRecords(), before) << code;
    }
    turntest::DeleteBody(body);
}

TEST(BlockProfileBuilder, BadInputFailsBeforeAnyStage) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("StepShaft"), false);
    ASSERT_NE(body, 0);
    TurnCallbackScope scope(&StopAt);
    g_stopAt = -1;
    g_seen.clear();
    AaqvBlockProfileBuilder builder;
    AQVList<int> none;
    int sheet = 0, start = 0;
    AQVOrderedMap<int, int> map;
    EXPECT_EQ(builder.Build(none, QVVector(0, 0, 1), QVPosition(), &sheet, &start, &map, nullptr, nullptr),
              0);
    AQVList<int> faces = AllFaces(body);
    EXPECT_EQ(builder.Build(faces, QVVector(0, 0, 1), QVPosition(), nullptr, &start, &map, nullptr, nullptr),
              0);
    EXPECT_EQ(
        builder.Build(faces, QVVector(0, 0, 1), QVPosition(), &sheet, &start, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(sheet, 0);
    turntest::DeleteBody(body);
}

// The bore profile of copies of faces of two bodies: the faces are sewn or kept apart as working
// sheets, measured in inner mode, and every copy is gone afterwards.
TEST(BlockProfileBuilder, BoreProfileOfFaceCopies) {
    for (bool bsurface : {false, true}) {
        const int body = turntest::MakeFixtureBody(FixtureNamed("BoredBushing"), bsurface);
        ASSERT_NE(body, 0);
        AQVList<int> bore;
        for (int f : mdltest::FacesOf(body)) {
            const QVBox box = QVFace(f).GetBox();
            if (box.x_range().high() < 5.0 + 1e-6)
                bore.Add(f);
        }
        ASSERT_EQ(bore.GetCount(), 1);
        const std::size_t before = LiveRecords();
        AaqvBlockProfileBuilder builder;
        builder.SetInner(1);
        QVBody sheet;
        QVCoEdge start;
        const QVPosition top(0, 0, 30);
        const QVUnitVector down(0, 0, -1);
        ASSERT_EQ(builder.BuildFromFaceCopies(bore, top, down, sheet, start), 1);
        ASSERT_FALSE(sheet.IsNull());
        ExpectSheetClosedToAxis(sheet.GetTag(), start.GetTag(), QVVector(down), top);
        // The bore of radius 5 from the top face down 30.
        std::vector<Step> steps = FaceSteps(builder);
        ExpectSteps(steps, {{5, 0, 5, 30}}, 1e-9);
        EXPECT_NEAR(RevolvedVolume(sheet.GetTag(), QVVector(down), top), std::numbers::pi * 25 * 30,
                    1e-6 * 2400);
        sheet.DeleteBody();
        EXPECT_EQ(LiveRecords(), before);
        turntest::DeleteBody(body);
    }
}

// The turn interface's entries: invalid arguments, a failed profile, a profile, and the simplified
// profile, which merges short straight steps only: the groove's bottom is a piece of its face's
// meridian and stays.
TEST(BlockProfileEntries, AnswerWithTheTurnOutcomes) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("RetainingRingGroove"), false);
    ASSERT_NE(body, 0);
    const double axis[3] = {0, 0, 1}, point[3] = {0, 0, 0};
    AQVList<int> faces = AllFaces(body), none;
    AQVOrderedMap<int, int> map;
    int sheet = 0, start = 0;
    const QVOutcome invalid =
        aqv_turn_make_block_profile(none, axis, point, nullptr, &start, &map, nullptr, nullptr, 0);
    EXPECT_STREQ(invalid.GetDescription(), "Invalid arguments");
    const QVOutcome failed =
        aqv_turn_make_block_profile(none, axis, point, &sheet, &start, &map, nullptr, nullptr, 0);
    EXPECT_STREQ(failed.GetDescription(), "Unable to create block profile");
    EXPECT_EQ(sheet, 0);
    AQVList<int> sideTwo, sideOne;
    const QVOutcome made =
        aqv_turn_make_block_profile(faces, axis, point, &sheet, &start, &map, &sideTwo, &sideOne, 0);
    ASSERT_TRUE(made.IsOk());
    ASSERT_NE(sheet, 0);
    const int full = QVBody(sheet).GetNumFaces() == 1 ? static_cast<int>(mdltest::EdgesOf(sheet).size()) : 0;
    QVBody(sheet).DeleteBody();

    AQVList<int> again = AllFaces(body);
    AQVOrderedMap<int, int> simpleMap;
    int simple = 0;
    // The groove is 1.2 long and 0.6 deep, below both minimums.
    const QVOutcome simplified = aqv_turn_make_simplified_block_profile(
        again, axis, point, 2.0, 0.001, &simple, &start, &simpleMap, nullptr, nullptr, 0);
    ASSERT_TRUE(simplified.IsOk());
    ASSERT_NE(simple, 0);
    EXPECT_EQ(static_cast<int>(mdltest::EdgesOf(simple).size()), full);
    QVBody(simple).DeleteBody();
    turntest::DeleteBody(body);
}

// A limit face lies inside the region between the axis and a section piece when each of its
// surface points, turned into the half-plane, falls into that region: the stepped shaft's cylinder
// of radius 8 over [20, 40] lies under a line at radius 8.5 over the same span, not under one at 7.5.
TEST(BlockProfileBuilder, LimitFaceInsideTheSectionRegion) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("StepShaft"), false);
    ASSERT_NE(body, 0);
    const std::vector<int> middle = turntest::FacesWithin(body, 20, 40);
    int cylinder = 0;
    for (int f : middle)
        if (GetFaceSurfaceKind(QVFace(f)) == 1)
            cylinder = f;
    ASSERT_NE(cylinder, 0);
    AaqvBlockProfileBuilder builder;
    for (const auto& [radius, inside] : std::vector<std::pair<double, int>>{{8.5, 1}, {7.5, 0}}) {
        TqvProfileSegmentRecord section;
        ASSERT_EQ(AaqvBlockProfileBuilder::MakeLineSegment(QVPosition(radius, 0, 20),
                                                           QVPosition(radius, 0, 40), &section),
                  1);
        EXPECT_EQ(builder.IsFaceInsideSectionRegion(QVFace(cylinder), section), inside) << radius;
        section.DeleteCurve();
    }
    turntest::DeleteBody(body);
}

// With the bore subtracted, the bushing's block profile loses the bore's region: the sheet that
// reached the axis now spans the radii 5 to 10 only.
TEST(BlockProfileEntries, SubtractedBoreLeavesTheWall) {
    const int body = turntest::MakeFixtureBody(FixtureNamed("BoredBushing"), false);
    ASSERT_NE(body, 0);
    const double axis[3] = {0, 0, 1}, point[3] = {0, 0, 0};
    AQVList<int> faces = AllFaces(body);
    AQVOrderedMap<int, int> map;
    AQVList<int> sideTwo, sideOne;
    int sheet = 0, start = 0;
    const std::size_t before = LiveRecords();
    ASSERT_TRUE(
        aqv_turn_make_block_profile(faces, axis, point, &sheet, &start, &map, &sideTwo, &sideOne, 1).IsOk());
    ASSERT_NE(sheet, 0);
    QVPosition centre;
    double area = 0.0;
    QVBody(sheet).GetMassProperties(&centre, &area, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr);
    EXPECT_NEAR(area, 5.0 * 30.0, 1e-6);
    EXPECT_NEAR(QVBody(sheet).GetBox().x_range().low(), 5.0, 1e-6);
    // What the answer names belongs to the cut sheet: its edges, and no start on the lost axis edge.
    const std::vector<int> edges = mdltest::EdgesOf(sheet);
    auto pos = map.GetStartPosition();
    while (pos) {
        int edge = 0, face = 0;
        map.GetNextAssoc(pos, edge, face);
        EXPECT_NE(std::find(edges.begin(), edges.end(), edge), edges.end());
    }
    EXPECT_EQ(start, 0);
    QVBody(sheet).DeleteBody();
    EXPECT_EQ(LiveRecords(), before);
    turntest::DeleteBody(body);
}

// Three square prisms stacked along the Z axis, of half-widths w over [z0, z1], [z1, z2] and
// [z2, z3]: every side face is measured as a whole (a straight step at its corner radius).
int StackedPrisms(bool bsurface, const double w[3], const double z[4]) {
    mdltest::StartKernel();
    auto prism = [&](int i) {
        return BRepPrimAPI_MakeBox(gp_Pnt(-w[i], -w[i], z[i]), gp_Pnt(w[i], w[i], z[i + 1])).Shape();
    };
    TopoDS_Shape shape = BRepAlgoAPI_Fuse(prism(0), prism(1)).Shape();
    shape = BRepAlgoAPI_Fuse(shape, prism(2)).Shape();
    if (bsurface) shape = BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape,
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return static_cast<int>(body);
}

int StackedPrisms(bool bsurface) {
    const double w[3] = {8, 8.5, 8}, z[4] = {0, 10, 11, 20};
    return StackedPrisms(bsurface, w, z);
}

// A step whose radius differs from its neighbours' by less than the minimum height joins them, and
// the merged interval is measured again as one step at the largest radius.
TEST(BlockProfileBuilder, LowStraightStepsJoinTheirNeighbours) {
    for (bool bsurface : {false, true}) {
        const double w[3] = {8, 8.01, 8}, z[4] = {0, 10, 15, 20};
        const int body = StackedPrisms(bsurface, w, z);
        ASSERT_NE(body, 0);
        AaqvBlockProfileBuilder builder;
        builder.SetSimplify(1);
        builder.SetMinStepLength(0.002);
        builder.SetMinStepHeight(0.1);
        AQVList<int> faces = AllFaces(body);
        int sheet = 0, start = 0;
        AQVOrderedMap<int, int> map;
        ASSERT_EQ(builder.Build(faces, QVVector(0, 0, 1), QVPosition(), &sheet, &start, &map, nullptr, nullptr), 1);
        const std::vector<Step> merged = FaceSteps(builder);
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_NEAR(merged[0].z0, 0.0, 1e-9);
        EXPECT_NEAR(merged[0].z1, 20.0, 1e-9);
        EXPECT_NEAR(merged[0].x0, 8.01 * std::sqrt(2.0), 2e-4);
        QVBody(sheet).DeleteBody();
        turntest::DeleteBody(body);
    }
}

// Without simplification each prism is a step at its corner radius; with a minimum step length of
// 2 the short middle step joins its shorter neighbour (the upper one) and the merged interval is
// measured again as one step, at the wider prism's radius.
TEST(BlockProfileBuilder, ShortStraightStepJoinsItsShorterNeighbour) {
    for (bool bsurface : {false, true}) {
        const int body = StackedPrisms(bsurface);
        ASSERT_NE(body, 0);
        const double narrow = 8.0 * std::sqrt(2.0), wide = 8.5 * std::sqrt(2.0);
        ProfileRun plain = BuildAbout(body, 0);
        ASSERT_EQ(plain.ok, 1);
        // A face on a B-surface is sampled: its radius carries the sampler's margin of 1e-4.
        ExpectSteps(plain.steps, {{narrow, 0, narrow, 10}, {wide, 10, wide, 11}, {narrow, 11, narrow, 20}},
                    bsurface ? 2e-4 : 1e-9);
        QVBody(plain.sheet).DeleteBody();

        AaqvBlockProfileBuilder builder;
        builder.SetSimplify(1);
        builder.SetMinStepLength(2.0);
        builder.SetMinStepHeight(0.001);
        AQVList<int> faces = AllFaces(body);
        int sheet = 0, start = 0;
        AQVOrderedMap<int, int> map;
        ASSERT_EQ(
            builder.Build(faces, QVVector(0, 0, 1), QVPosition(), &sheet, &start, &map, nullptr, nullptr), 1);
        const std::vector<Step> merged = FaceSteps(builder);
        ASSERT_EQ(merged.size(), 2u);
        EXPECT_NEAR(merged[0].z0, 0.0, 1e-9);
        EXPECT_NEAR(merged[0].z1, 10.0, 1e-9);
        EXPECT_NEAR(merged[1].z0, 10.0, 1e-9);
        EXPECT_NEAR(merged[1].z1, 20.0, 1e-9);
        // Sampled radii: the largest sample plus a margin of 1e-4 at most.
        EXPECT_NEAR(merged[0].x0, narrow, 2e-4);
        EXPECT_NEAR(merged[1].x0, wide, 2e-4);
        QVBody(sheet).DeleteBody();
        turntest::DeleteBody(body);
    }
}

// A shaft whose faces of revolution are cut into quarters that start at 45 degrees, so that one
// quarter straddles the profile's half-plane and three do not reach it: stepped radii 10 over
// [0, 20] and 8 over [20, 40], and a cone from radius 8 to 5 over [40, 50].
int QuarteredShaft(bool bsurface) {
    mdltest::StartKernel();
    const std::vector<gp_Pnt> corners{gp_Pnt(0, 0, 0),  gp_Pnt(10, 0, 0),  gp_Pnt(10, 0, 20), gp_Pnt(8, 0, 20),
                                      gp_Pnt(8, 0, 40), gp_Pnt(5, 0, 50), gp_Pnt(0, 0, 50)};
    BRepBuilderAPI_MakeWire wire;
    for (std::size_t i = 0; i < corners.size(); ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % corners.size()]).Edge());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
    const gp_Ax1 z(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    TopoDS_Shape shape;
    for (int k = 0; k < 4; ++k) {
        gp_Trsf turn;
        turn.SetRotation(z, std::numbers::pi / 4 + k * std::numbers::pi / 2);
        const TopoDS_Shape start = BRepBuilderAPI_Transform(face, turn, Standard_True).Shape();
        const TopoDS_Shape quarter = BRepPrimAPI_MakeRevol(start, z, std::numbers::pi / 2).Shape();
        shape = k == 0 ? quarter : BRepAlgoAPI_Fuse(shape, quarter).Shape();
    }
    if (bsurface) shape = BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape,
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return static_cast<int>(body);
}

// A bushing of radius 10 on a bore of radius 5, 30 high, with a spherical dimple of radius 2 sunk
// 1.5 deep into its outside at mid height, analytic or on B-surfaces.
int DimpledBushing(bool bsurface) {
    const TopoDS_Shape bushing = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(10.0, 30.0).Shape(),
                                                 BRepPrimAPI_MakeCylinder(5.0, 30.0).Shape())
                                     .Shape();
    TopoDS_Shape shape =
        BRepAlgoAPI_Cut(bushing, BRepPrimAPI_MakeSphere(gp_Pnt(10.5, 0, 15), 2.0).Shape()).Shape();
    if (bsurface) shape = BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
    kivu::pk::store::Tag body = 0;
    const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape,
                                                      kivu::pk::bridge::FromShapeOptions(), body);
    EXPECT_TRUE(status.ok()) << status.message;
    return static_cast<int>(body);
}

// The wall of a recess sunk into a face through an inner loop across edges convex at both ends is
// no candidate: the bore profile, where no hole recognition drops it, is the bore alone.
TEST(BlockProfileBuilder, RecessWallIsNoCandidate) {
    for (bool bsurface : {false, true}) {
        const int body = DimpledBushing(bsurface);
        ASSERT_NE(body, 0);
        ProfileRun run = BuildAbout(body, 1);
        ASSERT_EQ(run.ok, 1) << bsurface;
        EXPECT_EQ(run.faceSpans, 0) << bsurface;
        ExpectSteps(run.steps, {{5, 0, 5, 30}}, 1e-9);
        QVBody(run.sheet).DeleteBody();
        turntest::DeleteBody(body);
    }
}

// The quarters that do not reach the half-plane change nothing: the profile is that of the whole
// shaft, and its revolution the shaft's volume.
TEST(BlockProfileBuilder, QuarterFacesGiveTheirMeridians) {
    for (bool bsurface : {false, true}) {
        const int body = QuarteredShaft(bsurface);
        ASSERT_NE(body, 0);
        ProfileRun run = BuildAbout(body, 0);
        ASSERT_EQ(run.ok, 1) << bsurface;
        ExpectSteps(run.steps, {{10, 0, 10, 20}, {8, 20, 8, 40}, {8, 40, 5, 50}}, 1e-9);
        const double want = std::numbers::pi * (100 * 20 + 64 * 20 + 10.0 / 3 * (64 + 40 + 25));
        EXPECT_NEAR(RevolvedVolume(run.sheet, QVVector(0, 0, 1), QVPosition()), want, 1e-6 * want) << bsurface;
        QVBody(run.sheet).DeleteBody();
        turntest::DeleteBody(body);
    }
}

// A ring bead on the end face of a shaft: a half torus whose meridian passes over its crown, where the
// face normal turns from away from the axis to toward it. The outer block profile follows the bead's
// outer half only, from the shaft's rim up to the crown and then straight in: its revolution is the
// shaft with the bead filled in to the axis.
TEST(BlockProfileBuilder, RingBeadOverItsCrownGivesItsOuterHalf) {
    Fixture bead;
    bead.name = "RingBead";
    bead.profile = {{0, 0}, {10, 0}, {10, 20}, {8, 20}, {4, 20, true, 6, 22}, {0, 20}};
    // The shaft, and under the outer half of the bead r(t) = 6 + sqrt(4 - t^2), 0 <= t <= 2:
    // pi * integral of r^2 = pi * (40 * 2 - 8 / 3 + 12 * pi).
    const double pi = std::numbers::pi;
    const double want = pi * 100.0 * 20.0 + pi * (80.0 - 8.0 / 3.0 + 12.0 * pi);
    for (bool bsurface : {false, true}) {
        const int body = turntest::MakeFixtureBody(bead, bsurface);
        ASSERT_NE(body, 0);
        ProfileRun run = BuildAbout(body, 0);
        ASSERT_EQ(run.ok, 1) << bsurface;
        EXPECT_NEAR(RevolvedVolume(run.sheet, QVVector(0, 0, 1), QVPosition()), want, 1e-6 * want) << bsurface;
        QVBody(run.sheet).DeleteBody();
        turntest::DeleteBody(body);
    }
}

// The real turned parts: every body is built about its main turning axis without a crash, a hang
// or an entity left behind; the sheet is closed to the axis and its revolution holds the part.
TEST(BlockProfileBuilder, RealTurnedPartsRunClean) {
    SetBlockProfileHoleFaceFinder(nullptr);
    int built = 0, bodies = 0;
    for (const std::string& file : turntest::TurnedPartFiles()) {
        for (int body : turntest::ReceiveStepParts(file)) {
            QVPosition point;
            QVUnitVector axis;
            if (!turntest::MainTurningAxis(body, point, axis))
                continue;
            ++bodies;
            const auto since = kivu::pk::store::TheSession().PeekNextTag();
            ProfileRun run = BuildAbout(body, 0, QVVector(axis), point);
            if (run.ok) {
                ++built;
                ExpectSheetClosedToAxis(run.sheet, run.start, QVVector(axis), point);
                // The outline bounds the material: its revolution holds the whole part.
                double volume = 0.0;
                ASSERT_EQ(QVBody(body).GetVolume(volume), 1);
                EXPECT_GT(RevolvedVolume(run.sheet, QVVector(axis), point), volume * (1.0 - 1e-6)) << file;
                QVBody(run.sheet).DeleteBody();
            }
            EXPECT_EQ(NewEntitiesBesideAttributes(since), 0) << file;
            turntest::DeleteBody(body);
        }
    }
    EXPECT_GT(bodies, 0);
    EXPECT_EQ(built, bodies);
}

} // namespace


// The boolean forms answer whether the entries made a profile, on the analytic fixture and its
// B-surface copy, and never subtract the bore.
TEST(BlockProfileForms, AnswerWhetherAProfileWasMade) {
    for (const bool bsurface : {false, true}) {
        const int body = turntest::MakeFixtureBody(FixtureNamed("BoredBushing"), bsurface);
        ASSERT_NE(body, 0);
        const double axis[3] = {0, 0, 1}, point[3] = {0, 0, 0};
        AQVList<int> faces = AllFaces(body), none;
        AQVOrderedMap<int, int> map;
        int sheet = 0, start = 0;
        EXPECT_EQ(BuildTurnAxisProfile(none, axis, point, nullptr, &start, &map, nullptr, nullptr), 0);
        EXPECT_EQ(BuildTurnAxisProfile(none, axis, point, &sheet, &start, &map, nullptr, nullptr), 0);
        EXPECT_EQ(sheet, 0);
        ASSERT_EQ(BuildTurnAxisProfile(faces, axis, point, &sheet, &start, &map, nullptr, nullptr), 1) << bsurface;
        ASSERT_NE(sheet, 0);
        // The same as the entry without the bore step.
        AQVList<int> again = AllFaces(body);
        AQVOrderedMap<int, int> entryMap;
        int entrySheet = 0, entryStart = 0;
        ASSERT_TRUE(aqv_turn_make_block_profile(again, axis, point, &entrySheet, &entryStart, &entryMap, nullptr,
                                                nullptr, 0)
                        .IsOk());
        EXPECT_EQ(mdltest::EdgesOf(sheet).size(), mdltest::EdgesOf(entrySheet).size());
        EXPECT_EQ(map.GetCount(), entryMap.GetCount());
        QVBody(entrySheet).DeleteBody();
        QVBody(sheet).DeleteBody();

        AQVList<int> simple = AllFaces(body);
        sheet = 0;
        EXPECT_EQ(BuildTurnAxisProfileWithValues(simple, axis, point, 0.5, 0.5, &sheet, &start, &map, nullptr,
                                                 nullptr),
                  1);
        EXPECT_NE(sheet, 0);
        if (sheet) QVBody(sheet).DeleteBody();
        EXPECT_EQ(BuildTurnAxisProfileWithValues(none, axis, point, 0.5, 0.5, nullptr, &start, &map, nullptr,
                                                 nullptr),
                  0);
        turntest::DeleteBody(body);
    }
}
