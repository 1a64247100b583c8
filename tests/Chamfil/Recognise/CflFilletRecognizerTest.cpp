/*
 * Runs the fillet recognizer on small solids whose blends are known beforehand and compares type,
 * radius, angle, springs and supports of the features it returns. Most tests go through the
 * fixture's RunOnBody, which appends to one shared list, so a test that loops over several parts
 * has to empty that list after each of them. The refusal test drives the recognizer itself,
 * because it needs the diagnosis that RunOnBody would discard. The last test calls the complete
 * chamfer and fillet recognition on B-spline copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BlendFixtures.h"
#include "CflFixtures.h"
#include "Chamfil/Recognise/CflFilletRecognizer.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MilFixtures.h"

namespace {

using miltest::Line;

constexpr double kFilletTestPi = 3.14159265358979323846;

using cfltest::RoundEdges;

AQVList<int> FilletFaceList(const std::vector<int>& tags) {
    return cfltest::FaceList(tags);
}

const CflFeature* FilletOn(const AQVList<CflFeature*>& list, int face) {
    return cfltest::BlendOn(list, face);
}

// Holds the list of recognized features and owns them. TearDown frees what the last run of a test
// left in it.
class FilletRecognizer : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
    void TearDown() override { found.DeleteAll(); }
    // The recognizer lives only for this call, while the features stay in the list after the
    // clean-up has taken its working attributes off the body. Results are added to whatever the
    // list already holds.
    void RunOnBody(int body, const CflFilletParams& params = CflFilletParams()) {
        CflFilletRecognizer recognizer(params);
        recognizer.RecognizeBody(body, found);
        recognizer.CleanUpBody(body);
    }
    AQVList<CflFeature*> found;
};

// The sign of the radius carries the sense: +2 on the convex corner, -2 on the concave one, with
// angle types 2 and 1 to match.
TEST_F(FilletRecognizer, ConstantEdgeFilletsBySenseWithTheirAngle) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int face;
        double radius;
        int angleType;
    } cases[] = {
        {"convex corner", miltest::MakeFilletedBlock(), 2, 2.0, 2},
        {"concave corner", miltest::MakeFilletedLBlock(), 3, -2.0, 1},
    };
    for (const Case& c : cases) {
        RunOnBody(c.prism.body);
        ASSERT_EQ(found.GetCount(), 1) << c.what;
        const CflFeature* f = found[0];
        EXPECT_EQ(cfltest::BlendFaceOf(f), c.prism.sides[static_cast<size_t>(c.face)]) << c.what;
        EXPECT_EQ(f->GetType(), 1) << c.what;
        EXPECT_EQ(f->GetTopologicalType(), 1) << c.what;
        ASSERT_EQ(f->GetGeom()->GetKind(), 1) << c.what;
        const auto* g = static_cast<const CflConstEdgeFillet*>(f->GetGeom());
        EXPECT_NEAR(g->GetRadius(), c.radius, 1e-6) << c.what;
        EXPECT_EQ(g->GetAngleType(), c.angleType) << c.what;
        // The flat faces beside the blend stand at right angles, so the arc is a quarter turn in
        // both cases. Only its size is compared, not its sign.
        EXPECT_NEAR(std::fabs(g->GetAngle()), kFilletTestPi / 2, 1e-6) << c.what;
        EXPECT_EQ(f->GetData()->GetSide1Edges().GetCount(), 1) << c.what;
        EXPECT_EQ(f->GetData()->GetSide2Edges().GetCount(), 1) << c.what;
        EXPECT_EQ(f->GetData()->GetSide1Support(), 1) << c.what;
        EXPECT_EQ(f->GetData()->GetSide2Support(), 1) << c.what;
        // The recognizer's own face attribute must be gone after the clean-up, even from a face
        // that became a fillet.
        EXPECT_EQ(FindCflFaceAttrib(QVFace(cfltest::BlendFaceOf(f))), nullptr) << c.what;
        // Without this the next case would find two features and fail its count of one.
        found.DeleteAll();
    }
}

// Each case bends one limit just past the part. The fillet has radius 2, so its curvature is 0.5:
// a least curvature of 0.6 allows radii up to about 1.67, and a tolerance of 0.6 exceeds the
// curvature across. The quarter arc of about 1.57 rad breaks the limit of 1.0.
TEST_F(FilletRecognizer, RefusalsFileTheirReasons) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int face;
        void (*adjust)(CflFilletParams&);
        const char* reason;
    } cases[] = {
        {"a plane", miltest::MakeBlockPrism(), 0, [](CflFilletParams&) {}, "CFL_FILLET_PLANE_FACE"},
        {"radius above the largest", miltest::MakeFilletedBlock(), 2, [](CflFilletParams& p) { p.minCurvature = 0.6; },
         "CFL_FILLET_RADIUS_MORE"},
        {"across not above along", miltest::MakeFilletedBlock(), 2,
         [](CflFilletParams& p) { p.curvatureTolerance = 0.6; }, "CFL_FILLET_ACROSS_CURV_MORE_THAN_ALONG_CURV"},
        {"angle above the limit", miltest::MakeFilletedBlock(), 2, [](CflFilletParams& p) { p.maxAngle = 1.0; },
         "CFL_FILLET_ANGLE_MORE"},
    };
    for (const Case& c : cases) {
        CflFilletParams params;
        // Set before the recognizer is built, since the parameters are passed to its constructor
        // and the diagnosis is read from it later.
        params.recordRejections = 1;
        c.adjust(params);
        CflFilletRecognizer recognizer(params);
        const int face = c.prism.sides[static_cast<size_t>(c.face)];
        // Only the one face is offered, so the diagnosis can hold just one reason with one face.
        // On the whole body the flat sides would add their own refusals.
        recognizer.RecognizeEntities(FilletFaceList({face}), found, 0);
        // The map names the same list under the index of its reason in the rejection table.
        const AQVOrderedMap<int, AQVList<int>*> map = recognizer.GetDiagnosisMap();
        ASSERT_EQ(map.GetCount(), 1) << c.what;
        AQVOrderedMap<int, AQVList<int>*>::POSITION pos = map.GetStartPosition();
        int index = -1;
        AQVList<int>* listed = nullptr;
        map.GetNextAssoc(pos, index, listed);
        EXPECT_STREQ(CFL_REJECTION_CATEGORY.GetEntry(index).name, c.reason) << c.what;
        // Taking the groups moves the lists out of the recognizer: its map is empty afterwards,
        // while the pointer read from the map before still equals the one in the group.
        std::vector<CflDiagnosisGroup> groups = recognizer.TakeDiagnosis();
        ASSERT_FALSE(groups.empty()) << c.what;
        EXPECT_EQ(listed, groups[0].faces) << c.what;
        EXPECT_EQ(recognizer.GetDiagnosisMap().GetCount(), 0) << c.what;
        recognizer.CleanUpBody(c.prism.body);
        EXPECT_EQ(found.GetCount(), 0) << c.what;
        ASSERT_EQ(groups.size(), 1u) << c.what;
        EXPECT_STREQ(groups[0].reason.name, c.reason) << c.what;
        EXPECT_EQ((*groups[0].faces)[0], face) << c.what;
        // The lists belong to the caller once taken, so they are freed here.
        for (CflDiagnosisGroup& g : groups) delete g.faces;
        found.DeleteAll();
    }
}

// The vertical corners are rounded first and the top loop afterwards, so the rim runs over fillets
// that already exist. Both generations have to be recognized, each with its own radius.
TEST_F(FilletRecognizer, AFilletChainRoundARimRestsOnTheCornerFillets) {
    // A square with rounded vertical corners (radius 2) whose whole top loop is rounded with 0.5.
    miltest::Prism prism = cfltest::MakeRoundedCornerPrism();
    // The top loop has eight edges, four straight ones and four corner arcs, and each yields one
    // blend face.
    const std::vector<int> top = RoundEdges(prism.body, prism.topEdges, 0.5);
    ASSERT_EQ(top.size(), 8u);
    RunOnBody(prism.body);
    for (int face : top) {
        const CflFeature* f = FilletOn(found, face);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->GetGeom()->GetKind(), 1);
        EXPECT_NEAR(static_cast<const CflConstEdgeFillet*>(f->GetGeom())->GetRadius(), 0.5, 1e-6);
        // Each rim blend meets its two neighbours across smooth cross edges.
        EXPECT_EQ(f->GetData()->GetFourthIdList().GetCount(), 2);
    }
    // The rounded corners are the odd side faces; the even ones between them are flat.
    for (int corner : {1, 3, 5, 7}) {
        const CflFeature* f = FilletOn(found, prism.sides[static_cast<size_t>(corner)]);
        ASSERT_NE(f, nullptr) << corner;
        ASSERT_EQ(f->GetGeom()->GetKind(), 1) << corner;
        EXPECT_NEAR(static_cast<const CflConstEdgeFillet*>(f->GetGeom())->GetRadius(), 2.0, 1e-6) << corner;
    }
    // Eight rim blends and four corner fillets, with nothing found on the flat faces.
    EXPECT_EQ(found.GetCount(), 12);
    // The rim blends over the rounded corners rest on the corner fillets: a corner fillet is one of
    // their support faces.
    int resting = 0;
    for (int face : top) {
        CflFeatureData* data = FilletOn(found, face)->GetData();
        for (int corner : {1, 3, 5, 7}) {
            const int tag = prism.sides[static_cast<size_t>(corner)];
            // Either side may be the one on the corner fillet, so both are searched. The four
            // blends over the arcs add one each and the four along straight edges add none, which
            // makes 4.
            if (data->GetSide1Faces().Find(tag) || data->GetSide2Faces().Find(tag)) ++resting;
        }
    }
    EXPECT_EQ(resting, 4);
}

TEST_F(FilletRecognizer, ThreeFilletsMeetInAVertexBlend) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    // The three edges at the corner (10, 4, 10): two top edges and the lateral edge there.
    const std::vector<int> blends =
        RoundEdges(block.body, {block.topEdges[1], block.topEdges[2], block.lateralEdges[2]}, 1.0);
    // The three edge blends must exist before the counts below mean anything.
    ASSERT_GE(blends.size(), 3u);
    RunOnBody(block.body);
    int edgeFillets = 0, vertexFillets = 0;
    for (int i = 0; i < found.GetCount(); ++i) {
        // Topological type 1 is a fillet along an edge and 2 one at a vertex. Other features, if
        // found, are not counted.
        if (found[i]->GetTopologicalType() == 1) ++edgeFillets;
        if (found[i]->GetTopologicalType() == 2) {
            ++vertexFillets;
            // The kind has to be asserted before the cast below, because static_cast does not
            // check that the geometry really is a vertex fillet.
            ASSERT_EQ(found[i]->GetGeom()->GetKind(), 3);
            EXPECT_NEAR(std::fabs(static_cast<const CflVertexFillet*>(found[i]->GetGeom())->GetRadius()), 1.0, 1e-6);
        }
    }
    EXPECT_EQ(edgeFillets, 3);
    EXPECT_EQ(vertexFillets, 1);
}

// A round on a circular rim is a band on a torus bounded by its two rims, neither of which the
// kernel calls outer: each winds once round the torus. The band is still an edge fillet between the
// flat face and the cylinder, one spring on each, in the analytic part and in its B-surface copy.
TEST_F(FilletRecognizer, ATorusBandRoundACircularRimIsAnEdgeFillet) {
    using blendfixtures::BlendFixture;
    // The height separates the two supports later: the flat one lies wholly at z, while the
    // cylinder extends away from it.
    const struct {
        BlendFixture fixture;
        double z;  // height of the flat support face
    } cases[] = {{BlendFixture::RingFillet, 6.0}, {BlendFixture::RoundedHole, 20.0}};
    for (const auto& c : cases)
        for (const bool nurbs : {false, true}) {
            const std::string what = std::string(blendfixtures::BlendFixtureName(c.fixture)) + (nurbs ? " nurbs" : "");
            const int body = blendfixtures::MakeBlendFixture(c.fixture, {nurbs});
            ASSERT_NE(body, 0) << what;
            RunOnBody(body);
            ASSERT_EQ(found.GetCount(), 1) << what;
            const CflFeature* f = found[0];
            const QVFace band(cfltest::BlendFaceOf(f));
            int loops = 0;
            // Makes sure that the part really has the unusual shape this test is about, a face
            // with two loops.
            for (MILLoop l = band.GetFirstLoop(); !l.IsNull(); l = l.GetNext()) ++loops;
            EXPECT_EQ(loops, 2) << what;
            EXPECT_EQ(f->GetType(), 1) << what;
            EXPECT_EQ(f->GetTopologicalType(), 1) << what;
            ASSERT_EQ(f->GetGeom()->GetKind(), 1) << what;
            const auto* g = static_cast<const CflConstEdgeFillet*>(f->GetGeom());
            // One tolerance of 1e-3 serves the analytic part and its B-surface copy; the purely
            // analytic tests above use 1e-6.
            EXPECT_NEAR(g->GetRadius(), 1.0, 1e-3) << what;
            EXPECT_NEAR(std::fabs(g->GetAngle()), kFilletTestPi / 2, 1e-3) << what;
            EXPECT_EQ(f->GetData()->GetSide1Edges().GetCount(), 1) << what;
            EXPECT_EQ(f->GetData()->GetSide2Edges().GetCount(), 1) << what;
            // One side rests on the flat face, the other on the cylinder.
            const AQVList<int> sides[] = {f->GetData()->GetSide1Faces(), f->GetData()->GetSide2Faces()};
            int flat = 0;
            for (const AQVList<int>& side : sides) {
                ASSERT_EQ(side.GetCount(), 1) << what;
                const QVFace support(side[0]);
                // A face counts as flat when the bottom and top of its box are both at z. The
                // cylinder's box has height and adds 0, so a sum of 1 means one side on each
                // support.
                flat += std::fabs(support.GetBox().low().z() - c.z) < 1e-6 && std::fabs(support.GetBox().high().z() - c.z) < 1e-6;
            }
            EXPECT_EQ(flat, 1) << what;
            found.DeleteAll();
        }
}

// The angle is arc length over radius, turned into degrees: pi over 1 gives 180, and a length of
// about 3.84 over 2 gives 110. A radius of 0 gives 0 instead of a division by zero.
TEST(FilletGeometry, ArcAnglesUsePi) {
    EXPECT_NEAR(CflArcAngleDegrees(kFilletTestPi, 1.0), 180.0, 1e-9);
    EXPECT_NEAR(CflArcAngleDegrees(2.0 * kFilletTestPi * 110.0 / 180.0, 2.0), 110.0, 1e-9);
    EXPECT_EQ(CflArcAngleDegrees(1.0, 0.0), 0.0);
}

}  // namespace

namespace {

using blendfixtures::NurbsCopyOf;

// The chamfer cuts the corner from (10, 8) to (8, 10). Both legs are 2, so its width is 2 times
// the root of 2, about 2.83.
TEST_F(FilletRecognizer, NurbsCopiesKeepTheirBlends) {
    struct Case {
        const char* what;
        miltest::Prism prism;
        int type;
        double value;  // radius of the fillet, width of the chamfer
    } cases[] = {
        {"fillet", miltest::MakeFilletedBlock(), 1, 2.0},
        {"chamfer", miltest::MakePrism({Line(0, 0), Line(10, 0), Line(10, 8), Line(8, 10), Line(0, 10)}, 4.0, true), 2,
         2 * std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        const int copy = NurbsCopyOf(c.prism.body);
        ASSERT_NE(copy, 0) << c.what;
        // This entry looks for chamfers as well as fillets, which the second case needs. Code 0
        // means that the run succeeded.
        EXPECT_EQ(aqv_cfl_recognize_body_chamfers_fillets(copy, found, nullptr, nullptr).GetCode(), 0) << c.what;
        ASSERT_EQ(found.GetCount(), 1) << c.what;
        EXPECT_EQ(found[0]->GetType(), c.type) << c.what;
        // The first value is the radius for a fillet and the width for a chamfer, so one
        // comparison serves both. The sign is dropped because only the size is checked.
        const std::vector<double> values = CflGeomValues(found[0]->GetGeom());
        ASSERT_FALSE(values.empty()) << c.what;
        EXPECT_NEAR(std::fabs(values[0]), c.value, 1e-3) << c.what;
        found.DeleteAll();
    }
}

}  // namespace
