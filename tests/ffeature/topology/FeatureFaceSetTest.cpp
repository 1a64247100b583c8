// The end nodes of a face set by its end code and kind, and the feature tree's editing operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ffeature/topology/AqvFeatureFaceSet.h"

namespace {

struct ChainSpec {
    std::vector<int> first, second; // node kinds; node i carries face 100 + i (first), 200 + i
};

// The face numbers encode chain and position, so an expected 201 means the second node of the
// second chain.
void Fill(AQVFeatureFaceSet& set, const ChainSpec& spec) {
    for (std::size_t i = 0; i < spec.first.size(); ++i)
        set.FirstChain().Append(100 + static_cast<int>(i), 0, spec.first[i]);
    for (std::size_t i = 0; i < spec.second.size(); ++i)
        set.SecondChain().Append(200 + static_cast<int>(i), 0, spec.second[i]);
}

// Maps a missing node to 0, the table's value for no end node.
int FaceOf(const AQVFeatureFaceNode* node) {
    return node ? node->GetFace().GetTag() : 0;
}

} // namespace

TEST(FeatureFaceSet, EndNodesByEndCodeAndKind) {
    struct Case {
        const char* label;
        int kind, end;
        ChainSpec chains;
        int first, second; // faces of the end nodes, 0 for none
    };
    // In the blind row the first end is 101, the first node of kind 1 in the first chain, and the
    // second end is 201, the node of kind 5 in the second chain. The double blind row takes both
    // ends from the first chain, at its kind 1 nodes 100 and 102. With three fives in a through
    // set, the first end is none and the second is 200.
    const Case cases[] = {
        {"blind", 1, 0, {{0, 1, 1}, {3, 5, 7}}, 101, 201},
        {"double blind", 1, 1, {{1, 0, 1}, {5}}, 100, 102},
        {"blind of kind 6", 6, 0, {{1}, {3, 9, 5}}, 201, 202},
        {"through with two fives", 1, 2, {{0}, {5, 5}}, 200, 201},
        {"through with four and seven", 1, 2, {{0}, {3, 4, 7}}, 201, 202},
        {"through with three fives", 1, 2, {{0}, {5, 5, 5}}, 0, 200},
        {"other end code", 1, 3, {{1}, {5}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AQVFeatureFaceSet set;
        set.SetKind(c.kind);
        set.SetEndCode(c.end);
        Fill(set, c.chains);
        EXPECT_EQ(FaceOf(set.FindFirstEndNode()), c.first);
        EXPECT_EQ(FaceOf(set.FindSecondEndNode()), c.second);
    }
    // An untouched set has kind 1 and end code 1, the same pair as the double blind row.
    AQVFeatureFaceSet defaults;
    EXPECT_EQ(defaults.GetKind(), 1);
    EXPECT_EQ(defaults.GetEndCode(), 1);
    EXPECT_EQ(defaults.GetMaterialFlag(), 1);
    EXPECT_EQ(defaults.GetId(), 0);
}

// Removing, detaching and moving parts of a tree of four levels; descriptors are used as plain
// pointers only.
TEST(FeatureTree, RemoveDetachAndMove) {
    AQS* d[6];
    for (int i = 0; i < 6; ++i)
        d[i] = reinterpret_cast<AQS*>(static_cast<std::intptr_t>(0x1000 + 16 * i));
    AQVFeatureTreeNode* root = NewFeatureTreeRoot(d[0]);
    ASSERT_EQ(AppendFeatureTreeChild(root, d[0], d[1]), 1);
    ASSERT_EQ(AppendFeatureTreeChild(root, d[1], d[2]), 1);
    ASSERT_EQ(AppendFeatureTreeChild(root, d[1], d[3]), 1);
    ASSERT_EQ(AppendFeatureTreeChild(root, d[0], d[4]), 1);
    // The second argument names the parent. d[5] is not in the tree, so nothing is appended and
    // the result is 0.
    EXPECT_EQ(AppendFeatureTreeChild(root, d[5], d[5]), 0);
    EXPECT_EQ(FindFeatureTreeNode(root, d[3])->parent->descriptor, d[1]);

    // d1's children move behind d4, the last child of the root.
    AQVFeatureTreeNode* n1 = FindFeatureTreeNode(root, d[1]);
    MoveFeatureTreeChildren(n1->child, root);
    EXPECT_EQ(n1->child, nullptr);
    std::vector<AQS*> order;
    for (AQVFeatureTreeNode* c = root->child; c; c = c->sibling)
        order.push_back(c->descriptor);
    // The moved nodes keep their own order, d[2] before d[3], and d[1] stays in place without
    // children.
    EXPECT_EQ(order, (std::vector<AQS*>{d[1], d[4], d[2], d[3]}));

    // Gives d[4] a child, so that detaching it has to take a whole subtree.
    ASSERT_EQ(AppendFeatureTreeChild(root, d[4], d[5]), 1);
    AqvLinkList<AQS> detached;
    EXPECT_EQ(DetachFeatureSubtree(root, d[4], detached), 1);
    ASSERT_EQ(detached.num_entry(), 2);
    // The detached list holds descriptors with the parent ahead of its child.
    EXPECT_EQ(detached[0], d[4]);
    EXPECT_EQ(detached[1], d[5]);
    EXPECT_EQ(FindFeatureTreeNode(root, d[5]), nullptr);
    // d[4] already left with its subtree, so there is nothing to remove and the result is 0.
    EXPECT_EQ(RemoveFeatureTreeNode(root, d[4]), 0);
    EXPECT_EQ(RemoveFeatureTreeNode(root, d[2]), 1);
    EXPECT_EQ(FindFeatureTreeNode(root, d[2]), nullptr);
    // Removing the root's descriptor while d[1] and d[3] are still below it also sets the caller's
    // root pointer to null.
    EXPECT_EQ(RemoveFeatureTreeNode(root, d[0]), 1);
    EXPECT_EQ(root, nullptr);
    // Root is null by now, so this checks that deleting an empty tree is accepted.
    DeleteFeatureTree(root);
}
