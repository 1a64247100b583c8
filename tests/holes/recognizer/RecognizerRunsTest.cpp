// The recognizer's runs on fixture parts: the option switches and the diagnoses they record, the
// application's replies to the progress events, growth into neighbouring faces and the merge of
// coaxial pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "NurbsFaceFixtures.h"
#include "RecognizerTestSupport.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "modelutil/TopologyAccessors.h"

namespace {

using holefixtures::HoleFixture;

AQVList<int> FacesOf(int body) {
    AQVList<int> faces;
    for (int f : holefixtures::HoleFixtureFaces(body)) faces.Add(f);
    return faces;
}

// The faces of the body whose surface kind (0 plane, 1 cylinder or cone, ...) and radius match.
int FaceOfKind(int body, int kind, double radiusMm = -1.0) {
    for (int f : holefixtures::HoleFixtureFaces(body)) {
        const QVFace face(f);
        if (GetFaceSurfaceKind(face) != kind) continue;
        if (radiusMm < 0) return f;
        QVPosition p;
        double r = 0, h = 0;
        QVUnitVector a;
        if (face.GetConeParams(p, r, h, a).IsOk() && std::fabs(r - radiusMm * 0.001) < 1e-6) return f;
    }
    return 0;
}

// The diagnosis groups by entry name, each with its face count; the face lists are freed.
std::map<std::string, std::vector<int>> TakeGroups(QVHoleRecognizer& recognizer) {
    std::map<std::string, std::vector<int>> out;
    auto& groups = recognizer.GetDiagnosisGroups();
    auto pos = groups.GetStartPosition();
    while (pos) {
        AQVList<int>* faces = nullptr;
        QVCodeEntry entry{nullptr, nullptr};
        groups.GetNextAssoc(pos, faces, entry);
        std::vector<int>& list = out[entry.name ? entry.name : ""];
        for (int i = 0; i < faces->GetCount(); ++i) list.push_back((*faces)[i]);
        delete faces;
    }
    groups.RemoveAll();
    return out;
}

struct RunResult {
    int result = 0;
    std::vector<hrtest::Segment> segments;
    std::map<std::string, std::vector<int>> groups;
    std::map<int, std::string> diagnoses;  // left ungrouped (RecognizeBody)
};

RunResult RunOnFaces(int body, AQVList<int> faces, const HoleRecognizerOptions& options,
                     HoleGrowthSettings settings = {}) {
    RunResult run;
    QVHoleRecognizer recognizer(options);
    AQVList<QVHoleFeature*> features;
    run.result = recognizer.RecognizeFacesWithNeighbours(faces, features, settings);
    run.segments = hrtest::Describe(features, 0.001);
    run.groups = TakeGroups(recognizer);
    hrtest::DeleteFeatures(features);
    (void)body;
    return run;
}

RunResult RunOnBody(int body, const HoleRecognizerOptions& options) {
    RunResult run;
    QVHoleRecognizer recognizer(options);
    AQVList<QVHoleFeature*> features;
    run.result = recognizer.RecognizeBody(body, features);
    run.segments = hrtest::Describe(features, 0.001);
    auto& d = recognizer.GetDiagnoses();
    auto pos = d.GetStartPosition();
    while (pos) {
        int face = 0;
        QVCodeEntry entry{nullptr, nullptr};
        d.GetNextAssoc(pos, face, entry);
        run.diagnoses[face] = entry.name ? entry.name : "";
    }
    hrtest::DeleteFeatures(features);
    return run;
}

TEST(HoleRecognizerRuns, PlaneFacesAreDiagnosedOnlyWhenAskedAndNeverAcceptedOnes) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::BlindFlat);
    ASSERT_NE(body, 0);
    const RunResult run = RunOnFaces(body, FacesOf(body), HoleRecognizerOptions());
    EXPECT_EQ(run.result, 1);
    ASSERT_EQ(run.segments.size(), 1u);
    ASSERT_EQ(run.groups.size(), 1u);
    // Seven planes: the block's six and the hole's bottom, which the accepted hole takes back.
    ASSERT_EQ(run.groups.count("WHL_PLANE_FACE"), 1u);
    EXPECT_EQ(run.groups.at("WHL_PLANE_FACE").size(), 6u);
}

TEST(HoleRecognizerRuns, SplineFacesThatSimplifyToNothingAreDiagnosed) {
    // The NURBS copy's planes are free-form faces that simplify to planes, so they are diagnosed as
    // planes too; a face without an axially symmetric approximation would be a spline face.
    holefixtures::HoleFixtureOptions nurbs;
    nurbs.nurbs = true;
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole, nurbs);
    const RunResult run = RunOnBody(body, HoleRecognizerOptions());
    ASSERT_EQ(run.segments.size(), 1u);
    int planes = 0;
    for (const auto& [face, name] : run.diagnoses) planes += name == "WHL_PLANE_FACE";
    EXPECT_EQ(planes, 6);
}

TEST(HoleRecognizerRuns, AHoleWiderThanTheLimitIsRefusedWithItsDiagnosis) {
    struct Case {
        double limitMm;
        size_t holes;
    } cases[] = {{7.9, 0}, {8.0, 1}, {1e100, 1}};
    for (const Case& c : cases) {
        const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
        HoleRecognizerOptions options;
        options.SetUpperLimitDiameter(c.limitMm * 0.001);
        const RunResult run = RunOnBody(body, options);
        EXPECT_EQ(run.segments.size(), c.holes) << c.limitMm;
        const int wall = FaceOfKind(body, 1);
        if (c.holes == 0) {
            ASSERT_EQ(run.diagnoses.count(wall), 1u);
            EXPECT_EQ(run.diagnoses.at(wall), "WHL_HOLE_DIAMETER_IS_MORE");
        } else {
            EXPECT_EQ(run.diagnoses.count(wall), 0u);
        }
    }
}

TEST(HoleRecognizerRuns, RequiredDirectionFiltersSilently) {
    struct Case {
        double direction[3];
        size_t holes;
    } cases[] = {{{0, 0, 1}, 2}, {{0, 0, -1}, 2}, {{1, 0, 0}, 0}};
    for (const Case& c : cases) {
        const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
        HoleRecognizerOptions options;
        options.SetDirection(c.direction, 1);
        const RunResult run = RunOnBody(body, options);
        EXPECT_EQ(run.segments.size(), c.holes);
        EXPECT_EQ(run.diagnoses.count(FaceOfKind(body, 1, 5.0)), 0u);
    }
}

TEST(HoleRecognizerRuns, BossesNeedTheirSwitch) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "nurbs" : "analytic");
        holefixtures::HoleFixtureOptions fixture;
        fixture.nurbs = nurbs;
        // Depression sense: the boss wall is a protrusion, dropped without a diagnosis unless bosses
        // are asked for.
        const int plain = holefixtures::MakeHoleFixture(HoleFixture::CylindricalBoss, fixture);
        const RunResult off = RunOnBody(plain, HoleRecognizerOptions());
        EXPECT_TRUE(off.segments.empty());
        EXPECT_EQ(off.diagnoses.count(FaceOfKind(plain, 1)), 0u);
        HoleRecognizerOptions bosses;
        bosses.SetRecognizeBoss(1);
        const RunResult on = RunOnBody(holefixtures::MakeHoleFixture(HoleFixture::CylindricalBoss, fixture), bosses);
        ASSERT_EQ(on.segments.size(), 1u);
        EXPECT_EQ(on.segments[0].volumeType, 2);
        EXPECT_NEAR(on.segments[0].radius, 5.0, 1e-3);
        EXPECT_NEAR(on.segments[0].depth, 8.0, 1e-3);
        // Protrusion sense: the boss is what the recognizer looks for, its top the closed end and
        // its foot on the block the open one.
        HoleRecognizerOptions protrusions;
        protrusions.SetDepressionSense(0);
        const RunResult sensed =
            RunOnBody(holefixtures::MakeHoleFixture(HoleFixture::CylindricalBoss, fixture), protrusions);
        ASSERT_EQ(sensed.segments.size(), 1u);
        const hrtest::Segment& s = sensed.segments[0];
        EXPECT_EQ(s.volumeType, 1);
        const bool end1High = s.end1Z > s.end2Z;
        EXPECT_NEAR(std::max(s.end1Z, s.end2Z), 28.0, 1e-3);
        EXPECT_EQ(end1High ? s.end1Type : s.end2Type, 1);
        EXPECT_EQ(end1High ? s.end1BottomFaces : s.end2BottomFaces, 1);
        EXPECT_EQ(end1High ? s.end2Type : s.end1Type, 2);
        // Holes are not protrusions: in protrusion sense the through hole is refused.
        EXPECT_TRUE(RunOnBody(holefixtures::MakeHoleFixture(HoleFixture::ThroughHole, fixture), protrusions)
                        .segments.empty());
    }
}

TEST(HoleRecognizerRuns, SplitFacesFormOneSegmentOrTwoPartialOnes) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::SplitThroughHole);
    const RunResult merged = RunOnBody(body, HoleRecognizerOptions());
    ASSERT_EQ(merged.segments.size(), 1u);
    EXPECT_EQ(merged.segments[0].faces, 2);
    EXPECT_EQ(merged.segments[0].partial, 0);

    // Taken one by one, each half is a partial candidate whose open sides run along a smooth concave
    // edge into a face that is neither an end face nor a plane: it is no hole segment of its own.
    HoleRecognizerOptions apart;
    apart.SetMergeSplitFaces(0);
    const RunResult halves = RunOnBody(holefixtures::MakeHoleFixture(HoleFixture::SplitThroughHole), apart);
    EXPECT_TRUE(halves.segments.empty());
    EXPECT_TRUE(halves.diagnoses.count(FaceOfKind(body, 1)) == 0);
}

// A half of the split hole as a piece of its own, as the main pass would make it.
QVHoleFeature* MakeHalfPiece(int face, int endCoEdge1, int endCoEdge2) {
    QVHoleFeature* piece = new QVHoleFeature;
    piece->GetFaces().Add(face);
    piece->GetEnd1CoEdges().Add(endCoEdge1);
    piece->GetEnd2CoEdges().Add(endCoEdge2);
    piece->SetShape(1);
    piece->SetVolumeType(HVT_DEPRESSION);
    piece->SetEnd1Type(2);
    piece->SetEnd2Type(2);
    piece->SetPartial(1);
    QVHoleConeParam* param = new QVHoleConeParam(piece);
    param->SetAxis(0.0, 0.0, 1.0);
    param->SetAxisPoint(QVPosition(0, 0, 0));
    param->SetEnd1AxisPoint(QVPosition(0, 0, 0.02));
    param->SetEnd2AxisPoint(QVPosition(0, 0, 0));
    param->SetDepth(0.02);
    param->SetRadius(0.004);
    param->SetWrapAngle(3.1);
    piece->SetHoleParam(param);
    return piece;
}

TEST(HoleRecognizerRuns, TwoHalvesOfOneSpanMergeIntoOneHole) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::SplitThroughHole);
    std::vector<int> halves;
    for (int f : holefixtures::HoleFixtureFaces(body))
        if (GetFaceSurfaceKind(QVFace(f)) == 1) halves.push_back(f);
    ASSERT_EQ(halves.size(), 2u);
    // Each half's end co-edges: its arcs at the top and at the bottom.
    std::vector<std::vector<int>> arcs(2);
    for (int h = 0; h < 2; ++h) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(halves[h]), &coedges);
        for (int i = 0; i < coedges.GetCount(); ++i)
            if (GetEdgeCurveKind(QVCoEdge(coedges[i]).GetEdge()) == 1) arcs[h].push_back(coedges[i]);
        ASSERT_EQ(arcs[h].size(), 2u);
        if (QVCoEdge(arcs[h][0]).GetMidPos().z() < QVCoEdge(arcs[h][1]).GetMidPos().z()) std::swap(arcs[h][0], arcs[h][1]);
    }
    QVHoleFeature* a = MakeHalfPiece(halves[0], arcs[0][0], arcs[0][1]);
    QVHoleFeature* b = MakeHalfPiece(halves[1], arcs[1][1], arcs[1][0]);
    // The second piece points the other way. Of the two pieces of equal depth the merge builds on
    // the first one it gathers (b) and turns the other (a) to it, so a's top rim point becomes an
    // end-2 point.
    ReverseHoleFeature(b);
    b->GetHoleParam()->SetEnd2Other(QVPosition(-0.004, 0, 0.02));
    a->GetHoleParam()->SetEnd1Other(QVPosition(0.004, 0, 0.02));
    AQVList<QVHoleFeature*> features;
    features.Add(a);
    features.Add(b);
    QVHoleRecognizer recognizer;
    recognizer.MergeDisconnectedHoles(features);
    ASSERT_EQ(features.GetCount(), 1);
    QVHoleFeature* merged = features[0];
    EXPECT_NE(merged, a);
    EXPECT_EQ(merged->GetFaces().GetCount(), 2);
    EXPECT_EQ(merged->GetEnd1CoEdges().GetCount(), 2);
    EXPECT_EQ(merged->GetEnd2CoEdges().GetCount(), 2);
    EXPECT_EQ(merged->GetEnd1Type(), 2);
    EXPECT_EQ(merged->GetEnd2Type(), 2);
    QVHoleParam* param = merged->GetHoleParam();
    ASSERT_NE(param, nullptr);
    QVHoleFeature* owner = nullptr;
    param->GetFeature(owner);
    EXPECT_EQ(owner, merged);
    // 3.1 + 3.1, raised to the measured wrap of the merged outer edges, never above a full turn.
    EXPECT_GE(param->GetWrapAngle(), 6.2);
    EXPECT_LE(param->GetWrapAngle(), 6.28318530717958);
    // The second rim point of end 2 is the other half's, lying farther from the base piece's own.
    QVPosition other;
    param->GetEnd2Other(other);
    EXPECT_TRUE(other == QVPosition(0.004, 0, 0.02));
    double axis[3];
    param->GetAxis(axis);
    EXPECT_NEAR(axis[2], -1.0, 1e-12);
    hrtest::DeleteFeatures(features);
}

TEST(HoleRecognizerRuns, PiecesWithAGapBetweenThemAreNotMerged) {
    HoleRecognizerOptions options;
    options.SetMergeDisconnectedHoles(1);
    const RunResult run = RunOnBody(holefixtures::MakeHoleFixture(HoleFixture::BoreCrossSlot), options);
    EXPECT_EQ(run.segments.size(), 2u);
}

TEST(HoleRecognizerRuns, GrowthModesReachTheRestOfTheHole) {
    struct Case {
        HoleFixture kind;
        double pickedRadius;
        int mode;
        size_t holes;
    } cases[] = {
        {HoleFixture::Counterbore, 2.5, 0, 1},      // the picked drill hole only
        {HoleFixture::Counterbore, 2.5, 1, 2},      // and the coaxial counterbore above it
        {HoleFixture::CrossHoleOnBore, 5.0, 1, 1},  // a cross hole is not coaxial
        {HoleFixture::CrossHoleOnBore, 5.0, 2, 2},  // but touches the bore
    };
    for (const Case& c : cases) {
        const int body = holefixtures::MakeHoleFixture(c.kind);
        AQVList<int> picked;
        picked.Add(FaceOfKind(body, 1, c.pickedRadius));
        HoleGrowthSettings settings;
        settings.mode = c.mode;
        const RunResult run = RunOnFaces(body, picked, HoleRecognizerOptions(), settings);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.segments.size(), c.holes) << holefixtures::HoleFixtureName(c.kind) << " mode " << c.mode;
    }
    QVHoleRecognizer recognizer;
    AQVList<int> none;
    AQVList<QVHoleFeature*> features;
    HoleGrowthSettings settings;
    EXPECT_EQ(recognizer.RecognizeFacesWithNeighbours(none, features, settings), 0);
}

TEST(HoleRecognizerRuns, AdjacentFacesOfThePickAreSeedsOfTheirOwn) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    AQVList<int> picked;
    picked.Add(FaceOfKind(body, 1, 2.5));
    HoleGrowthSettings settings;
    settings.mode = 0;
    settings.addAdjacentFaces = 1;
    // The step face between the two bores and the block's bottom face join the seeds; without
    // growth the counterbore wall beyond the step is not examined, so the step stays a plain plane.
    const RunResult run = RunOnFaces(body, picked, HoleRecognizerOptions(), settings);
    ASSERT_EQ(run.segments.size(), 1u);
    EXPECT_NEAR(run.segments[0].radius, 2.5, 1e-3);
    ASSERT_EQ(run.groups.count("WHL_PLANE_FACE"), 1u);
    EXPECT_EQ(run.groups.at("WHL_PLANE_FACE").size(), 2u);  // the block's bottom face and the step
}

// ---------------------------------------------------------------------------------------------
// The application's replies.

struct Replies {
    int refuseIndex = -1;  // the event whose first reply is 0
    int refuseAfter = 0;   // how many replies of that event are 1 first
    std::vector<int> indices;
    std::vector<long> counts;  // data of the count events
};
Replies* g_replies = nullptr;

int ReplyToEvent(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    const int index = code - make_category_error_code(WHL_EVENT_CATEGORY, 0);
    g_replies->indices.push_back(index);
    if ((index == HOLE_EVENT_CHAINS_TO_PROCESS || index == HOLE_EVENT_POST_SUPPRESS) && data)
        g_replies->counts.push_back(*static_cast<int*>(data));
    if (index == g_replies->refuseIndex) {
        if (g_replies->refuseAfter == 0) return 0;
        --g_replies->refuseAfter;
    }
    return 1;
}

class HoleRecognizerReplies : public ::testing::Test {
protected:
    void SetUp() override {
        g_replies = &replies;
        aqv_register_notifications(&ReplyToEvent, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        g_replies = nullptr;
    }
    Replies replies;
};

TEST_F(HoleRecognizerReplies, EventsOfOnePassInOrder) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::ThroughHole);
    QVHoleRecognizer recognizer;
    AQVList<QVHoleFeature*> features;
    AQVList<int> faces;
    faces.Add(FaceOfKind(body, 0));
    faces.Add(FaceOfKind(body, 1));
    EXPECT_EQ(recognizer.RecognizeFaces(faces, features), 1);
    EXPECT_EQ(faces.GetCount(), 0);
    const std::vector<int> expected = {7, 0, 15, 0, 15, 1};
    EXPECT_EQ(replies.indices, expected);
    const std::vector<long> counts = {2, 0, 1};
    EXPECT_EQ(replies.counts, counts);
    EXPECT_EQ(features.GetCount(), 1);
    hrtest::DeleteFeatures(features);
}

TEST_F(HoleRecognizerReplies, RefusalAtTheStartGivesNothing) {
    replies.refuseIndex = HOLE_EVENT_CHAINS_TO_PROCESS;
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    QVHoleRecognizer recognizer;
    AQVList<QVHoleFeature*> features;
    EXPECT_EQ(recognizer.RecognizeBody(body, features), 0);
    EXPECT_EQ(features.GetCount(), 0);
}

TEST_F(HoleRecognizerReplies, RefusalAfterTheFirstHoleKeepsIt) {
    replies.refuseIndex = HOLE_EVENT_POST_FEATURE_RECOG;
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterdrill);
    QVHoleRecognizer recognizer;
    AQVList<QVHoleFeature*> features;
    EXPECT_EQ(recognizer.RecognizeBody(body, features), 1);
    ASSERT_EQ(features.GetCount(), 1);
    ASSERT_NE(features[0]->GetHoleParam(), nullptr);
    EXPECT_GT(features[0]->GetHoleParam()->GetDepth(), 0.0);
    hrtest::DeleteFeatures(features);
}

TEST_F(HoleRecognizerReplies, AnEmptyListStillAsksOnce) {
    QVHoleRecognizer recognizer;
    AQVList<int> none;
    AQVList<QVHoleFeature*> features;
    EXPECT_EQ(recognizer.RecognizeFaces(none, features), 1);
    const std::vector<int> expected = {7};
    EXPECT_EQ(replies.indices, expected);
    ASSERT_EQ(replies.counts.size(), 1u);
    EXPECT_EQ(replies.counts[0], 0);
}

TEST(HoleRecognizerRuns, FaceClassesAreKeptForTheRunAndRemovedAfterIt) {
    const int body = holefixtures::MakeHoleFixture(HoleFixture::Counterbore);
    const int wall = FaceOfKind(body, 1, 5.0);
    QVHoleRecognizer recognizer;
    AQVList<int> faces;
    faces.Add(wall);
    AQVList<QVHoleFeature*> features;
    recognizer.RecognizeFaces(faces, features);
    int faceClass = -1;
    ASSERT_NE(FindHoleFaceAttribute(wall), nullptr);  // the main pass alone leaves the classes
    recognizer.ClassifyHoleFace(QVFace(wall), faceClass);
    EXPECT_EQ(faceClass, HFC_CYLINDRICAL);
    hrtest::DeleteFeatures(features);
    recognizer.RecognizeBody(body, features);
    for (int f : holefixtures::HoleFixtureFaces(body)) EXPECT_EQ(FindHoleFaceAttribute(f), nullptr);
    hrtest::DeleteFeatures(features);
}

}  // namespace

namespace {

TEST(HoleRecognizerRuns, FreeFormFacesByWhatTheySimplifyTo) {
    // A swept ellipse (an extrusion) can be no hole: a spline face; a spun free-form profile is a
    // surface of revolution, passed over without a diagnosis; B-surface cylinders and tori are hole
    // faces (as lone open sheets what they bound is not asked here).
    struct Case {
        int face;
        int faceClass;
        const char* diagnosis;  // null: none; "-": not asked
    } cases[] = {
        {miltest::MakeNurbsExtrudedFace(), HFC_NONE, "WHL_SPLINE_FACE"},
        {miltest::MakeNurbsSpunFace(), HFC_REVOLVED_APPROX, nullptr},
        {miltest::MakeNurbsPlaneFace(), HFC_NONE, "WHL_PLANE_FACE"},
        {miltest::MakeNurbsCylinderFace(2.0), HFC_CYLINDRICAL_APPROX, "-"},
        {miltest::MakeNurbsTorusFace(3.0, 1.0), HFC_TOROIDAL_APPROX, "-"},
        {miltest::MakeNurbsSpherePatch(2.0), HFC_SPHERICAL_APPROX, "WHL_SPHERICAL_HOLE"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.face, 0);
        QVHoleRecognizer recognizer;
        int faceClass = -1;
        recognizer.ClassifyHoleFace(QVFace(c.face), faceClass);
        EXPECT_EQ(faceClass, c.faceClass) << c.face;
        AQVList<int> faces;
        faces.Add(c.face);
        AQVList<QVHoleFeature*> features;
        EXPECT_EQ(recognizer.RecognizeFaces(faces, features), 1);
        QVCodeEntry entry{nullptr, nullptr};
        const int found = recognizer.GetDiagnoses().Lookup(c.face, entry);
        if (c.diagnosis && std::strcmp(c.diagnosis, "-") == 0) {
            // not asked
        } else if (c.diagnosis) {
            ASSERT_EQ(found, 1) << c.diagnosis;
            EXPECT_STREQ(entry.name, c.diagnosis);
        } else {
            EXPECT_EQ(found, 0) << (entry.name ? entry.name : "");
        }
        hrtest::DeleteFeatures(features);
    }
}

}  // namespace
