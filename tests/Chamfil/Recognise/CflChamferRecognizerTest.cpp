#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BlendFixtures.h"
#include "Chamfil/Recognise/CflChamferRecognizer.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MilFixtures.h"
#include "pk/api/pk.h"

namespace {

using miltest::Line;

constexpr double kChamferPi = 3.14159265358979323846;

// The events a run sends (codes, and the data as an integer), and the reply it gets.
struct EventLog {
    std::vector<int> codes;
    std::vector<std::intptr_t> data;
    int reply = 1;
    int replyZeroAt = -1;  // the index of the event answered with 0
};
EventLog* g_chamferEvents = nullptr;

int RecordChamferEvent(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    if (!g_chamferEvents) return 1;
    g_chamferEvents->codes.push_back(code);
    g_chamferEvents->data.push_back(reinterpret_cast<std::intptr_t>(data));
    return static_cast<int>(g_chamferEvents->codes.size()) - 1 == g_chamferEvents->replyZeroAt ? 0
                                                                                                 : g_chamferEvents->reply;
}

AQVList<int> ChamferFaceList(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

int BlendFaceOf(const CflFeature* f) { return f->GetData()->GetBlendFaces().FirstOrZero(); }

// 45 degrees on the corner at (10, 10): face 2, width 2 sqrt 2.
miltest::Prism MakeEvenChamferBlock() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 8), Line(8, 10), Line(0, 10)}, 4.0, true);
}
// Unequal legs 3 and 2 on the corner at (10, 10): face 2, width sqrt 13.
miltest::Prism MakeUnevenChamferBlock() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 7), Line(8, 10), Line(0, 10)}, 4.0, true);
}
// A bevel (face 1) across a 60-degree corner: its support faces turn by 120 degrees.
miltest::Prism MakeSharpCornerBevel() {
    return miltest::MakePrism({Line(0, 0), Line(8, 0), Line(9, std::sqrt(3.0)), Line(5, 5 * std::sqrt(3.0))}, 4.0,
                              true);
}

class ChamferRecognizer : public ::testing::Test {
protected:
    void SetUp() override {
        miltest::StartKernel();
        g_chamferEvents = &events;
        aqv_register_notifications(RecordChamferEvent, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        g_chamferEvents = nullptr;
        found.DeleteAll();
    }
    EventLog events;
    AQVList<CflFeature*> found;
};

TEST_F(ChamferRecognizer, EdgeChamfersCarryTheirAnglesAndWidth) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        double angle1, angle2, width;  // sizes; the pair in either order
    } cases[] = {
        {"45 degrees", MakeEvenChamferBlock(), kChamferPi / 4, kChamferPi / 4, 2 * std::sqrt(2.0)},
        {"unequal legs", MakeUnevenChamferBlock(), std::atan2(2.0, 3.0), std::atan2(3.0, 2.0), std::sqrt(13.0)},
    };
    for (const Case& c : cases) {
        CflChamferParams params;
        CflChamferRecognizer recognizer(params);
        recognizer.RecognizeBody(c.prism.body, found);
        recognizer.CleanUpBody(c.prism.body);
        ASSERT_EQ(found.GetCount(), 1) << c.what;
        const CflFeature* f = found[0];
        EXPECT_EQ(BlendFaceOf(f), c.prism.sides[2]) << c.what;
        EXPECT_EQ(f->GetType(), 2) << c.what;
        EXPECT_EQ(f->GetTopologicalType(), 1) << c.what;
        ASSERT_EQ(f->GetGeom()->GetKind(), 4) << c.what;
        const auto* g = static_cast<const CflEdgeChamfer*>(f->GetGeom());
        EXPECT_GT(g->GetAngle1() * g->GetAngle2(), 0.0) << c.what;  // one sign on both springs
        const double a = std::fabs(g->GetAngle1()), b = std::fabs(g->GetAngle2());
        EXPECT_NEAR(std::min(a, b), std::min(c.angle1, c.angle2), 1e-6) << c.what;
        EXPECT_NEAR(std::max(a, b), std::max(c.angle1, c.angle2), 1e-6) << c.what;
        EXPECT_NEAR(g->GetWidth(), c.width, 1e-6) << c.what;
        EXPECT_EQ(f->GetData()->GetSide1Edges().GetCount(), 1) << c.what;
        EXPECT_EQ(f->GetData()->GetSide2Edges().GetCount(), 1) << c.what;
        EXPECT_EQ(f->GetData()->GetSide1Support(), 1) << c.what;
        EXPECT_EQ(f->GetData()->GetFourthIdList().GetCount(), 0) << c.what;  // the caps meet it at sharp corners
        // No working attribute is left behind, on any face or edge of the body.
        for (int face : miltest::FacesOf(c.prism.body)) EXPECT_EQ(FindCflFaceAttrib(QVFace(face)), nullptr) << c.what;
        for (int edge : miltest::EdgesOf(c.prism.body)) EXPECT_EQ(FindCflEdgeAttrib(QVEdge(edge)), nullptr) << c.what;
        found.DeleteAll();
    }
}

TEST_F(ChamferRecognizer, LimitsOfTheParameterBlockRefuseAndFileTheirReasons) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int face;
        void (*adjust)(CflChamferParams&);
        const char* reason;  // null: accepted
    } cases[] = {
        {"support faces 120 degrees apart", MakeSharpCornerBevel(), 1, [](CflChamferParams&) {},
         "CFL_CHAMFER_SUPPORT_ANGLE_OUT_OF_RANGE"},
        {"wider than the limit", MakeEvenChamferBlock(), 2, [](CflChamferParams& p) { p.maxWidth = 2.0; },
         "CFL_CHAMFER_WIDTH_MORE"},
        {"wider than a support face allows", MakeEvenChamferBlock(), 2, [](CflChamferParams& p) { p.widthRatio = 3.0; },
         "CFL_CHAMFER_WIDTHRATIO_MORE"},
        {"edge angle below the smallest", MakeEvenChamferBlock(), 2,
         [](CflChamferParams& p) { p.minEdgeAngle = 0.8; }, "CFL_CHAMFER_EDGE_ANGLE_OUT_OF_RANGE"},
        {"edge angle at the limit passes", MakeEvenChamferBlock(), 2,
         [](CflChamferParams& p) { p.maxEdgeAngle = kChamferPi / 4 + 1e-9; }, nullptr},
    };
    for (const Case& c : cases) {
        CflChamferParams params;
        params.recordRejections = 1;
        c.adjust(params);
        CflChamferRecognizer recognizer(params);
        const int face = c.prism.sides[static_cast<size_t>(c.face)];
        recognizer.RecognizeEntities(ChamferFaceList({face}), found, 0);
        std::vector<CflDiagnosisGroup> groups = recognizer.TakeDiagnosis();
        recognizer.CleanUpBody(c.prism.body);
        if (!c.reason) {
            EXPECT_EQ(found.GetCount(), 1) << c.what;
            EXPECT_TRUE(groups.empty()) << c.what;
        } else {
            EXPECT_EQ(found.GetCount(), 0) << c.what;
            ASSERT_EQ(groups.size(), 1u) << c.what;
            EXPECT_STREQ(groups[0].reason.name, c.reason) << c.what;
            ASSERT_EQ(groups[0].faces->GetCount(), 1) << c.what;
            EXPECT_EQ((*groups[0].faces)[0], face) << c.what;
        }
        for (CflDiagnosisGroup& g : groups) delete g.faces;
        found.DeleteAll();
    }
    // Without recordRejections nothing is filed.
    const miltest::Prism bevel = MakeSharpCornerBevel();
    CflChamferRecognizer quiet{CflChamferParams()};
    quiet.RecognizeEntities(ChamferFaceList({bevel.sides[1]}), found, 0);
    EXPECT_TRUE(quiet.TakeDiagnosis().empty());
    quiet.CleanUpBody(bevel.body);
}

TEST_F(ChamferRecognizer, CylindersAndPlainBlocksHoldNoChamfer) {
    for (const miltest::Prism& prism : {miltest::MakeFilletedBlock(), miltest::MakeBlockPrism()}) {
        CflChamferRecognizer recognizer{CflChamferParams()};
        recognizer.RecognizeBody(prism.body, found);
        recognizer.CleanUpBody(prism.body);
        EXPECT_EQ(found.GetCount(), 0);
    }
}

TEST_F(ChamferRecognizer, WholeBodyRunReportsItsProgress) {
    const miltest::Prism block = MakeEvenChamferBlock();  // seven faces
    CflChamferRecognizer recognizer{CflChamferParams()};
    recognizer.RecognizeBody(block.body, found);
    recognizer.CleanUpBody(block.body);
    const int start = 1510, end = 1511, perFace = 1501, accepted = 1502, toProcess = 1500;
    ASSERT_GE(events.codes.size(), 4u);
    EXPECT_EQ(events.codes.front(), start);
    EXPECT_EQ(events.codes[1], toProcess);
    EXPECT_EQ(events.codes.back(), end);
    int faceEvents = 0, acceptedEvents = 0;
    for (size_t i = 0; i < events.codes.size(); ++i) {
        if (events.codes[i] == perFace) ++faceEvents;
        if (events.codes[i] == accepted) {
            ++acceptedEvents;
            EXPECT_EQ(events.data[i], block.sides[2]);
        }
    }
    EXPECT_EQ(faceEvents, 14);  // each face once per pass
    EXPECT_EQ(acceptedEvents, 1);
    found.DeleteAll();

    // A zero reply to the first per-face event ends the first pass; the second pass still runs.
    const miltest::Prism again = MakeEvenChamferBlock();
    EventLog stopping;
    stopping.replyZeroAt = 2;  // start, count, then the first face
    g_chamferEvents = &stopping;
    CflChamferRecognizer stopped{CflChamferParams()};
    stopped.RecognizeBody(again.body, found);
    stopped.CleanUpBody(again.body);
    int stoppedFaceEvents = 0;
    for (int code : stopping.codes) stoppedFaceEvents += code == perFace ? 1 : 0;
    EXPECT_EQ(stoppedFaceEvents, 1 + 7);
    g_chamferEvents = &events;
}

// A chamfer wider than the wall left below it fails the strict spring pairing on that side; the
// relaxed pairing accepts it only to drop it again unless it meets a kept chamfer across one of its
// edges. The same holds for the B-surface copies.
TEST_F(ChamferRecognizer, AChamferWiderThanItsWallStandsOnlyBesideAKeptChamfer) {
    using blendfixtures::BlendFixture;
    const struct {
        BlendFixture fixture;
        int edgeChamfers, vertexChamfers;
        double width;  // of every edge chamfer found
    } cases[] = {
        {BlendFixture::ChamferAboveWall, 1, 0, std::sqrt(2.0)},
        {BlendFixture::WideChamferAboveWall, 0, 0, 0.0},
        {BlendFixture::WideChamferCorner, 3, 1, 2 * std::sqrt(2.0)},
    };
    for (const auto& c : cases)
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(blendfixtures::BlendFixtureName(c.fixture)) + (nurbs ? " nurbs" : ""));
            const int body = blendfixtures::MakeBlendFixture(c.fixture, {nurbs});
            ASSERT_NE(body, 0);
            CflChamferRecognizer recognizer{CflChamferParams()};
            recognizer.RecognizeBody(body, found);
            recognizer.CleanUpBody(body);
            int edge = 0, vertex = 0;
            for (int i = 0; i < found.GetCount(); ++i) {
                const int kind = found[i]->GetGeom()->GetKind();
                edge += kind == 4;
                vertex += kind == 5;
                if (kind == 4) {
                    EXPECT_NEAR(static_cast<const CflEdgeChamfer*>(found[i]->GetGeom())->GetWidth(), c.width,
                                1e-6);
                }
            }
            EXPECT_EQ(edge, c.edgeChamfers);
            EXPECT_EQ(vertex, c.vertexChamfers);
            found.DeleteAll();
        }
}

TEST_F(ChamferRecognizer, SelectionsGrowOnlyFromAcceptedFaces) {
    const miltest::Prism block = MakeEvenChamferBlock();
    struct Case {
        int start;  // side index
        int kind;
        int count;
    } cases[] = {{2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 9, 0}, {1, 0, 0}, {1, 3, 0}, {1, 4, 0}};
    for (const Case& c : cases) {
        CflChamferRecognizer recognizer{CflChamferParams()};
        recognizer.RecognizeEntities(ChamferFaceList({block.sides[static_cast<size_t>(c.start)]}), found, c.kind);
        recognizer.CleanUpBody(block.body);
        EXPECT_EQ(found.GetCount(), c.count) << c.start << " " << c.kind;
        found.DeleteAll();
    }
}

}  // namespace

namespace {

// Removes the half-space beyond the plane n . p = d (n pointing out of the material) near the corner.
int CutCornerBy(int body, double nx, double ny, double nz, double d) {
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double ux = nx / len, uy = ny / len, uz = nz / len;
    PK_AXIS2_sf_t basis{};
    basis.location = {ux * d / len, uy * d / len, uz * d / len};
    basis.axis = {ux, uy, uz};
    // Any direction perpendicular to the axis.
    double rx = -uy, ry = ux, rz = 0.0;
    if (std::fabs(rx) + std::fabs(ry) < 1e-9) rx = 1.0, ry = 0.0, rz = 0.0;
    const double rl = std::sqrt(rx * rx + ry * ry + rz * rz);
    basis.ref_direction = {rx / rl, ry / rl, rz / rl};
    PK_BODY_t tool = 0;
    if (PK_BODY_create_solid_block(60.0, 60.0, 30.0, &basis, &tool) != PK_ERROR_no_errors) return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    if (PK_BODY_boolean_2(body, 1, &tool, &options, nullptr, &result) != PK_ERROR_no_errors) return 0;
    const int out = result.n_bodies == 1 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    return out;
}

// The cube [-5, 5] x [-5, 5] x [0, 10] whose three edges at the corner (5, 5, 10) carry 45-degree
// chamfers of leg 2, closed at the corner by a triangle through the ends of their springs.
int MakeVertexChamferCube() {
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t cube = 0;
    if (PK_BODY_create_solid_block(10.0, 10.0, 10.0, &basis, &cube) != PK_ERROR_no_errors) return 0;
    int body = cube;
    body = body ? CutCornerBy(body, 1, 1, 0, 8) : 0;
    body = body ? CutCornerBy(body, 0, 1, 1, 13) : 0;
    body = body ? CutCornerBy(body, 1, 0, 1, 13) : 0;
    body = body ? CutCornerBy(body, 1, 1, 1, 16) : 0;
    return body;
}

TEST_F(ChamferRecognizer, ThreeEdgeChamfersMeetInAVertexChamfer) {
    const int body = MakeVertexChamferCube();
    ASSERT_NE(body, 0);
    CflChamferRecognizer recognizer{CflChamferParams()};
    recognizer.RecognizeBody(body, found);
    recognizer.CleanUpBody(body);
    int edge = 0, vertex = 0;
    for (int i = 0; i < found.GetCount(); ++i) {
        if (found[i]->GetGeom()->GetKind() == 4) ++edge;
        if (found[i]->GetGeom()->GetKind() == 5) {
            ++vertex;
            EXPECT_EQ(found[i]->GetTopologicalType(), 2);
            EXPECT_EQ(found[i]->GetGeom()->GetAngleType(), 0);
            EXPECT_EQ(found[i]->GetData()->GetFourthIdList().GetCount(), 3);  // three cross edges
        }
    }
    EXPECT_EQ(edge, 3);
    EXPECT_EQ(vertex, 1);
}

}  // namespace

namespace {

// A block 20 deep whose top edge at x = 0 carries a 45-degree chamfer of leg 3 (width 3 sqrt 2), and
// a V groove of right angle, 4 deep, along y beside it, leaving a strip of top face of the given
// width between the two; the top goes on for 6 beyond the groove.
miltest::Prism MakeStripBetweenChamferAndGroove(double strip) {
    const double g = 3.0 + strip;
    return miltest::MakePrism({Line(0, 0), Line(g + 14.0, 0), Line(g + 14.0, 10), Line(g + 8.0, 10),
                               Line(g + 4.0, 6), Line(g, 10), Line(3, 10), Line(0, 7)},
                              20.0, true);
}
// A side wall 6 high, a chamfer up to a flat 0.5 wide at height 7, a second chamfer up to the top at 8.
miltest::Prism MakeFlatBetweenChamfersAtTwoHeights() {
    return miltest::MakePrism(
        {Line(0, 0), Line(10, 0), Line(10, 6), Line(9, 7), Line(8.5, 7), Line(7.5, 8), Line(0, 8)}, 4.0, true);
}
// A ridge along y: a flat 0.5 wide at height 7 between two chamfers, a side wall 6 high below one and
// the top, 1 lower, beyond the other.
miltest::Prism MakeFlatRidgeAboveTheTop() {
    return miltest::MakePrism(
        {Line(0, 0), Line(20, 0), Line(20, 6), Line(19, 7), Line(18.5, 7), Line(17.5, 6), Line(0, 6)}, 4.0, true);
}
// The top edge at (10, 8) bevelled twice: a steep face up to (9.5, 7), a shallow one on to (8, 8).
miltest::Prism MakeDoubleChamferedEdge() {
    return miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 6), Line(9.5, 7), Line(8, 8), Line(0, 8)}, 4.0,
                              true);
}
// The even chamfer block with a notch 1 wide across its chamfered edge: two pieces of one chamfer on
// one plane, between pieces of the top and of the side.
int MakeNotchedChamferBlock() {
    const miltest::Prism block = MakeEvenChamferBlock();
    PK_AXIS2_sf_t basis{};
    basis.location = {5.0, 2.0, 5.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t tool = 0;
    if (PK_BODY_create_solid_block(12.0, 1.0, 6.0, &basis, &tool) != PK_ERROR_no_errors) return 0;
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    if (PK_BODY_boolean_2(block.body, 1, &tool, &options, nullptr, &result) != PK_ERROR_no_errors) return 0;
    const int out = result.n_bodies == 1 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    return out;
}
// The cube [-5, 5] x [-5, 5] x [0, 10] with its four top edges chamfered 45 degrees, leg 2: a closed
// chain of chamfers around the top face.
int MakeChamferChainCube() {
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t cube = 0;
    if (PK_BODY_create_solid_block(10.0, 10.0, 10.0, &basis, &cube) != PK_ERROR_no_errors) return 0;
    int body = cube;
    body = body ? CutCornerBy(body, 1, 0, 1, 13) : 0;
    body = body ? CutCornerBy(body, -1, 0, 1, 13) : 0;
    body = body ? CutCornerBy(body, 0, 1, 1, 13) : 0;
    body = body ? CutCornerBy(body, 0, -1, 1, 13) : 0;
    return body;
}

// The widths of the edge chamfers the whole-body run finds, smallest first.
std::vector<double> EdgeChamferWidths(int body, AQVList<CflFeature*>& found) {
    CflChamferRecognizer recognizer{CflChamferParams()};
    recognizer.RecognizeBody(body, found);
    recognizer.CleanUpBody(body);
    std::vector<double> widths;
    for (int i = 0; i < found.GetCount(); ++i)
        if (found[i]->GetGeom()->GetKind() == 4)
            widths.push_back(static_cast<const CflEdgeChamfer*>(found[i]->GetGeom())->GetWidth());
    std::sort(widths.begin(), widths.end());
    found.DeleteAll();
    return widths;
}

// A strip of top face left between an edge chamfer and a groove, narrow or wide, lies on the plane of
// the top beyond the groove and is no chamfer of the two slanted faces beside it; the edge chamfer
// stands where it is narrower than the strip. Bevels on planes of their own keep their readings: a
// flat between chamfers at two heights, a flat ridge above the top, a double bevel, a chamfer cut in
// two by a notch (two bevels on one plane), a chain round a top face. The B-surface copies read the
// same.
TEST_F(ChamferRecognizer, AStripOfTopFaceBesideAGrooveIsNoChamfer) {
    const double r2 = std::sqrt(2.0);
    const struct {
        const char* what;
        int body;
        std::vector<double> widths;
    } cases[] = {
        {"strip 0.5", MakeStripBetweenChamferAndGroove(0.5).body, {}},
        {"strip 2", MakeStripBetweenChamferAndGroove(2.0).body, {}},
        {"strip 5", MakeStripBetweenChamferAndGroove(5.0).body, {3 * r2}},
        {"flat between chamfers", MakeFlatBetweenChamfersAtTwoHeights().body, {}},
        {"ridge flat", MakeFlatRidgeAboveTheTop().body, {0.5}},
        {"double bevel", MakeDoubleChamferedEdge().body, {std::hypot(0.5, 1.0)}},
        {"notched chamfer", MakeNotchedChamferBlock(), {2 * r2, 2 * r2}},
        {"chamfer chain", MakeChamferChainCube(), {2 * r2, 2 * r2, 2 * r2, 2 * r2}},
    };
    for (const auto& c : cases)
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (nurbs ? " nurbs" : ""));
            ASSERT_NE(c.body, 0);
            const int body = nurbs ? blendfixtures::NurbsCopyOf(c.body) : c.body;
            ASSERT_NE(body, 0);
            const std::vector<double> widths = EdgeChamferWidths(body, found);
            EXPECT_EQ(widths.size(), c.widths.size());
            for (std::size_t i = 0; i < std::min(widths.size(), c.widths.size()); ++i)
                EXPECT_NEAR(widths[i], c.widths[i], 1e-6);
        }
}

}  // namespace
