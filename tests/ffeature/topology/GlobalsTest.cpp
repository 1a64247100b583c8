/*
 * Checks two pieces of state that outlive a single call: the current recognition run, reached
 * through aqv_glob_ptr, and the current clue. Constructing an aqv_globals makes it the current
 * run, and its destructor brings back the run and the attribute name prefix from before, so the
 * tests use inner scopes to end a run and then look at the globals. Since the prefix is shared by
 * the whole process, the fixture clears it on both sides of a test; the clue test resets its own
 * pointer.
 */
#include <gtest/gtest.h>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "ffeature/topology/AqvGlobals.h"

namespace {

class PrefixGuard : public ::testing::Test {
protected:
    void SetUp() override { ClearAttribNamePrefix(); }
    void TearDown() override { ClearAttribNamePrefix(); }
};

using RecognitionGlobals = PrefixGuard;

TEST_F(RecognitionGlobals, NumbersFeaturesAndReleasesItsLists) {
    {
        aqv_globals g;
        EXPECT_EQ(aqv_glob_ptr, &g);
        EXPECT_EQ(g.aqv_get_fea_id(), 1);
        EXPECT_EQ(g.aqv_get_fea_id(), 2);
        ASSERT_NE(g.stack(), nullptr);
        ASSERT_NE(g.queue(), nullptr);
        EXPECT_EQ(g.stack()->num_entry(), 0);
    }
    EXPECT_EQ(aqv_glob_ptr, nullptr);
}

TEST_F(RecognitionGlobals, NestedRunGivesBackTheOuterRunAndItsName) {
    SetAttribNamePrefix("Corvane");
    {
        aqv_globals outer;
        outer.m_phase = 2;
        {
            // A nested run starts under a name of its own, set over the outer run's.
            SetAttribNamePrefix("Inner");
            aqv_globals inner;
            EXPECT_EQ(aqv_glob_ptr, &inner);
            EXPECT_STREQ(GetAttribNamePrefix(), "Inner");
            // Changed once more while the inner run is alive: its end must bring back Corvane,
            // neither Inner nor Deeper.
            SetAttribNamePrefix("Deeper");
        }
        EXPECT_EQ(aqv_glob_ptr, &outer);
        EXPECT_STREQ(GetAttribNamePrefix(), "Corvane");
        EXPECT_EQ(outer.m_phase, 2);
    }
    EXPECT_EQ(aqv_glob_ptr, nullptr);
    EXPECT_STREQ(GetAttribNamePrefix(), "Corvane");
    EXPECT_EQ(GetAttribNamePrefixDepth(), 1);
}

TEST_F(RecognitionGlobals, RunWithoutNameLeavesNoneBehind) {
    {
        aqv_globals g;
        SetAttribNamePrefix("DuringRun");
    }
    EXPECT_EQ(GetAttribNamePrefix(), nullptr);
    {
        aqv_globals outer;
        // Pushed before the inner run is constructed, yet the inner run's end takes it away again.
        PushAttribNamePrefix("Nested");
        {
            aqv_globals inner;
        }
        // Back in a run that had no name.
        EXPECT_EQ(GetAttribNamePrefix(), nullptr);
    }
    EXPECT_EQ(GetAttribNamePrefixDepth(), 0);
}

TEST_F(RecognitionGlobals, AssignmentCopiesListItemsSoEachInstanceFreesItsOwn) {
    aqv_globals a;
    int x = 0, y = 0;
    a.stack()->push(&x);
    a.queue()->push(&y);
    a.m_phase = 1;
    a.aqv_get_fea_id();
    {
        aqv_globals b;
        b = a;
        EXPECT_EQ(b.m_phase, 1);
        EXPECT_EQ(b.m_feaId, 1);
        // The lists differ but hold the same pointers. These point to locals, so a list may free
        // its own storage and not its items.
        EXPECT_NE(b.stack(), a.stack());
        EXPECT_EQ(b.stack()->num_entry(), 1);
        EXPECT_EQ(b.queue()->num_entry(), 1);
    }
    EXPECT_EQ(a.stack()->num_entry(), 1);
}

class AcceptTag : public feature_clue {
public:
    explicit AcceptTag(int tag, feature_clue* earlier = nullptr) : feature_clue(earlier), m_accept(tag) {}
    int clue_kind() const override { return 0; }
    int accepts(AQV_FACE* face, int* out) override {
        EXPECT_EQ(out, nullptr);
        // The face is a small number cast to a pointer; it is compared with the tag and must not
        // be dereferenced.
        return reinterpret_cast<intptr_t>(face) == m_accept ? 1 : 0;
    }
    int extract(AQV_FACE*, AQV_BODY*, AQV_AFF**) override { return 0; }
    int m_accept;
};

TEST(CurrentClue, AcceptsThroughItselfOrAnEarlierClue) {
    AcceptTag first(1);
    AcceptTag second(2, &first);
    EXPECT_EQ(first.next_clue, &second);
    EXPECT_EQ(second.fallback_clue, &first);
    aqv_current_clue = nullptr;
    EXPECT_EQ(aqv_current_clue_accepts(reinterpret_cast<AQV_FACE*>(1)), 0);
    aqv_current_clue = &second;
    // Tag 1 fails on second, which accepts 2, and is then taken by first through fallback_clue.
    EXPECT_EQ(aqv_current_clue_accepts(reinterpret_cast<AQV_FACE*>(1)), 1);
    EXPECT_EQ(aqv_current_clue_accepts(reinterpret_cast<AQV_FACE*>(2)), 1);
    EXPECT_EQ(aqv_current_clue_accepts(reinterpret_cast<AQV_FACE*>(3)), 0);
    aqv_current_clue = &first;
    // The search runs towards earlier clues, so starting at first it does not reach second.
    EXPECT_EQ(aqv_current_clue_accepts(reinterpret_cast<AQV_FACE*>(2)), 0);
    aqv_current_clue = nullptr;
}

}  // namespace
