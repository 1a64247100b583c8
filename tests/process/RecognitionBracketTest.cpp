/*
 * Drives nested begin and end calls of body recognition on a block and checks what they do to
 * kernel partitions, attribute definitions and the attribute name prefix. Depth, working
 * partition, prefix and definitions are shared state outside the fixture, so a level left open
 * would carry into the next test; the fixture checks for depth zero first and closes open levels
 * afterwards. Tests that compare session state record it before the first begin and compare after
 * the last end, since the body sits in another partition in between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/ChamfilAttrib.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "ProcessFixtures.h"
#include "pk/api/pk.h"
#include "process/RecognitionLibrary.h"

namespace {

int PartitionOf(int entity) {
    PK_PARTITION_t partition = 0;
    PK_ENTITY_ask_partition(entity, &partition);
    return partition;
}

int CurrentPartition() {
    PK_PARTITION_t partition = 0;
    PK_SESSION_ask_curr_partition(&partition);
    return partition;
}

// The tests ask this about the tag of a working partition after the last end: an answer of 0 is
// how they see that the partition was deleted.
int IsPartition(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_PARTITION_is(tag, &is);
    return is ? 1 : 0;
}

// A null array asks for the count alone, so there is no kernel memory to free.
int PartCount() {
    int n = 0;
    PK_SESSION_ask_parts(&n, nullptr);
    return n;
}

// What a run must give back: the current partition, the body's partition and the session's parts.
struct SessionState {
    int current, home, parts;
    // Must be built before the outermost begin; later, it would record the working partition as
    // both current and home.
    explicit SessionState(int body) : current(CurrentPartition()), home(PartitionOf(body)), parts(PartCount()) {}
    // Needs a live body, and every copy made since the snapshot must be deleted first or the part
    // count differs.
    void ExpectRestored(int body) const {
        EXPECT_EQ(CurrentPartition(), current);
        EXPECT_EQ(PartitionOf(body), home);
        EXPECT_EQ(PartCount(), parts);
    }
};

class RecognitionBracket : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        ClearAttribNamePrefix();
        ASSERT_EQ(aqv_body_recognition_depth(), 0);
    }
    // A failed ASSERT leaves a test early with levels still open, so they are closed here, while
    // the body they are ended with still exists.
    void TearDown() override {
        while (aqv_body_recognition_depth() > 0) aqv_end_body_recognition(body);
        PK_ENTITY_delete(1, &body);
    }
    int body = 0;
};

TEST_F(RecognitionBracket, TheOutermostOfNestedStartsMovesTheBodyIntoAWorkingPartitionAndBack) {
    // The manager's, the command's and the process's starts, as they nest in a run.
    for (int run = 0; run < 2; ++run) {
        // The second pass starts from whatever the first left behind, so leftovers of one run show
        // up as failures in the next; the trace tells which pass failed.
        SCOPED_TRACE(run);
        const SessionState before(body);
        ASSERT_EQ(aqv_begin_body_recognition(body, nullptr), 1);
        const int working = aqv_working_partition();
        ASSERT_TRUE(IsPartition(working));
        EXPECT_NE(working, before.current);
        EXPECT_EQ(CurrentPartition(), working);
        EXPECT_EQ(PartitionOf(body), working);
        ASSERT_EQ(aqv_begin_body_recognition(body, nullptr), 1);
        ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL-AQV"), 1);
        EXPECT_EQ(aqv_working_partition(), working);  // inner starts move nothing
        EXPECT_EQ(aqv_body_recognition_depth(), 3);

        // A trial the run throws away, and a sheet a feature keeps past the run.
        const int trial = QVBody(body).Copy().GetTag();
        const int kept = QVBody(body).Copy().GetTag();
        EXPECT_EQ(PartitionOf(trial), working);
        PK_ENTITY_delete(1, &trial);
        // With this mark the partition holds a rollback point when the last end has to delete it.
        PK_PMARK_t mark = 0;
        PK_PARTITION_make_pmark(working, &mark);

        // Depth falls from 3 to 2 to 1 here and the working partition stays current; only the
        // third end, reaching 0, takes it down.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(aqv_end_body_recognition(body), 1);
            EXPECT_EQ(CurrentPartition(), working);
        }
        EXPECT_EQ(aqv_end_body_recognition(body), 1);
        EXPECT_FALSE(IsPartition(working));
        EXPECT_EQ(aqv_working_partition(), 0);
        // The kept body survives in the partition the run started from.
        EXPECT_EQ(PartitionOf(kept), before.current);
        // Has to go before the comparison, or the part count would be one above the snapshot.
        PK_ENTITY_delete(1, &kept);
        before.ExpectRestored(body);
    }
}

TEST_F(RecognitionBracket, AnEndWithoutTheBodyStillLeavesTheWorkingPartition) {
    const SessionState before(body);
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL-AQV"), 1);
    const int working = aqv_working_partition();
    ASSERT_TRUE(IsPartition(working));
    // The null body shows that the end finds the moved body and the working partition without help
    // from its argument.
    EXPECT_EQ(aqv_end_body_recognition(QVBody()), 1);
    EXPECT_FALSE(IsPartition(working));
    before.ExpectRestored(body);
    EXPECT_EQ(aqv_end_body_recognition(body), 0);  // nothing open
}

TEST_F(RecognitionBracket, ARunWhoseBodyGoesOrNeverMovesStillEndsWhereItBegan) {
    {
        // The body deleted during the run: the partition goes all the same.
        const int doomed = QVBody(body).Copy().GetTag();
        const SessionState before(body);
        ASSERT_EQ(aqv_begin_body_recognition(doomed, "TRXL-AQV"), 1);
        const int working = aqv_working_partition();
        ASSERT_TRUE(IsPartition(working));
        PK_ENTITY_delete(1, &doomed);
        EXPECT_EQ(aqv_end_body_recognition(doomed), 1);
        EXPECT_FALSE(IsPartition(working));
        EXPECT_EQ(CurrentPartition(), before.current);
        // The snapshot was taken after the copy, so it counts the doomed body: with only the block
        // and its copy in the session, 2 becomes 1.
        EXPECT_EQ(PartCount(), before.parts - 1);
    }
    {
        // A tag that is no body: nothing moves, the level still counts.
        const SessionState before(body);
        // A return of 1 means that a level was opened, not that a body was moved.
        ASSERT_EQ(aqv_begin_body_recognition(987654, nullptr), 1);
        EXPECT_EQ(aqv_working_partition(), 0);
        EXPECT_EQ(aqv_body_recognition_depth(), 1);
        EXPECT_EQ(aqv_end_body_recognition(987654), 1);
        before.ExpectRestored(body);
    }
}

TEST_F(RecognitionBracket, ANamedStartOnTheNullBodyCountsALevelAndSetsNothingUp) {
    const SessionState before(body);
    ASSERT_EQ(aqv_begin_body_recognition(QVBody(), "TRXL-AQV"), 1);
    EXPECT_EQ(aqv_body_recognition_depth(), 1);
    // The prefix is set even without a body, unlike the partition and the definitions checked
    // next.
    EXPECT_STREQ(GetAttribNamePrefix(), "TRXL-AQV");
    EXPECT_EQ(aqv_working_partition(), 0);
    EXPECT_EQ(GetPartLinkAttribDef(), nullptr);
    EXPECT_EQ(GetChamfilAttribDef(), nullptr);
    EXPECT_EQ(aqv_end_body_recognition(QVBody()), 1);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    EXPECT_EQ(GetAttribNamePrefix(), nullptr);
    before.ExpectRestored(body);
}

TEST_F(RecognitionBracket, DefinitionsAndAttributesLiveAsLongAsTheStartThatSetThemUp) {
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL-AQV"), 1);
    MOD_ATTRIB_DEF* link = GetPartLinkAttribDef();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(GetChamfilAttribDef(), nullptr);
    ASSERT_NE(GetDeleteFaceMarkDef(), nullptr);
    EXPECT_EQ(GetChamfilAttribRefCount(), 1);
    // The tags are saved now because the getters return null after the outer end, while the
    // attribute query at the bottom still needs them.
    const int definitions[] = {link->GetTag(), GetChamfilAttribDef()->GetTag()};
    const std::vector<int> faces = processtest::Faces(body);
    LinkFace(QVFace(faces[0]), QVFace(faces[1]));
    AttachFaceChamfil(QVFace(faces[2]), new AqvChamfil);

    // Inner starts, named and nameless, leave the outer run's definitions and attributes alone.
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL"), 1);
    // Compares pointers, so an equal definition built anew by the inner start would fail.
    EXPECT_EQ(GetPartLinkAttribDef(), link);
    // Named starts are counted: 1 after the outer, 2 after this one, and 1 again once both inner
    // levels have ended.
    EXPECT_EQ(GetChamfilAttribRefCount(), 2);
    ASSERT_EQ(aqv_begin_body_recognition(body, nullptr), 1);
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
    EXPECT_STREQ(GetAttribNamePrefix(), "TRXL-AQV");
    EXPECT_EQ(GetPartLinkAttribDef(), link);
    EXPECT_EQ(GetChamfilAttribRefCount(), 1);
    EXPECT_EQ(GetPartLinkOfFace(QVFace(faces[0])).GetTag(), faces[1]);
    EXPECT_NE(GetFaceChamfil(QVFace(faces[2])), nullptr);

    // The outer end takes them all away.
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
    EXPECT_EQ(GetPartLinkAttribDef(), nullptr);
    EXPECT_EQ(GetChamfilAttribDef(), nullptr);
    EXPECT_EQ(GetDeleteFaceMarkDef(), nullptr);
    EXPECT_EQ(GetAttribNamePrefix(), nullptr);
    for (int face : faces)
        for (int definition : definitions) {
            int n = 0;
            PK_ATTRIB_t* attribs = nullptr;
            // Success here means the kernel still accepts the definition tags after the getters
            // have gone null, so a count of zero shows detached attributes rather than a failed
            // query.
            ASSERT_EQ(PK_ENTITY_ask_attribs(face, definition, &n, &attribs), PK_ERROR_no_errors);
            PK_MEMORY_free(attribs);
            EXPECT_EQ(n, 0) << face;
        }
}

TEST_F(RecognitionBracket, TheAttributeRemovalsWithoutAnEndDetachFromTheBody) {
    ASSERT_EQ(aqv_begin_body_recognition(body, "TRXL-AQV"), 1);
    const std::vector<int> faces = processtest::Faces(body);
    LinkFace(QVFace(faces[0]), QVFace(faces[1]));
    AttachFaceChamfil(QVFace(faces[2]), new AqvChamfil);
    EXPECT_EQ(aqv_remove_body_partlink_attribs(QVBody()), 1);  // objects only
    EXPECT_EQ(aqv_remove_body_chamfil_attribs(body), 1);
    EXPECT_EQ(GetFaceChamfil(QVFace(faces[2])), nullptr);
    // Links the pair again so that the combined removal below has a link to take off.
    LinkFace(QVFace(faces[0]), QVFace(faces[1]));
    EXPECT_EQ(aqv_remove_body_recognition_attribs(body), 1);
    EXPECT_TRUE(GetPartLinkOfFace(QVFace(faces[0])).IsNull());
    EXPECT_EQ(aqv_remove_body_inform_attribs(body), 1);
    EXPECT_EQ(aqv_pre_mapping_hook(nullptr), 1);
    // The end must also succeed when the attributes have already been removed.
    EXPECT_EQ(aqv_end_body_recognition(body), 1);
}

}  // namespace
