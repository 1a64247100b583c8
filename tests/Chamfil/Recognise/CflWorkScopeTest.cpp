#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Chamfil/Recognise/CflRecognition.h"
#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "Chamfil/Recognise/CflWorkScope.h"
#include "CflFixtures.h"
#include "MilFixtures.h"
#include "featuremodel/CflFaceAttrib.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "fixtures/BlendFixtures.h"
#include "pk/api/pk.h"

namespace {

using blendfixtures::BlendFixture;

void AppendList(std::string& out, const char* name, const AQVList<int>& list) {
    out += name;
    for (int i = 0; i < list.GetCount(); ++i) out += " " + std::to_string(list[i]);
    out += ";";
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}

// What a run found, as far as its features tell: kinds, faces, coedges and measures.
std::string Describe(const AQVList<CflFeature*>& features) {
    std::string out;
    for (int i = 0; i < features.GetCount(); ++i) {
        CflFeature* f = features[i];
        CflFeatureData* d = f->GetData();
        out += "[" + std::to_string(f->GetType()) + " " + std::to_string(f->GetTopologicalType()) + " ";
        AppendList(out, "blend", d->GetBlendFaces());
        AppendList(out, "side1", d->GetSide1Edges());
        AppendList(out, "side2", d->GetSide2Edges());
        AppendList(out, "cross", d->GetFourthIdList());
        out += " flags " + std::to_string(d->IsFlagA()) + std::to_string(d->IsFlagB()) +
               std::to_string(d->GetEndKind());
        const CflGeom* g = f->GetGeom();
        out += " geom " + std::to_string(g->GetKind());
        if (g->GetKind() == 1) {
            const auto* fillet = static_cast<const CflConstEdgeFillet*>(g);
            out += " " + Number(fillet->GetRadius()) + " " + Number(fillet->GetAngle());
        } else if (g->GetKind() == 4) {
            const auto* chamfer = static_cast<const CflEdgeChamfer*>(g);
            out += " " + Number(chamfer->GetWidth()) + " " + Number(chamfer->GetAngle1()) + " " +
                   Number(chamfer->GetAngle2());
        }
        out += "]";
    }
    return out;
}

// The run the pocket recognizers make on one face: both kinds, growing to every face next to an
// accepted one.
std::string RecognizeOneFace(int face) {
    AQVList<int> faces;
    faces.Add(face);
    AQVList<CflFeature*> found;
    CflRecognitionFlag option = 2;
    aqv_cfl_recognize_chamfers_fillets(faces, found, nullptr, nullptr, &option);
    const std::string text = Describe(found);
    found.DeleteAll();
    return text;
}

// The answers of one-face runs on every face of the body, in face order.
std::vector<std::string> RecognizeEveryFace(int body) {
    std::vector<std::string> answers;
    for (int face : miltest::FacesOf(body)) answers.push_back(std::to_string(face) + ": " + RecognizeOneFace(face));
    return answers;
}

// The working attributes left on the body's faces and edges.
int LeftAttributes(int body) {
    int left = 0;
    for (int face : miltest::FacesOf(body)) left += FindCflFaceAttrib(QVFace(face)) ? 1 : 0;
    for (int edge : miltest::EdgesOf(body)) left += FindCflEdgeAttrib(QVEdge(edge)) ? 1 : 0;
    return left;
}

int Partition(int body) {
    PK_PARTITION_t partition = 0;
    return PK_ENTITY_ask_partition(body, &partition) == PK_ERROR_no_errors ? partition : 0;
}

// The face of the first (or last) fillet a whole-body run finds, or 0.
int BlendFace(int body, bool last) {
    AQVList<CflFeature*> found;
    aqv_cfl_recognize_body_fillets(body, found, nullptr);
    const int n = found.GetCount();
    const int face = n > 0 ? found[last ? n - 1 : 0]->GetData()->GetBlendFaces().FirstOrZero() : 0;
    found.DeleteAll();
    return face;
}

// Deletes the first (or last) fillet, the neighbours grown over it (`heal`: by face deletion with
// healing, else by blend deletion).
bool DeleteBlend(int body, bool heal, bool last = false) {
    const int blend = BlendFace(body, last);
    if (blend == 0) return false;
    if (heal)
        return PK_FACE_delete(1, &blend, PK_FACE_heal_yes_c, PK_LOGICAL_false, PK_LOGICAL_false, nullptr, nullptr,
                              nullptr) == PK_ERROR_no_errors;
    PK_TOPOL_track_r_t tracking{};
    PK_TOPOL_local_r_t result{};
    const PK_ERROR_code_t e = PK_FACE_delete_blends(1, &blend, 1e-5, nullptr, &tracking, &result);
    PK_TOPOL_track_r_f(&tracking);
    PK_TOPOL_local_r_f(&result);
    return e == PK_ERROR_no_errors;
}

// Scales the body about the origin: every tag stays, every geometry changes.
bool ScaleBody(int body, double scale) {
    PK_TRANSF_sf_t sf{};
    for (int i = 0; i < 3; ++i) sf.matrix[i][i] = 1.0;
    sf.matrix[3][3] = 1.0 / scale;
    PK_TRANSF_t transf = 0;
    return PK_TRANSF_create(&sf, &transf) == PK_ERROR_no_errors &&
           PK_BODY_transform(body, transf, 1e-6, nullptr, nullptr, nullptr) == PK_ERROR_no_errors;
}

class CflWorkScopeTest : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
    void TearDown() override { aqv_cfl_terminate(); }
};

// One-face runs in a scope answer as runs without one, leave no working attribute behind, and
// share the side geometry: the runs after the first clean up only what they made.
TEST_F(CflWorkScopeTest, OneFaceRunsInAScopeGiveWhatRunsWithoutOneGive) {
    const BlendFixture fixtures[] = {BlendFixture::FilletedPocket, BlendFixture::CornerBlend,
                                     BlendFixture::ChamferedHole, BlendFixture::RoundedHole,
                                     BlendFixture::WideChamferCorner};
    for (const BlendFixture fixture : fixtures)
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(blendfixtures::BlendFixtureName(fixture)) + (nurbs ? " nurbs" : ""));
            const int body = blendfixtures::MakeBlendFixture(fixture, {nurbs});
            ASSERT_NE(body, 0);
            const std::vector<std::string> fresh = RecognizeEveryFace(body);
            CflWorkScope::Counts counts;
            std::vector<std::string> scoped, again;
            {
                const CflWorkScope scope(body);
                scoped = RecognizeEveryFace(body);
                EXPECT_EQ(LeftAttributes(body), 0);
                again = RecognizeEveryFace(body);
                counts = CflWorkScope::GetCounts();
            }
            EXPECT_EQ(scoped, fresh);
            EXPECT_EQ(again, fresh);
            EXPECT_EQ(LeftAttributes(body), 0);
            const long runs = 2 * static_cast<long>(fresh.size());
            EXPECT_EQ(counts.bodyCleanUps, 1);
            EXPECT_EQ(counts.narrowCleanUps, runs - 1);
            EXPECT_EQ(counts.revisionChanges, 0);
            EXPECT_GT(counts.sideGeomsKept, counts.sideGeomsMade);
            // Chamfer widths are measured in the first round only.
            const bool chamfers = fixture == BlendFixture::ChamferedHole || fixture == BlendFixture::WideChamferCorner;
            if (chamfers) {
                EXPECT_GE(counts.widthsKept, counts.widthsMade);
                EXPECT_GT(counts.widthsMade, 0);
            }
            EXPECT_EQ(CflWorkScope::GetCounts().narrowCleanUps, 0);  // no scope open any more
        }
}

// Plates with 3 to 40 filleted pockets and chamfered holes: one-face runs in a scope give what
// runs without one give, and the top face with its many loops, the neighbour of most faces, has
// its coedges judged for smoothness and as chamfer springs once; the later runs that test it take
// the kept judgements.
TEST_F(CflWorkScopeTest, OneFaceRunsOnPocketPlatesJudgeTheSharedFaceOnce) {
    for (const int pockets : {3, 12, 40})
        for (const bool nurbs : {false, true}) {
            if (nurbs && pockets == 40) continue;  // the converted plate adds time and no new case
            SCOPED_TRACE(std::to_string(pockets) + " pockets" + (nurbs ? " nurbs" : ""));
            const int body = blendfixtures::MakePocketPlate(pockets, {nurbs});
            ASSERT_NE(body, 0);
            const std::vector<std::string> fresh = RecognizeEveryFace(body);
            // Every pocket has four wall fillets, every hole a chamfer.
            int blends = 0;
            for (const std::string& answer : fresh) blends += answer.find("[") != std::string::npos ? 1 : 0;
            EXPECT_GE(blends, 5 * pockets);
            CflWorkScope::Counts counts;
            std::vector<std::string> scoped;
            {
                const CflWorkScope scope(body);
                scoped = RecognizeEveryFace(body);
                counts = CflWorkScope::GetCounts();
            }
            EXPECT_EQ(scoped, fresh);
            EXPECT_EQ(LeftAttributes(body), 0);
            EXPECT_EQ(counts.revisionChanges, 0);
            // Each face's lists are judged once; the runs after the one that judged them take them.
            EXPECT_LE(counts.smoothListsMade, 2 * static_cast<long>(fresh.size()));
            EXPECT_GT(counts.smoothListsKept, static_cast<long>(fresh.size()));
            // The chamfer spring tests of the shared face's coedges are made once as well.
            EXPECT_GT(counts.springTestsKept, counts.springTestsMade);
        }
}

// A body changed between two runs in a scope gives what a run without a scope gives on the changed
// body: the kept side geometry and the scope's lists of working data go with the change.
TEST_F(CflWorkScopeTest, ABodyChangedBetweenRunsGivesWhatAFreshRunGives) {
    struct Case {
        const char* what;
        BlendFixture fixture;
        // Changes the body (a mark of its partition made before the scope opened is given).
        std::function<bool(int body, int mark)> change;
    };
    const Case cases[] = {
        {"blend deleted", BlendFixture::TwoFillets, [](int body, int) { return DeleteBlend(body, false); }},
        {"scaled in place", BlendFixture::FilletedPocket, [](int body, int) { return ScaleBody(body, 2.0); }},
        // Every chamfer's width changes with the body while every tag stays.
        {"chamfers scaled in place", BlendFixture::WideChamferCorner, [](int body, int) { return ScaleBody(body, 0.5); }},
        {"chamfered hole scaled in place", BlendFixture::ChamferedHole, [](int body, int) { return ScaleBody(body, 3.0); }},
        {"face deleted and healed", BlendFixture::TwoFillets, [](int body, int) { return DeleteBlend(body, true); }},
        {"rolled back", BlendFixture::TwoFillets,
         [](int body, int mark) {
             return DeleteBlend(body, false) &&
                    PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == PK_ERROR_no_errors;
         }},
        // The runs see the body with the first fillet deleted; the roll-back hands out the tags of
        // the entities that deletion made once more, for those the second deletion makes.
        {"rolled back and changed otherwise", BlendFixture::TwoFillets,
         [](int body, int mark) {
             if (!DeleteBlend(body, false)) return false;
             RecognizeEveryFace(body);
             return PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == PK_ERROR_no_errors &&
                    DeleteBlend(body, false, true);
         }},
    };
    for (const Case& c : cases)
        for (const bool nurbs : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (nurbs ? " nurbs" : ""));
            const int body = blendfixtures::MakeBlendFixture(c.fixture, {nurbs});
            ASSERT_NE(body, 0);
            PK_PMARK_t mark = 0;
            ASSERT_EQ(PK_PARTITION_make_pmark(Partition(body), &mark), PK_ERROR_no_errors);
            const std::vector<std::string> before = RecognizeEveryFace(body);
            std::vector<std::string> scoped;
            CflWorkScope::Counts counts;
            {
                const CflWorkScope scope(body);
                EXPECT_EQ(RecognizeEveryFace(body), before);
                ASSERT_TRUE(c.change(body, mark));
                scoped = RecognizeEveryFace(body);
                counts = CflWorkScope::GetCounts();
            }
            EXPECT_GE(counts.revisionChanges, 1);
            EXPECT_EQ(scoped, RecognizeEveryFace(body));
            EXPECT_EQ(LeftAttributes(body), 0);
            if (std::string(c.what) == "rolled back") EXPECT_EQ(scoped, before);
            else EXPECT_NE(scoped, before);
        }
}

// Scopes over one body nest into the outer one; a scope over another body keeps its own data
// while it lasts, and the outer one answers again once it ends.
TEST_F(CflWorkScopeTest, ScopesNestPerBody) {
    const int first = blendfixtures::MakeBlendFixture(BlendFixture::SingleFillet);
    const int second = blendfixtures::MakeBlendFixture(BlendFixture::TwoFillets);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    const std::vector<std::string> firstFresh = RecognizeEveryFace(first);
    const std::vector<std::string> secondFresh = RecognizeEveryFace(second);
    const CflWorkScope outer(first);
    EXPECT_EQ(RecognizeEveryFace(first), firstFresh);
    const long outerRuns = CflWorkScope::GetCounts().narrowCleanUps;
    {
        const CflWorkScope same(first);
        EXPECT_EQ(RecognizeEveryFace(first), firstFresh);
        EXPECT_EQ(CflWorkScope::GetCounts().narrowCleanUps, outerRuns + static_cast<long>(firstFresh.size()));
    }
    {
        const CflWorkScope other(second);
        EXPECT_EQ(RecognizeEveryFace(second), secondFresh);
        EXPECT_EQ(RecognizeEveryFace(first), firstFresh);  // a body of no scope: walked each time
        EXPECT_EQ(CflWorkScope::GetCounts().narrowCleanUps, static_cast<long>(secondFresh.size()) - 1);
    }
    EXPECT_EQ(RecognizeEveryFace(first), firstFresh);
    EXPECT_EQ(LeftAttributes(first) + LeftAttributes(second), 0);
}

}  // namespace
