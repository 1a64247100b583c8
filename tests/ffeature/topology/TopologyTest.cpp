// Recognition bodies over small machined parts: the face classes, signature numbers, face types and
// clues that the classification rules give, and the body's bookkeeping as faces are removed and
// rebuilt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PartBuilder.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "modelutil/TopologyAccessors.h"

namespace {

using topotest::Part;

// The numbers of one face, in the order the table below lists them.
struct Signature {
    // The expected rows below fill this aggregate by position and every member is an int. Moving
    // or inserting a member would therefore shift the meaning of those rows without a compile
    // error; Of() and Describe() depend on the same order.
    int kind, dts1, dts3, dts4, dts5, dts6, dfs0, dfs1, type, clue;
};

// Signatures are compared as text so that a failed expectation prints all ten numbers with their
// labels, not just the fact that two structs differ.
std::string Describe(const Signature& s) {
    char text[160];
    std::snprintf(text, sizeof text, "kind %d dts1 %d dts3 %d dts4 %d dts5 %d dts6 %d dfs0 %d dfs1 %d type %d clue %d",
                  s.kind, s.dts1, s.dts3, s.dts4, s.dts5, s.dts6, s.dfs0, s.dfs1, s.type, s.clue);
    return text;
}

// Reads through f without a check, so the caller needs a face that find_face really found.
Signature Of(const AQV_FACE* f) {
    return {f->face_kind(), f->m_dts1, f->m_dts3, f->m_dts4, f->m_dts5, f->m_dts6,
            f->m_dfs0, f->m_dfs1, f->m_faceType, f->m_clue};
}

// Counts the notifications by code, answering `answer` to the polls (code 0).
struct Recorder : CQVCallBackFunc {
    int OnNotify(QVCallBackRecord* record) override {
        codes.push_back(record->code);
        // Non-poll records that carry data are read as C strings, and the text is copied so that
        // it can be examined after the notification has returned.
        if (record->code != 0 && record->info && record->info->GetData())
            texts.emplace_back(static_cast<const char*>(record->info->GetData()));
        // The counter is tested before it is lowered: with 0 the first poll already gets the
        // answer 0, which means stop; with 2, two polls get 1 and the third gets 0.
        if (record->code == 0) return pollsBeforeStop-- > 0 ? 1 : 0;
        return 1;
    }
    std::vector<int> codes;
    std::vector<std::string> texts;
    // Large enough that a test which does not set it is in practice not stopped.
    int pollsBeforeStop = 1 << 30;
};

class RecognitionBody : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before a test builds its body, so that reports made during construction are
        // recorded too.
        aqv_register_callback_object(&recorder);
        // Control states are global. With this one at 0 the queries do not look through fillets; a
        // test that needs that switches it on itself.
        aqv_set_control_state(AQV_CTRL_FilletedFeature, 0);
    }
    // The recorder is a member of the fixture and dies with it, so the global registration must be
    // dropped first or later notifications would go to a destroyed object.
    void TearDown() override { aqv_register_callback_object(nullptr); }

    // The faces of the body in the order of the part's face list.
    static std::vector<AQV_FACE*> InPartOrder(AQV_BODY& body, const Part& part) {
        std::vector<AQV_FACE*> out;
        // A tag without a recognition face adds a null entry instead of being skipped, which keeps
        // index i here equal to index i in part.faces.
        for (int tag : part.faces) out.push_back(body.find_face(tag));
        return out;
    }

    static void ExpectSignatures(AQV_BODY& body, const Part& part, const std::vector<Signature>& expected) {
        const std::vector<AQV_FACE*> faces = InPartOrder(body, part);
        // The sizes must agree before the loop, which uses one index for both vectors. A failed
        // ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(faces.size(), expected.size());
        for (size_t i = 0; i < faces.size(); ++i) {
            ASSERT_NE(faces[i], nullptr) << "face " << i;
            EXPECT_EQ(Describe(Of(faces[i])), Describe(expected[i])) << "face " << i;
        }
    }

    Recorder recorder;
};

// kind dts1 dts3 dts4 dts5 dts6 dfs0 dfs1 type clue
constexpr Signature kBlindTop{1, 8, 1, 0, 0, 0, 0, 0, 2, 3};
// In these tables dts1 equals the number of edges on the face: 4 for the floor, but 8 for the top,
// whose outer loop and pocket rim have 4 each. The top's dts3 of 1 goes with its one inner loop.
constexpr Signature kBlindFloor{1, 4, 0, 0, 0, 0, 1, 0, 1, 0};
constexpr Signature kBlindWall{1, 4, 0, 2, 2, 0, 1, 1, 1, 1};
// The same ten numbers as kBlindFloor, so a signature alone does not tell the pocket's floor from
// the underside of the block. The concave and convex counts checked in the first test are kept
// apart from it.
constexpr Signature kBlockBottom{1, 4, 0, 0, 0, 0, 1, 0, 1, 0};
constexpr Signature kBlockSide{1, 4, 0, 0, 2, 0, 1, 1, 1, 1};

TEST_F(RecognitionBody, BlindPocketFloorIsTheSeedAndItsWallsFollow) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.face_count(), 11);
    // The constructor has already made the faces, but their loops and numbers come from
    // init_dts(), so it has to succeed before any signature is read.
    ASSERT_EQ(body.init_dts(), 1);
    ExpectSignatures(body, part,
                     {kBlindTop, kBlindFloor, kBlindWall, kBlindWall, kBlindWall, kBlindWall, kBlockBottom, kBlockSide,
                      kBlockSide, kBlockSide, kBlockSide});
    // The floor meets its four walls across concave edges; the top its four sides across convex ones.
    AQV_FACE* floor = body.find_face(part.faces[1]);
    EXPECT_EQ(floor->m_dfs3Concave, 4);
    EXPECT_EQ(floor->m_dfs3Convex, 0);
    AQV_FACE* top = body.find_face(part.faces[0]);
    // The four rim edges between top and walls are convex as well, yet the count is 4 and not 8:
    // the edges of the inner loop are not in it.
    EXPECT_EQ(top->m_dfs3Convex, 4);
    EXPECT_EQ(top->m_dfs3Concave, 0);
}

TEST_F(RecognitionBody, PocketWithIslandSeedsTheIslandTopAndClassifiesTheFloorByItsHole) {
    const Part part = topotest::MakePocketWithIsland();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    // Equal to kBlindTop, since the floor too has 4 outer edges and 4 round a hole, here the
    // island's foot.
    constexpr Signature floor{1, 8, 1, 0, 0, 0, 0, 0, 2, 3};
    // A wall has four edges as in the plain pocket, but its floor now has a hole. Against
    // kBlindWall, dts5 goes from 2 to 4 and dfs1 from 1 to 2, and type and clue change from 1 and
    // 1 to 0 and 11.
    constexpr Signature wall{1, 4, 0, 2, 4, 0, 1, 2, 0, 11};
    constexpr Signature islandTop{1, 4, 0, 0, 0, 0, 1, 0, 1, 0};
    constexpr Signature islandWall{1, 4, 0, 2, 2, 0, 1, 1, 1, 1};
    ExpectSignatures(body, part,
                     {kBlindTop, floor, wall, wall, wall, wall, islandTop, islandWall, islandWall, islandWall,
                      islandWall, kBlockBottom, kBlockSide, kBlockSide, kBlockSide, kBlockSide});
}

TEST_F(RecognitionBody, ThroughSlotEndsAreSeedsAndItsConcaveCornersFormASmoothRun) {
    const Part part = topotest::MakeThroughSlot();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    // kind dts1 dts3 dts4 dts5 dts6 dfs0 dfs1 type clue
    constexpr Signature bottom{1, 4, 0, 0, 4, 0, 1, 2, 0, 11};
    constexpr Signature top{1, 4, 0, 0, 4, 0, 1, 2, 0, 11};
    constexpr Signature floor{1, 4, 0, 4, 4, 0, 1, 2, 0, 11};
    constexpr Signature wall{1, 4, 0, 2, 4, 0, 1, 2, 0, 11};
    constexpr Signature side{1, 4, 0, 0, 4, 0, 1, 2, 0, 11};
    // The end face has the whole profile as its one loop, hence 8 edges. It is the one row in
    // these tables with a nonzero dts6; CornerKindsOnAPlanarFace looks at the corners of the same
    // face.
    constexpr Signature end{1, 8, 0, 0, 0, 1, 0, 0, 1, 0};
    ExpectSignatures(body, part, {bottom, top, top, floor, wall, wall, side, side, end, end});
}

TEST_F(RecognitionBody, CounterboreCylindersAreClosedSingleLoopSeeds) {
    const Part part = topotest::MakeCounterbore();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    // Four edges of the square plus one ring edge without vertices make 5. The step between the
    // two radii has two rings and no straight edge, which gives 2.
    constexpr Signature holed{1, 5, 1, 0, 0, 0, 0, 0, 2, 3};
    constexpr Signature cylinder{2, 2, 0, 0, 0, 0, 1, -1, 1, 0};
    constexpr Signature step{1, 2, 1, 0, 0, 0, 0, 0, 2, 3};
    constexpr Signature side{1, 4, 0, 0, 4, 0, 1, 2, 0, 11};
    ExpectSignatures(body, part, {holed, cylinder, step, cylinder, holed, side, side, side, side});
    for (int i : {1, 3}) {
        // The cast is unchecked and relies on these faces being of kind 2, as the table above
        // expects for both cylinders.
        auto* closed = static_cast<AQV_CLOSED_FACE*>(body.find_face(part.faces[static_cast<size_t>(i)]));
        EXPECT_EQ(closed->m_singleLoop, 1);
        EXPECT_EQ(closed->is_simple_face(), 1);
        EXPECT_EQ(closed->m_surfaceKind, 1);
    }
}

TEST_F(RecognitionBody, SignaturesAreStableAcrossBuildsAndRuns) {
    for (auto make : {topotest::MakeThroughSlot, topotest::MakeBlindPocket, topotest::MakePocketWithIsland,
                      topotest::MakeFilletedSlot, topotest::MakeCounterbore}) {
        std::vector<std::string> first;
        for (int round = 0; round < 2; ++round) {
            // Each round builds the part anew, with a new run and body. Results are matched by
            // position in the face list, so they may depend neither on tag values nor on anything
            // the first round left behind.
            const Part part = make();
            aqv_globals globals;
            AQV_BODY body(part.body);
            ASSERT_EQ(body.init_dts(), 1);
            std::vector<std::string> seen;
            for (int tag : part.faces) seen.push_back(Describe(Of(body.find_face(tag))));
            if (round == 0) first = seen;
            else EXPECT_EQ(seen, first);
        }
    }
}

TEST_F(RecognitionBody, FilletedSlotHasCylindricalFilletFacesBetweenFloorAndWalls) {
    const Part part = topotest::MakeFilletedSlot();
    aqv_globals globals;
    AQV_BODY body(part.body);
    // Ten faces from the ten segments of the profile, two of them arcs, and the two end faces.
    ASSERT_EQ(body.face_count(), 12);
    ASSERT_EQ(body.init_dts(), 1);
    AQV_FACE* floor = body.find_face(part.faces[3]);
    for (int i : {6, 7}) {
        AQV_FACE* fillet = body.find_face(part.faces[static_cast<size_t>(i)]);
        ASSERT_NE(fillet, nullptr);
        EXPECT_EQ(fillet->face_kind(), 1);  // one outer loop
        EXPECT_EQ(fillet->m_surfaceKind, 1);
        EXPECT_EQ(fillet->is_simple_face(), 1);
        EXPECT_TRUE(faces_adjacent(fillet, floor));
        // Floor and fillet are tangent: a smooth, not convex edge.
        EXPECT_EQ(convexity_between(floor, fillet), 0);
    }
    // Without transparency the floor does not border the walls.
    EXPECT_FALSE(faces_adjacent(floor, body.find_face(part.faces[4])));
    // The four neighbours are the two fillets and the two end faces.
    EXPECT_EQ(floor->m_dts1, 4);
}

}  // namespace

namespace {

TEST_F(RecognitionBody, IdsFollowTheLargerOfCountAndLastIdAndRestartWhenEmptied) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.face_count(), 11);
    EXPECT_EQ(body.face(0)->m_id, 1);
    EXPECT_EQ(body.face(10)->m_id, 11);
    // Removing the last face frees its id; removing the first does not.
    body.remove_face(body.face(10));
    // After the removal 10 faces are left and the last id is 10, so the next id is 11 again.
    body.add_face(make_face(part.faces[0]));
    EXPECT_EQ(body.face(10)->m_id, 11);
    body.remove_face(body.face(0));
    // The face added above for the same tag is still in the body, now at index 9: add_face()
    // accepts a tag that is already there.
    body.add_face(make_face(part.faces[0]));
    // Now 10 faces are left but the last id is 11. The larger of the two counts, which gives 12;
    // going by the count alone would hand out 11 twice.
    EXPECT_EQ(body.face(10)->m_id, 12);
    while (body.face_count() > 0) body.remove_face(body.face(0));
    body.add_face(make_face(part.faces[0]));
    EXPECT_EQ(body.face(0)->m_id, 1);
}

TEST_F(RecognitionBody, RemovedFaceLeavesTheWorkListsAndIsNotFoundByItsTag) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    AQV_FACE* floor = body.find_face(part.faces[1]);
    AQV_FACE* wall = body.find_face(part.faces[2]);
    // The floor goes onto the stack twice, round the wall, to show that removal takes out every
    // occurrence and leaves the other entries: one entry remains.
    globals.stack()->push(floor);
    globals.stack()->push(wall);
    globals.stack()->push(floor);
    globals.queue()->push(floor);
    body.remove_face(floor);
    EXPECT_EQ(globals.stack()->num_entry(), 1);
    EXPECT_EQ(globals.queue()->num_entry(), 0);
    EXPECT_EQ(body.face_count(), 10);
    EXPECT_EQ(body.find_face(part.faces[1]), nullptr);
    // The wall's co-edge on the floor lost its partner with the floor's loops.
    AQV_COEDGE* c = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(wall, floor, c, loop);
    EXPECT_EQ(c, nullptr);
}

TEST_F(RecognitionBody, RemoveFaceWithoutRunStateKeepsTheFace) {
    const Part part = topotest::MakeBlindPocket();
    // No aqv_globals is alive here, so there are no work lists from which the face could be taken.
    // The body can still be built, but remove_face() then leaves it as it was.
    AQV_BODY body(part.body);
    body.remove_face(body.face(0));
    EXPECT_EQ(body.face_count(), 11);
}

TEST_F(RecognitionBody, StopAtFirstPollLeavesNumbersUncomputed) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    // Set after the body is built, so that the stop falls into init_dts() and not into
    // construction.
    recorder.pollsBeforeStop = 0;
    EXPECT_EQ(body.init_dts(), 0);
    for (int i = 0; i < body.face_count(); ++i) {
        // -1 marks a number not yet computed, as distinct from a computed 0. The null loops below
        // show that init_dts(), not the constructor, builds them.
        EXPECT_EQ(body.face(i)->m_dts3, -1);
        EXPECT_EQ(body.face(i)->m_loops, nullptr);
    }
}

TEST_F(RecognitionBody, InitRebuildsChangedFacesReplacingOrKeepingTheObjects) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    AQV_Lin_List empty;
    // An empty list is no error: there is nothing to rebuild and the call succeeds.
    EXPECT_EQ(body.init(&empty, 0), 1);

    AQV_FACE* floor = body.find_face(part.faces[1]);
    const Signature before = Of(floor);
    AQV_Lin_List kept;
    kept.push(floor);
    // With 0 as second argument the face object stays and its contents are rebuilt, so pointers to
    // it held elsewhere remain usable.
    ASSERT_EQ(body.init(&kept, 0), 1);
    EXPECT_EQ(kept[0], floor);
    EXPECT_EQ(body.find_face(part.faces[1]), floor);
    EXPECT_EQ(Describe(Of(floor)), Describe(before));
    EXPECT_NE(floor->m_loops, nullptr);

    // The id is read before the call because init() with 1 puts a new object in the floor's place;
    // the old pointer must not be used after that.
    const int oldId = floor->m_id;
    AQV_Lin_List replaced;
    replaced.push(floor);
    ASSERT_EQ(body.init(&replaced, 1), 1);
    ASSERT_EQ(replaced.num_entry(), 1);
    // The list is an output too: its entry has been overwritten with the new face, which is how a
    // caller gets hold of it.
    AQV_FACE* fresh = static_cast<AQV_FACE*>(replaced[0]);
    EXPECT_EQ(body.find_face(part.faces[1]), fresh);
    EXPECT_GT(fresh->m_id, oldId);
    EXPECT_EQ(Describe(Of(fresh)), Describe(before));
    // The walls find the new floor across their edges again.
    EXPECT_TRUE(faces_adjacent(body.find_face(part.faces[2]), fresh));
}

TEST_F(RecognitionBody, NullFaceIsReportedWithTheSourceLine) {
    const Part part = topotest::MakeBlindPocket();
    AQV_BODY body(part.body);
    body.add_face(nullptr);
    EXPECT_EQ(body.face_count(), 11);
    ASSERT_FALSE(recorder.texts.empty());
    // The last text is taken, as building the body may report as well. Path and number belong to
    // the expected text, so changing either in the report breaks this test.
    EXPECT_EQ(recorder.texts.back(),
              "AQV : Null Pointer Access\n\t[ File <..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\topology\\AQVBody.cpp>  "
              "Line <622> ]\n");
}

TEST_F(RecognitionBody, FaceWithoutSurfaceGetsNoRecognitionFace) {
    const Part part = topotest::MakeBlockWithBareTop();
    aqv_globals globals;
    AQV_BODY body(part.body);
    // The part has six faces; the one without a surface is left out and the others are kept.
    EXPECT_EQ(body.face_count(), 5);
    EXPECT_EQ(body.find_face(part.faces[0]), nullptr);
    // One missing surface gives two reports: first from making the face, which yields null, then
    // from add_face() being handed that null, with the same 622 as in the test above.
    ASSERT_GE(recorder.texts.size(), 2u);
    EXPECT_NE(recorder.texts[0].find("Null Pointer Access"), std::string::npos);
    EXPECT_NE(recorder.texts[0].find("Line <96>"), std::string::npos);
    EXPECT_NE(recorder.texts[1].find("Line <622>"), std::string::npos);
    // The sides' co-edges on the missing face stay without partner; the numbers of the others are
    // still computed.
    EXPECT_EQ(body.init_dts(), 1);
    AQV_FACE* side = body.find_face(part.faces[2]);
    EXPECT_EQ(side->m_dts1, 4);
    // Any computed value will do here; the check rules out the -1 of a number left uncomputed.
    EXPECT_GE(side->m_dts4, 0);
}

TEST_F(RecognitionBody, InitDtsIsFramedByPreAndPostNotifications) {
    const Part part = topotest::MakeCounterbore();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    std::vector<int> framing;
    // Polls have code 0 and their number depends on the work done, so they are left out. What
    // remains covers construction as well, which therefore must send no other notification for
    // this part.
    for (int code : recorder.codes)
        if (code != 0) framing.push_back(code);
    ASSERT_EQ(framing.size(), 2u);
    EXPECT_EQ(framing[0] + 1, framing[1]);  // PRE_INIT then POST_INIT
}

// Adds nothing to the fixture; it gives the tests of single faces, loops and co-edges a suite name
// of their own while keeping the recorder and the control reset.
class RecognitionFace : public RecognitionBody {};

TEST_F(RecognitionFace, AdjacencyQueriesOverTheBlindPocket) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    const std::vector<AQV_FACE*> f = InPartOrder(body, part);
    AQV_FACE *top = f[0], *floor = f[1], *wall = f[2], *oppositeWall = f[4], *bottom = f[6];
    EXPECT_EQ(convexity_between(floor, wall), 0);
    EXPECT_EQ(convexity_between(top, wall), 1);
    // The third answer: 0 stands for an edge that is not convex, 1 for a convex one, 2 for faces
    // without a common edge. Callers must not treat the result as a yes or no.
    EXPECT_EQ(convexity_between(floor, top), 2);
    EXPECT_FALSE(faces_adjacent(floor, bottom));
    EXPECT_TRUE(faces_share_vertex(wall, f[3]));
    EXPECT_FALSE(faces_share_vertex(wall, bottom));
    // The top borders the walls through its inner loop.
    AQV_LOOP* rim = top->loop_bordering(wall);
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->m_outer, 0);
    EXPECT_EQ(top->loop_bordering(bottom), nullptr);
    // Partners are symmetric, and the convexity computed on one side is stored on both.
    AQV_COEDGE* c = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(floor, wall, c, loop);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->m_partner, nullptr);
    EXPECT_EQ(c->m_partner->m_partner, c);
    EXPECT_EQ(c->m_partner->m_convexity, 0);
    EXPECT_EQ(floor->find_coedge(c->m_tag), c);
    EXPECT_EQ(floor->find_coedge(-5), nullptr);
    EXPECT_TRUE(wall->has_same_signature(oppositeWall));
    EXPECT_FALSE(wall->has_same_signature(floor));
    EXPECT_FALSE(wall->has_same_signature(nullptr));
    EXPECT_EQ(floor->is_polygonal_plane(), 1);
    // The floor lies at z = 2 and the top at z = 4. The result is positive with the higher face as
    // the argument.
    EXPECT_DOUBLE_EQ(floor->height_above(top), 2.0);
    // An index one past the end gives null, so face_at() can be used to probe for the end of the
    // list.
    EXPECT_EQ(face_at(&body.faces(), body.face_count()), nullptr);
    EXPECT_EQ(face_at(&body.faces(), 0), body.face(0));
}

TEST_F(RecognitionFace, CollectorsFindEdgeAndVertexNeighbours) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    const std::vector<AQV_FACE*> f = InPartOrder(body, part);
    AQV_Lin_List around;
    EXPECT_EQ(f[1]->collect_adjacent_faces(&around, 0, 0, nullptr, nullptr), 1);
    EXPECT_EQ(around.num_entry(), 4);
    // The top's outer loop borders the sides; with all loops the walls too.
    AQV_Lin_List outer, all;
    f[0]->collect_adjacent_faces(&outer, 0, 0, nullptr, nullptr);
    // The 1 asks for all loops: the 4 sides round the outer loop plus the 4 walls round the rim
    // make 8. With 0 the inner loop is left out.
    f[0]->collect_adjacent_faces(&all, 1, 0, nullptr, nullptr);
    EXPECT_EQ(outer.num_entry(), 4);
    EXPECT_EQ(all.num_entry(), 8);
    // Round the corners of a box every face that meets a wall at a vertex also shares an edge with it.
    AQV_Lin_List vertexOnly;
    EXPECT_EQ(f[2]->vertex_only_neighbours(&vertexOnly), 0);
}

TEST_F(RecognitionFace, RemovingLoopsAndCoEdges) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    AQV_FACE* top = body.find_face(part.faces[0]);
    AQV_LOOP* first = top->m_loops;
    // The first loop of a face is not removed: the call leaves both loops in place. The rim, next
    // in the list, can go.
    top->remove_loop(first);
    EXPECT_EQ(top->m_loops, first);
    EXPECT_EQ(top->loop_count(), 2);
    top->remove_loop(first->m_next);
    EXPECT_EQ(top->loop_count(), 1);
    // The walls lost their partner on the top.
    AQV_COEDGE* c = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to(body.find_face(part.faces[2]), top, c, loop);
    EXPECT_EQ(c, nullptr);

    AQV_FACE* floor = body.find_face(part.faces[1]);
    AQV_LOOP* ring = floor->m_loops;
    ASSERT_EQ(ring->ring_size(), 4);
    AQV_COEDGE* gone = ring->m_ring;
    AQV_COEDGE* partner = gone->m_partner;
    AQV_COEDGE* after = gone->m_next;
    // Called for its side effect: it stores the corner kind in m_startKind. Removing the co-edge
    // before it changes that corner, so the stored kind must fall back to 2, undetermined, as
    // checked below.
    after->start_corner_kind();
    ring->remove_coedge(gone);
    EXPECT_EQ(ring->ring_size(), 3);
    // The removed co-edge was the head of the ring, so the head has to move on to its successor.
    EXPECT_EQ(ring->m_ring, after);
    EXPECT_EQ(after->m_startKind, 2);
    EXPECT_EQ(partner->m_partner, nullptr);
    // Three co-edges are left and each pass removes the current head. After the last one the ring
    // must be null and not point to a removed co-edge.
    for (int i = 0; i < 3; ++i) ring->remove_coedge(ring->m_ring);
    EXPECT_EQ(ring->m_ring, nullptr);
    EXPECT_EQ(ring->ring_size(), 0);
}

TEST_F(RecognitionFace, CornerKindsOnAPlanarFace) {
    // The end face of the through slot: kind 1 at the slot's two concave corners, 0 elsewhere.
    const Part part = topotest::MakeThroughSlot();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    AQV_FACE* end = body.find_face(part.faces[8]);
    int ones = 0, zeros = 0, steps = 0;
    AQV_COEDGE* c = end->m_loops->m_ring;
    do {
        (c->start_corner_kind() == 1 ? ones : zeros) += 1;
        // The ring is circular, so the walk ends on returning to its start. The step limit keeps a
        // badly linked ring from looping for ever.
        c = c->m_next;
    } while (c != end->m_loops->m_ring && ++steps < 20);
    // The profile has eight corners. The two at the slot's floor, (6, 2) and (4, 2), have kind 1
    // and the other six kind 0. Being next to each other, the two form the single run counted
    // below.
    EXPECT_EQ(ones, 2);
    EXPECT_EQ(zeros, 6);
    EXPECT_EQ(aqv_loop_smooth_runs(end->m_loops), 1);
}

TEST_F(RecognitionFace, CoEdgeWithoutPartnerKeepsUndeterminedCornerKinds) {
    AQV_COEDGE a(0, nullptr, nullptr, 2);
    AQV_COEDGE b(0, &a, &a, 2);
    // Without a partner there is no neighbouring face to judge the corner by, so the answer is 2
    // and not a guess of 0 or 1.
    EXPECT_EQ(a.start_corner_kind(), 2);
    EXPECT_EQ(a.end_corner_kind(), 2);
    EXPECT_EQ(is_smooth_marked(&a), 0);
    EXPECT_EQ(classify_corner(&a, nullptr), 2);
}

TEST(TurnsRight, AboutTheNormal) {
    const QVUnitVector up = normalise(QVVector(0, 0, 1));
    EXPECT_EQ(turns_right(QVVector(1, 0, 0), QVVector(0, 1, 0), up), 0);   // left turn
    // The cross product of the two directions is (0, 0, -1), against the normal, hence a right
    // turn. The opposite normal would swap left and right. For the parallel directions below the
    // product is zero, which does not count as right.
    EXPECT_EQ(turns_right(QVVector(0, 1, 0), QVVector(1, 0, 0), up), 1);   // right turn
    EXPECT_EQ(turns_right(QVVector(1, 0, 0), QVVector(2, 0, 0), up), 0);   // straight on
    EXPECT_EQ(turns_right(QVVector(1, 0, 0), QVVector(-1, 0, 0), up), 0);  // back
}

TEST_F(RecognitionFace, TransparentFilletsJoinFloorAndWalls) {
    const Part part = topotest::MakeFilletedSlot();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    const std::vector<AQV_FACE*> f = InPartOrder(body, part);
    AQV_FACE *floor = f[3], *wall3 = f[4], *wall7 = f[5], *fillet3 = f[6], *fillet7 = f[7];
    CflFeature concave(1, 1, nullptr, new CflConstEdgeFillet(-1.0, 0.0));
    for (auto [fillet, wall] : {std::pair{fillet3, wall3}, std::pair{fillet7, wall7}}) {
        AQV_Lin_List side1, side2, none;
        side1.push(floor);
        side2.push(wall);
        // Tells the fillet which faces it joins, the floor on one side and the wall on the other.
        // The queries through blends below depend on this; init_dts() was run without it.
        fillet->set_blend_data(&concave, side1, side2, none);
    }
    // The blend data is set, but the control state is still 0 from SetUp, so the fillet is not yet
    // looked through.
    EXPECT_FALSE(faces_adjacent_through_blends(floor, wall3));
    aqv_set_control_state(AQV_CTRL_FilletedFeature, 1);
    EXPECT_TRUE(faces_adjacent_through_blends(floor, wall3));
    EXPECT_TRUE(faces_adjacent_through_blends(floor, wall7));
    // Even with the control on, the plain query stays with real edges; only the variants through
    // blends reach the wall.
    EXPECT_FALSE(faces_adjacent(floor, wall3));
    EXPECT_EQ(convexity_between_through_blends(floor, wall3), 0);
    AQV_COEDGE* c = nullptr;
    AQV_LOOP* loop = nullptr;
    find_coedge_to_through_blends(floor, wall7, c, loop);
    ASSERT_NE(c, nullptr);
    // The co-edge found is the floor's own one on the fillet: its direct neighbour is the fillet,
    // and the wall appears only when looking through it.
    EXPECT_EQ(c->raw_adjacent_face(), fillet7);
    EXPECT_EQ(c->adjacent_face_through_blends(), wall7);
    EXPECT_EQ(c->convexity_through_blends(), 0);
    // Across the fillet the partner is the wall's co-edge on it.
    AQV_COEDGE* beyond = c->partner_beyond_blend();
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(beyond->own_face(), wall7);
    EXPECT_EQ(beyond->raw_adjacent_face(), fillet7);
    // The fillets' sense stands for the floor's edges to the walls: concave, then convex at the ends.
    EXPECT_EQ(floor->compute_dts4(), 4);
    // A concave-turn co-edge bounds the blend where it meets a face that is not one of its sides.
    AQV_COEDGE* capToFillet = nullptr;
    find_coedge_to(f[10], fillet7, capToFillet, loop);
    ASSERT_NE(capToFillet, nullptr);
    EXPECT_EQ(capToFillet->is_blend_boundary(), 0);
    // Set by hand to isolate its effect: the same co-edge gives 0 before and 1 after, because the
    // end face is not one of the fillet's sides. The floor is one, so its co-edge below stays at 0
    // despite the mark.
    capToFillet->m_concaveTurn = 1;
    EXPECT_EQ(capToFillet->is_blend_boundary(), 1);
    c->m_concaveTurn = 1;
    EXPECT_EQ(c->is_blend_boundary(), 0);
    AQV_Lin_List other;
    fillet3->other_side_faces(wall3, other);
    ASSERT_EQ(other.num_entry(), 1);
    EXPECT_EQ(other[0], floor);
    // The floor now sees the walls as its neighbours: its numbers count them.
    floor->compute_dts1();
    floor->compute_dts5();
    // Still 4, but now made up of two end faces and two walls, the walls standing in for the
    // fillets.
    EXPECT_EQ(floor->m_dts1, 4);
    AQV_Lin_List partners;
    floor->collect_partner_faces(&partners, 0, 0, nullptr);
    EXPECT_TRUE(partners.find(wall3));
    EXPECT_TRUE(partners.find(wall7));
    // The state is global and would reach tests outside this fixture. A failed ASSERT above skips
    // this line; SetUp then clears the state for the next test of this fixture.
    aqv_set_control_state(AQV_CTRL_FilletedFeature, 0);
}

}  // namespace

TEST_F(RecognitionFace, TouchingCoEdgesAndFacesMeetingAtAVertex) {
    const Part part = topotest::MakeBlindPocket();
    aqv_globals globals;
    AQV_BODY body(part.body);
    ASSERT_EQ(body.init_dts(), 1);
    const std::vector<AQV_FACE*> f = InPartOrder(body, part);
    AQV_FACE *top = f[0], *floor = f[1], *wall = f[2], *oppositeWall = f[4], *bottom = f[6];
    // The floor's co-edge along the wall ends at a corner of the wall.
    const QVCoEdge along = GetCoEdgeBetweenFaces(QVFace(floor->m_tag), QVFace(wall->m_tag), nullptr);
    ASSERT_FALSE(along.IsNull());
    // The result is the tag of a co-edge on the given face, or 0 when none touches the end of the
    // given co-edge.
    const int d = find_touching_coedge(wall->m_tag, along.GetTag());
    ASSERT_NE(d, 0);
    const QVPosition corner = GetCoEdgeEndPos(along);
    // The co-edge found may start or end at the corner, so either end is accepted.
    EXPECT_TRUE(GetCoEdgeStartPos(QVCoEdge(d)) == corner || GetCoEdgeEndPos(QVCoEdge(d)) == corner);
    EXPECT_EQ(find_touching_coedge(bottom->m_tag, along.GetTag()), 0);
    EXPECT_EQ(find_touching_coedge(0, along.GetTag()), 0);
    // Faces without a common vertex do not touch.
    EXPECT_EQ(faces_touch_at_vertex(floor, top), 0);
    // Both walls border the floor, but they stand on opposite sides of it and have no corner in
    // common.
    EXPECT_EQ(faces_touch_at_vertex(wall, oppositeWall), 0);
    EXPECT_EQ(faces_touch_at_vertex(floor, bottom), 0);
    EXPECT_EQ(faces_touch_at_vertex(nullptr, top), 0);
}
