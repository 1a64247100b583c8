// The local recognition body over the blind pocket with its floor picked: the rings of faces it
// makes, and the acceptance tests of candidate features.
#include <gtest/gtest.h>

#include "MIL/para/MDL/MDLMessage.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "PartBuilder.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvLBody.h"

namespace {

class LocalBody : public ::testing::Test {
protected:
    void SetUp() override { part = topotest::MakeBlindPocket(); }
    void TearDown() override { aqv_set_control_state(AQV_CTRL_LocalFeatureFaceCheck, 0); }
    int Face(int i) const { return part.faces[static_cast<size_t>(i)]; }

    // A candidate feature whose volume faces are the given faces of the part.
    AQV_AFF* Candidate(std::initializer_list<int> faces) {
        auto* aff = new AQV_AFF;
        aff->Init(1);
        for (int i : faces) aff->AddFirstFace(Face(i), 1);
        owned.push_back(aff);
        return aff;
    }
    ~LocalBody() override {
        for (AQV_AFF* a : owned) {
            a->FreeContents();
            delete a;
        }
    }

    topotest::Part part;
    std::vector<AQV_AFF*> owned;
};

TEST_F(LocalBody, RingsAroundThePickedFloor) {
    aqv_globals globals;
    AqvLinkList<int> picked;
    picked.push(Face(1));
    AQV_LBODY body(part.body, picked, 1);
    ASSERT_EQ(body.init_dts(), 1);
    // Floor and walls (first ring), the top (second ring), the outer sides (third ring); the bottom
    // lies farther out.
    EXPECT_EQ(body.face_count(), 10);
    EXPECT_EQ(body.find_face(Face(6)), nullptr);
    EXPECT_EQ(body.candidate_count(), 5);
    EXPECT_EQ(body.m_localFaces.num_entry(), 6);
    EXPECT_TRUE(body.is_candidate_face(body.find_face(Face(2))));
    EXPECT_FALSE(body.is_candidate_face(body.find_face(Face(0))));
    // The numbers of the first ring are those of the whole body.
    AQV_FACE* floor = body.find_face(Face(1));
    EXPECT_EQ(floor->m_faceType, 1);
    EXPECT_EQ(floor->m_clue, 0);
    // Third-ring faces have no loops, so the top's co-edges on them have no partner.
    AQV_FACE* side = body.find_face(Face(7));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->m_loops, nullptr);
    AQV_FACE* top = body.find_face(Face(0));
    ASSERT_NE(top->m_loops, nullptr);
    EXPECT_EQ(top->m_loops->m_ring->m_partner, nullptr);
}

TEST_F(LocalBody, CandidatesMustLieOnCandidateFacesInModeZeroAndTouchThemInModeOne) {
    aqv_globals globals;
    AqvLinkList<int> picked;
    picked.push(Face(1));
    AQV_LBODY body(part.body, picked, 1);
    ASSERT_EQ(body.init_dts(), 1);
    struct Case {
        int mode, check;
        std::initializer_list<int> faces;
        int accepted;
    };
    // Only the floor (face 1) is a candidate tag; the wall (face 2) lies in the first ring, the top
    // (face 0) in the second.
    const Case cases[] = {
        {0, 0, {1}, 1},    {0, 0, {1, 2}, 0}, {1, 0, {1, 2}, 1}, {1, 0, {2}, 0},
        {1, 1, {2, 0}, 0}, {1, 1, {1, 0}, 1}, {5, 0, {0}, 1},
    };
    for (const Case& c : cases) {
        body.m_localMode = c.mode;
        aqv_set_control_state(AQV_CTRL_LocalFeatureFaceCheck, c.check);
        int bits = 0;
        EXPECT_EQ(body.accept_feature_faces(Candidate(c.faces), bits), c.accepted) << "mode " << c.mode;
        EXPECT_EQ(bits, c.accepted ? 0 : 0xF00);
    }
    int bits = 0;
    EXPECT_EQ(body.accept_feature_faces(nullptr, bits), 0);
}

TEST_F(LocalBody, ExcludedFeaturesAndConsumedFaces) {
    aqv_globals globals;
    AqvLinkList<int> picked;
    picked.push(Face(1));
    picked.push(Face(2));
    AQV_LBODY body(part.body, picked, 1);
    ASSERT_EQ(body.init_dts(), 1);
    EXPECT_EQ(body.is_extract_only(), 1);
    EXPECT_EQ(body.is_clear_of_excluded(Candidate({1})), 0);  // no excluded list yet
    AQV_Lin_List excluded;
    excluded.push(Candidate({2, 3}));
    body.m_excluded = &excluded;
    EXPECT_EQ(body.is_clear_of_excluded(Candidate({1})), 1);
    EXPECT_EQ(body.is_clear_of_excluded(Candidate({1, 3})), 0);
    const int before = body.candidate_count();
    body.consume_feature_faces(Candidate({1}));
    EXPECT_EQ(body.candidate_count(), before - 1);
    EXPECT_FALSE(body.is_candidate_face(body.find_face(Face(1))));
    body.remove_face(body.find_face(Face(2)));
    EXPECT_EQ(body.candidate_count(), before - 2);
    EXPECT_EQ(body.find_face(Face(2)), nullptr);
}

TEST_F(LocalBody, PickedFacesAreFoundInTheWorkingCopyThroughTheirLinks) {
    aqv_globals globals;
    AqvLinkList<int> picked;
    picked.push(Face(1));
    {
        // Faces of the part itself carry no links: nothing is picked.
        AQV_LBODY unlinked(part.body, picked, 0);
        EXPECT_EQ(unlinked.m_picked.GetCount(), 0);
        EXPECT_EQ(unlinked.candidate_count(), 0);
        AQV_BODY& asBase = unlinked;
        EXPECT_EQ(asBase.is_extract_only(), 0);
        EXPECT_EQ(asBase.is_clear_of_excluded(nullptr), 1);
    }
    DefinePartLink(MILFace(Face(0)).GetEntity());
    QVBody copy;
    // Making the local body asks the kernel about the working copy only, never about a null body:
    // no failure is reported.
    static int failures = 0;
    failures = 0;
    const MILMessageHook previous = GetMessageHook();
    void* const previousData = GetMessageHookData();
    SetMessageHook([](int code, void*) { return code == MIL_MESSAGE_FAILURE_TEXT ? ++failures, 1 : 1; }, nullptr);
    CopyBodyWithFaceLinks(copy, QVBody(part.body));
    ASSERT_NE(copy.GetTag(), 0);
    AQV_LBODY body(copy.GetTag(), picked, 0);
    SetMessageHook(previous, previousData);
    EXPECT_EQ(failures, 0);
    ASSERT_EQ(body.m_candidates.GetCount(), 1);
    EXPECT_NE(body.m_candidates[0], Face(1));
    EXPECT_EQ(GetPartLinkOfFace(QVFace(body.m_candidates[0])).GetTag(), Face(1));
    ASSERT_EQ(body.init_dts(), 1);
    EXPECT_EQ(body.candidate_count(), 5);
    ReleasePartLink();
}

}  // namespace
