// The records of the generic milling recognizer: a feature's copy and assignment, the side
// accessors that swap for islands, the chain's ownership of its features and the growable array of
// radial directions.
#include <gtest/gtest.h>

#include "containers/QVArray.h"
#include "genmill/GenerMillRecognizer.h"
#include "geometry/QVVector.h"

namespace {

// Each list gets a different tag from 1 to 8 and each scalar an unusual value, so a copy that
// mixes up or misses a member shows in the comparison. The child list stays empty; a test that
// needs children adds them.
GenerMillFeature GMRecordSample() {
    GenerMillFeature f;
    f.CSFs.Add(1);
    f.CSFs.Add(2);
    f.SSFs.Add(3);
    f.TopFaces.Add(4);
    f.BottomFaces.Add(5);
    f.SFFs.Add(6);
    f.m_kind = 3;
    f.TopEdges.Add(7);
    f.BottomEdges.Add(8);
    f.m_depth = 2.5;
    f.m_axis = QVUnitVector(0, 0, 1);
    f.m_side = 2;
    f.IsIsland = 1;
    f.m_valid = 1;
    return f;
}

// An ASSERT that fails here leaves this helper only, and the calling test goes on. The depth is
// compared exactly because a copy does no arithmetic on it.
void GMRecordExpectSame(GenerMillFeature& a, GenerMillFeature& b) {
    for (auto lists : {std::make_pair(&a.CSFs, &b.CSFs), std::make_pair(&a.SSFs, &b.SSFs),
                       std::make_pair(&a.TopFaces, &b.TopFaces), std::make_pair(&a.BottomFaces, &b.BottomFaces),
                       std::make_pair(&a.SFFs, &b.SFFs), std::make_pair(&a.TopEdges, &b.TopEdges),
                       std::make_pair(&a.BottomEdges, &b.BottomEdges)}) {
        // Must come before the loop, which indexes both lists by the count of the first.
        ASSERT_EQ(lists.first->GetCount(), lists.second->GetCount());
        for (int i = 0; i < lists.first->GetCount(); ++i) EXPECT_EQ((*lists.first)[i], (*lists.second)[i]);
    }
    EXPECT_EQ(a.m_kind, b.m_kind);
    EXPECT_EQ(a.m_depth, b.m_depth);
    EXPECT_TRUE(a.m_axis == b.m_axis);
    EXPECT_EQ(a.m_side, b.m_side);
    EXPECT_EQ(a.IsIsland, b.IsIsland);
    EXPECT_EQ(a.m_valid, b.m_valid);
    ASSERT_EQ(a.m_children.GetCount(), b.m_children.GetCount());
    // Children are compared by address: a copied feature refers to the same child objects.
    for (int i = 0; i < a.m_children.GetCount(); ++i) EXPECT_EQ(a.m_children[i], b.m_children[i]);
}

}  // namespace

TEST(GenerMillFeatureRecord, CopyAndAssignmentTakeEveryMemberAndSelfAssignmentKeepsThem) {
    // Lives on the stack and is still listed by two features when they are destroyed, so this test
    // relies on features not deleting their children.
    GenerMillFeature child;
    GenerMillFeature original = GMRecordSample();
    original.m_children.Add(&child);
    GenerMillFeature copy(original);
    GMRecordExpectSame(copy, original);

    // The copy is independent: changing it leaves the original alone.
    copy.CSFs.Add(9);
    copy.m_children.RemoveAll();
    EXPECT_EQ(original.CSFs.GetCount(), 2);
    EXPECT_EQ(original.m_children.GetCount(), 1);

    GenerMillFeature assigned;
    // An old entry for the assignment to replace: appending instead would leave three entries, not
    // the original's two.
    assigned.CSFs.Add(42);
    assigned = original;
    GMRecordExpectSame(assigned, original);
    // An assignment that emptied its lists before reading the source would end here with 0 CSFs
    // instead of 2.
    GenerMillFeature& self = assigned;
    assigned = self;
    GMRecordExpectSame(assigned, original);
}

TEST(GenerMillFeatureRecord, SidesSwapForIslands) {
    struct Case {
        int island;
        int firstFace, secondFace, firstEdge, secondEdge;
    };
    // Top lists hold 4 (faces) and 7 (edges), bottom lists 5 and 8.
    for (const Case c : {Case{1, 4, 5, 7, 8}, Case{0, 5, 4, 8, 7}}) {
        SCOPED_TRACE(c.island);
        GenerMillFeature f = GMRecordSample();
        // Overrides the sample's 1, so both branches run on the same lists.
        f.IsIsland = c.island;
        EXPECT_EQ(f.GetFirstSideFaces().FirstOrZero(), c.firstFace);
        EXPECT_EQ(f.GetSecondSideFaces().FirstOrZero(), c.secondFace);
        EXPECT_EQ(f.GetFirstSideEdges().FirstOrZero(), c.firstEdge);
        EXPECT_EQ(f.GetSecondSideEdges().FirstOrZero(), c.secondEdge);

        AQVList<int> replacement;
        replacement.Add(11);
        replacement.Add(12);
        // For an island these two setters write TopFaces and BottomEdges, otherwise BottomFaces
        // and TopEdges.
        f.SetFirstSideFaces(replacement);
        f.SetSecondSideEdges(replacement);
        AQVList<int>& firstFaces = c.island ? f.TopFaces : f.BottomFaces;
        AQVList<int>& secondEdges = c.island ? f.BottomEdges : f.TopEdges;
        // Each list held one tag before, so a count of 2 means replaced; appending would give 3.
        ASSERT_EQ(firstFaces.GetCount(), 2);
        EXPECT_EQ(firstFaces[0], 11);
        ASSERT_EQ(secondEdges.GetCount(), 2);
        EXPECT_EQ(secondEdges[1], 12);
        // The other side keeps its lists.
        EXPECT_EQ((c.island ? f.BottomFaces : f.TopFaces).FirstOrZero(), c.secondFace);
    }
}

TEST(GenerMillFeatureRecord, FeatureListsKeepOnePointerEachAndChainsFreeTheirFeatures) {
    GenerMillFeature* a = new GenerMillFeature;
    GenerMillFeature* b = new GenerMillFeature(*a);  // equal contents, another feature
    AQVList<GenerMillFeature*> list;
    EXPECT_EQ(GenerMillRecognizer::AddFeature(list, a), 1);
    EXPECT_EQ(GenerMillRecognizer::AddFeature(list, a), 0);
    // Duplicates are judged by pointer, not by contents, so the equal copy still goes in.
    EXPECT_EQ(GenerMillRecognizer::AddFeature(list, b), 1);
    EXPECT_EQ(list.GetCount(), 2);
    AQVList<GenerMillFeature*> other;
    other.Add(b);
    // The result 2 is not the number of pointers newly added, since b was in the target already
    // and only a is new.
    EXPECT_EQ(GenerMillRecognizer::CopyFeatures(list, other), 2);
    ASSERT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other[0], b);
    EXPECT_EQ(other[1], a);
    // Pop takes the last entry first and gives null on an empty list. The features outlive it and
    // are used again below.
    EXPECT_EQ(list.Pop(), b);
    EXPECT_EQ(list.Pop(), a);
    EXPECT_EQ(list.Pop(), nullptr);

    // A chain owns its features; a list of chains with a null entry deletes the others.
    AQVList<GMFeatureChain*> chains;
    GMFeatureChain* chain = new GMFeatureChain;
    // From here the chain is the owner of a and b, so the test must not delete them itself.
    chain->m_features.Add(a);
    chain->m_features.Add(b);
    chains.Add(chain);
    chains.Add(nullptr);
    chains.Add(new GMFeatureChain);
    chains.DeleteAll();
    EXPECT_EQ(chains.GetCount(), 0);
}

TEST(GenerMillFeatureRecord, RadialArrayFromCountZeroDoublesItsCapacity) {
    AQVArray<QVUnitVector> radials(0);
    EXPECT_EQ(radials.GetSize(), 0);
    // A requested count of zero still reserves one slot, so doubling has something to start from.
    EXPECT_EQ(radials.GetCapacity(), 1);
    const QVUnitVector in[3] = {QVUnitVector(1, 0, 0), QVUnitVector(0, 1, 0), QVUnitVector(0, 0, 1)};
    // The capacity grows only when an entry no longer fits: the second takes it from 1 to 2, the
    // third from 2 to 4.
    const int capacities[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        radials.Add(in[i]);
        EXPECT_EQ(radials.GetCapacity(), capacities[i]);
    }
    EXPECT_EQ(radials.GetSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(radials[i] == in[i]);
}
