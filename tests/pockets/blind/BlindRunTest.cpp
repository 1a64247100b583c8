// The blind recognizer's run: candidate bottom faces, the published floor faces, the run's
// process-wide state and the bottom-face records' lifetime.
#include "BlindTestSupport.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace blindtest {
namespace {

using BlindRunTest = BlindTest;

std::vector<int> Candidates(McBlindPocketRecognizer& recognizer, const std::vector<int>& faces) {
    AQVList<int> out;
    AQVList<int> in = Ints(faces);
    EXPECT_EQ(recognizer.FindCandidateBottomFaces(in, out), static_cast<int>(faces.size()));
    return Items(out);
}

TEST_F(BlindRunTest, CandidatesArePlanesOrWithCAxisFeaturesAlsoCylinders) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = MakePart(Shape::Round, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> curved = CurvedFaces(part);
        ASSERT_EQ(curved.size(), 1u);
        std::vector<int> planes;
        for (int f : part.faces)
            if (f != curved[0])
                planes.push_back(f);

        McPocketRecognitionSettings settings;
        McBlindPocketRecognizer planar(settings);
        EXPECT_EQ(Candidates(planar, part.faces), planes);

        settings.SetCAxisFeatures(1);
        McBlindPocketRecognizer cylinders(settings);
        EXPECT_EQ(Candidates(cylinders, part.faces), part.faces);
    }
}

TEST_F(BlindRunTest, CandidatesSkipRepeatsPocketFacesAndTinyFacesWithConvexEdges) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    ASSERT_NE(floor, 0);
    ASSERT_NE(top, 0);
    McBlindPocketRecognizer recognizer;
    EXPECT_EQ(Candidates(recognizer, {floor, top, floor}), (std::vector<int>{floor, top}));

    // A face that belongs to a pocket feature already is passed over.
    QVMcPocketFeature* pocket = new QVMcPocketFeature();
    pocket->SetFaceList1(Ints({floor}));
    AttachPocketFeatureFaceAttribs(pocket);
    EXPECT_EQ(Candidates(recognizer, {floor, top}), (std::vector<int>{top}));
    delete pocket;
    EXPECT_EQ(Candidates(recognizer, {floor, top}), (std::vector<int>{floor, top}));

    // Faces below 1.01e-6: a tiny floor bounded by concave edges stays, a tiny boss top goes.
    const Part tiny = MakeTinyFeatures();
    ASSERT_NE(tiny.body, 0);
    const int tinyFloor = PlanarFace(tiny, kUp, QVPosition(5.0002, 5.0002, 9));
    const int tinyTop = PlanarFace(tiny, kUp, QVPosition(15.0002, 15.0002, 11));
    ASSERT_NE(tinyFloor, 0);
    ASSERT_NE(tinyTop, 0);
    EXPECT_LT(QVFace(tinyFloor).GetArea(0.1), 1e-6);
    EXPECT_EQ(Candidates(recognizer, {tinyFloor, tinyTop}), (std::vector<int>{tinyFloor}));
}

TEST_F(BlindRunTest, FacingDirectionsSelectCandidatesByReversedNormal) {
    const Part part = MakePart(Shape::Round, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    AQVList<QVMcPocketFeature*> features;
    struct Case {
        std::vector<double> directions;
        std::vector<int> published;
        int pockets;
    };
    // The floor becomes a bottom face, the top (no concave edge) a phase-two face, whose inner
    // loop lets phase two make the wall-less pocket of the top; the round wall is a hole's, so
    // the floor makes none. With no direction at all nothing is a candidate and nothing is
    // published. The second direction is normalised before it is compared.
    const Case cases[] = {{{0, 0, -1}, {floor, top}, 1},
                          {{3, 4, 0, 0, 0, -3}, {floor, top}, 1},
                          {{0, 0, 1}, {}, 0},
                          {{}, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.directions.size() / 3 << " directions");
        McPocketRecognitionSettings settings;
        settings.SetIgnoreOtherClueDirections(1);
        if (!c.directions.empty())
            settings.SetPreferredDirections(static_cast<int>(c.directions.size() / 3), c.directions.data());
        McBlindPocketRecognizer recognizer(settings);
        AQVList<int> faces = Ints(part.faces);
        EXPECT_EQ(recognizer.Recognize(&faces, &features), 1);
        EXPECT_EQ(Items(g_blindPocketFloorFaces), c.published);
        ASSERT_EQ(features.GetCount(), c.pockets);
        if (c.pockets == 1) {
            EXPECT_EQ(Items(features[0]->GetFaceList4()), (std::vector<int>{top}));
        }
        for (int i = 0; i < features.GetCount(); ++i)
            delete features[i];
        features.RemoveAll();
    }
}

TEST_F(BlindRunTest, RunPublishesFloorFacesAndEmptiesItsSharedState) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    QVMcPocketFeature* earlier = new QVMcPocketFeature();
    AQVList<QVMcPocketFeature*> features;
    features.Add(earlier);
    g_bottomFaceRayHits.SetAt(floor, 1);
    g_bottomFaceBlocked.SetAt(floor, 1);
    g_secondHalfFaces.Add(floor);
    g_secondHalfRecords.emplace(floor, floor);

    McBlindPocketRecognizer recognizer;
    recognizer.m_faceMarks.SetAt(5, 1);
    AQVList<int> faces = Ints(part.faces);
    EXPECT_EQ(recognizer.Recognize(&faces, &features), 1);
    // The floor, then the faces without a concave edge (the block's six faces); the walls are
    // floor faces of the stepped kind and stay out.
    const std::vector<int> published = Items(g_blindPocketFloorFaces);
    ASSERT_EQ(published.size(), 7u);
    EXPECT_EQ(published[0], floor);
    // Phase one adds the pocket of the floor after the earlier feature, phase two the wall-less
    // pocket of the block's top, whose inner loop is the pocket's rim.
    const int top = PlanarFace(part, kUp, QVPosition(1, 1, 10));
    ASSERT_EQ(features.GetCount(), 3);
    EXPECT_EQ(features[0], earlier);
    EXPECT_EQ(features[1]->GetKind(), 1);
    EXPECT_EQ(Items(features[1]->GetFaceList4()), (std::vector<int>{floor}));
    EXPECT_EQ(features[2]->GetKind(), 1);
    EXPECT_EQ(Items(features[2]->GetFaceList4()), (std::vector<int>{top}));
    EXPECT_EQ(features[2]->GetFaceList1().GetCount(), 0);
    delete features[1];
    delete features[2];
    EXPECT_EQ(g_bottomFaceRayHits.GetCount(), 0);
    EXPECT_EQ(g_bottomFaceBlocked.GetCount(), 0);
    EXPECT_EQ(g_secondHalfFaces.GetCount(), 0);
    EXPECT_TRUE(g_secondHalfRecords.empty());
    EXPECT_EQ(recognizer.m_faceMarks.GetCount(), 0);
    delete earlier;
}

TEST_F(BlindRunTest, RunWithoutBottomFaceLeavesNoFloorFacesOfAnEarlierBody) {
    const Part pocket = MakePart(Shape::Sharp, false);
    AQVList<QVMcPocketFeature*> features;
    AQVList<int> faces = Ints(pocket.faces);
    McBlindPocketRecognizer first;
    first.Recognize(&faces, &features);
    ASSERT_GT(g_blindPocketFloorFaces.GetCount(), 0);
    // The pocket, and phase two's wall-less pocket of the top.
    EXPECT_EQ(features.GetCount(), 2);

    // Another body without a pocket, then an empty face list: the list names no face of the
    // pocket part any more.
    const Part block = MakeBlock();
    AQVList<int> blockFaces = Ints(block.faces);
    McBlindPocketRecognizer second;
    EXPECT_EQ(second.Recognize(&blockFaces, &features), 1);
    EXPECT_EQ(g_blindPocketFloorFaces.GetCount(), 0);
    EXPECT_EQ(features.GetCount(), 2);
    // The floor and the top already bound pockets: a second run over the part makes none.
    first.Recognize(&faces, &features);
    EXPECT_EQ(features.GetCount(), 2);
    AQVList<int> none;
    McBlindPocketRecognizer third;
    EXPECT_EQ(third.Recognize(&none, &features), 1);
    EXPECT_EQ(g_blindPocketFloorFaces.GetCount(), 0);
    EXPECT_EQ(features.GetCount(), 2);
    for (int i = 0; i < features.GetCount(); ++i)
        delete features[i];
}

TEST_F(BlindRunTest, SingleFeatureModeTouchesNoSharedState) {
    const Part part = MakePart(Shape::Sharp, false);
    g_blindPocketFloorFaces.Add(part.faces[0]);
    g_secondHalfFaces.Add(part.faces[1]);
    g_bottomFaceRayHits.SetAt(part.faces[2], 1);
    McPocketRecognitionSettings settings;
    settings.SetSteppedPocketAsIsland(1);
    McBlindPocketRecognizer recognizer(settings);
    AQVList<int> faces = Ints(part.faces);
    AQVList<QVMcPocketFeature*> features;
    EXPECT_EQ(recognizer.Recognize(&faces, &features), 0);
    EXPECT_EQ(Items(g_blindPocketFloorFaces), (std::vector<int>{part.faces[0]}));
    EXPECT_EQ(Items(g_secondHalfFaces), (std::vector<int>{part.faces[1]}));
    EXPECT_EQ(g_bottomFaceRayHits.GetCount(), 1);
    EXPECT_EQ(features.GetCount(), 0);
}

TEST_F(BlindRunTest, DeletedBottomFacesLeaveNoDanglingEntries) {
    const Part part = MakePart(Shape::Sharp, false);
    const int floor = PlanarFace(part, kUp, QVPosition(10, 10, 5));
    McBlindPocketRecognizer recognizer;
    McBlindPocketRecognizer work;
    recognizer.AnalyseBottomFaces(Ints({floor, floor}), work);
    ASSERT_EQ(work.m_bottomFaces.GetCount(), 2);
    work.m_bottomFaces.Add(nullptr);
    EXPECT_EQ(recognizer.DeleteBottomFaces(work.m_bottomFaces), 3);
    EXPECT_EQ(work.m_bottomFaces.GetCount(), 0);
    AQVList<McPocketBottomFace*> none;
    EXPECT_EQ(recognizer.DeleteBottomFaces(none), 0);
}

TEST_F(BlindRunTest, RebuildNeedsAFloorWithAnOuterLoop) {
    McBlindPocketRecognizer recognizer;
    EXPECT_EQ(recognizer.RebuildPocketFeature(nullptr), 0);
    QVMcPocketFeature empty;
    EXPECT_EQ(recognizer.RebuildPocketFeature(&empty), 0);
}

// The published floor faces are the bottom faces and the phase-two faces, each core floor face
// taking out the first listing of its face that is left: a face listed twice and taken out once
// stays listed once, a core face listed nowhere takes out nothing.
TEST_F(BlindRunTest, PublishedFloorFacesLoseTheFirstListingOfEachCoreFloorFace) {
    struct Case {
        const char* what;
        std::vector<int> bottom, phaseTwo, core, published;
    };
    const Case cases[] = {
        {"no core faces", {1, 2}, {3}, {}, {1, 2, 3}},
        {"each listed once", {1, 2}, {3, 4}, {4, 1}, {2, 3}},
        {"a face listed twice, taken out once", {1, 2}, {1, 3}, {1}, {2, 1, 3}},
        {"a face taken out as often as it is listed", {5, 2}, {5, 5}, {5, 5, 5, 9}, {2}},
        {"core faces listed nowhere", {1}, {2}, {7, 8, 7}, {1, 2}},
        {"every face taken out", {1}, {2}, {2, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        McPocketRecognitionSettings settings;
        McBlindPocketRecognizer recognizer(settings);
        McBlindPocketRecognizer work(settings);
        const AQVList<int> none;
        std::vector<McPocketBottomFace> records;
        records.reserve(c.bottom.size());
        for (const int face : c.bottom) {
            records.emplace_back(face, 0, 0, 0, 0, 0, 0, none, 0, 0, 0);
            work.m_bottomFaces.Add(&records.back());
        }
        for (const int face : c.phaseTwo)
            work.m_phaseTwoFaces.Add(face);
        for (const int face : c.core)
            work.m_coreFloorFaces.Add(face);
        recognizer.PublishFloorFaces(work);
        EXPECT_EQ(Items(g_blindPocketFloorFaces), c.published);
        work.m_bottomFaces.RemoveAll();
    }
}

} // namespace
} // namespace blindtest
