// The descriptor collection: lookups by id and relation, the feature tree built from the forward
// relations, and the operations that shrink list and tree together.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "DescriptorFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "parameterizers/descriptors/AQS.h"
#include "parameterizers/descriptors/AQSCollection.h"

namespace {

// A descriptor over a face set without faces.
AQS* BareDescriptor(int id, int material = 0) {
    AQVFeatureFaceSet* set = new AQVFeatureFaceSet;
    set->SetId(id);
    set->SetMaterialFlag(material);
    return new AQS(set, nullptr, nullptr);
}

void RelateFaceSets(AQS* from, AQS* to, int code) {
    from->GetFaceSet()->AddRelation(to->GetFaceSet(), code);
}

AQVFeatureTreeNode* TreeNodeOf(AQSCollection& c, AQS* d) {
    return FindFeatureTreeNode(c.GetTree(), d);
}

AQS* TreeParentOf(AQSCollection& c, AQS* d) {
    AQVFeatureTreeNode* n = TreeNodeOf(c, d);
    return n && n->parent ? n->parent->descriptor : nullptr;
}

std::vector<AQS*> TreeChildrenOf(AQVFeatureTreeNode* n) {
    std::vector<AQS*> out;
    for (AQVFeatureTreeNode* c = n ? n->child : nullptr; c; c = c->sibling)
        out.push_back(c->descriptor);
    return out;
}

double BodyVolume(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

} // namespace

// Placement by forward relations: none puts a descriptor under the root, a relation to a face set
// without descriptor keeps it out, two put it under the second related one (placed first), and
// relations in a circle end.
TEST(DescriptorCollection, TreeFromForwardRelations) {
    AQSCollection c;
    AQS* free = BareDescriptor(1);
    AQS* orphan = BareDescriptor(2);
    AQS* first = BareDescriptor(3);
    AQS* second = BareDescriptor(4);
    AQS* both = BareDescriptor(5);
    AQS* p = BareDescriptor(6);
    AQS* q = BareDescriptor(7);
    AQVFeatureFaceSet stranger;
    orphan->GetFaceSet()->AddRelation(&stranger, 1);
    RelateFaceSets(both, first, 0);
    RelateFaceSets(both, second, 2);
    RelateFaceSets(first, both, 5); // backward: no say in placement
    RelateFaceSets(p, q, 1);
    RelateFaceSets(q, p, 1);
    for (AQS* d : {both, free, orphan, first, second, p, q})
        c.Add(d);
    c.BuildTree();
    ASSERT_NE(c.GetTree(), nullptr);
    AQS* root = c.GetTree()->descriptor;
    EXPECT_EQ(root->GetFaceSet()->GetMaterialFlag(), 1);
    EXPECT_EQ(TreeParentOf(c, free), root);
    EXPECT_EQ(TreeNodeOf(c, orphan), nullptr);
    EXPECT_EQ(TreeParentOf(c, both), second);
    EXPECT_EQ(TreeParentOf(c, first), root);
    EXPECT_EQ(TreeParentOf(c, second), root);
    // Each of two descriptors related to one another waits for the other: the placing ends with
    // both out of the tree.
    EXPECT_EQ(TreeNodeOf(c, p), nullptr);
    EXPECT_EQ(TreeNodeOf(c, q), nullptr);
    const std::vector<AQS*> top = TreeChildrenOf(c.GetTree());
    EXPECT_EQ(std::count(top.begin(), top.end(), free), 1);

    EXPECT_EQ(c.FindById(5), both);
    EXPECT_EQ(c.FindById(99), nullptr);
    AqvLinkList<AQS> related;
    EXPECT_EQ(c.GetRelatedDescriptors(0, related), 2);
    ASSERT_EQ(related.num_entry(), 2);
    EXPECT_EQ(related[0], first);
    EXPECT_EQ(c.CountForwardRelations(both), 2);
    EXPECT_EQ(c.CountForwardRelations(nullptr), 0);
    AqvLinkList<AQS> none;
    EXPECT_EQ(c.GetRelatedDescriptors(2, none), 1);
    EXPECT_EQ(none.List().num_entry(), 1);
    EXPECT_EQ(none.List()[0], nullptr);
}

// The related descriptor searched by id: the walk stops at the first related face set with a
// smaller id; one without descriptor gives null.
TEST(DescriptorCollection, RelatedDescriptorById) {
    AQSCollection c;
    AQS* low = BareDescriptor(2);
    AQS* high = BareDescriptor(9);
    AQS* a = BareDescriptor(5);
    AQS* b = BareDescriptor(6);
    AQVFeatureFaceSet stranger;
    RelateFaceSets(a, high, 0);
    RelateFaceSets(a, low, 1);
    b->GetFaceSet()->AddRelation(&stranger, 0);
    RelateFaceSets(b, low, 0);
    for (AQS* d : {low, high, a, b})
        c.Add(d);
    EXPECT_EQ(c.FindRelatedDescriptor(2), low);
    EXPECT_EQ(c.FindRelatedDescriptor(3), nullptr);
    EXPECT_EQ(c.FindRelatedDescriptor(0), nullptr);
}

// Backward-related protrusions: a depression takes only those with at most one forward relation
// unless the relation's code is 5 or 7.
TEST(DescriptorCollection, BackwardRelatedProtrusions) {
    AQSCollection c;
    AQS* pocket = BareDescriptor(1, 0);
    AQS* single = BareDescriptor(2, 1);
    AQS* twice = BareDescriptor(3, 1);
    AQS* twiceSeven = BareDescriptor(4, 1);
    AQS* hole = BareDescriptor(5, 0);
    AQS* other = BareDescriptor(6, 0);
    RelateFaceSets(twice, pocket, 0);
    RelateFaceSets(twice, other, 0);
    RelateFaceSets(twiceSeven, pocket, 0);
    RelateFaceSets(twiceSeven, other, 0);
    RelateFaceSets(pocket, single, 4);
    RelateFaceSets(pocket, twice, 4);
    RelateFaceSets(pocket, twiceSeven, 7);
    RelateFaceSets(pocket, hole, 4);
    for (AQS* d : {pocket, single, twice, twiceSeven, hole, other})
        c.Add(d);
    AqvLinkList<AQS> out;
    c.CollectBackwardRelated(pocket, out);
    ASSERT_EQ(out.num_entry(), 2);
    EXPECT_EQ(out[0], single);
    EXPECT_EQ(out[1], twiceSeven);
    c.CollectBackwardRelated(nullptr, out);
    EXPECT_EQ(out.num_entry(), 2);
}

// A boss standing in a pocket: dissolving protrusions takes the boss's volume out of the
// pocket's, removes the boss and hangs its children under the pocket.
TEST(DescriptorCollection, DissolveProtrusionsIntoTheirPockets) {
    descrtest::CutFeature pocketCut = descrtest::MakeBlindRectangularPocket(false, false);
    const double pocketVolume = BodyVolume(pocketCut.volume);
    AQSCollection c(pocketCut.part);
    AQS* pocket = BareDescriptor(1, 0);
    pocket->GetFaceSet()->SetVolumeBody(pocketCut.volume);
    AQS* boss = BareDescriptor(2, 1);
    // The boss: a 2 x 2 x 2 block inside the pocket's volume.
    boss->GetFaceSet()->SetVolumeBody(descrtest::MakeBlock(6, 1, 6, 8, 3, 8));
    AQS* hole = BareDescriptor(3, 0);
    RelateFaceSets(boss, pocket, 0);
    RelateFaceSets(hole, boss, 0);
    for (AQS* d : {pocket, boss, hole})
        c.Add(d);
    c.BuildTree();
    ASSERT_EQ(TreeParentOf(c, hole), boss);
    EXPECT_EQ(c.DissolveProtrusions(), 1);
    EXPECT_NEAR(BodyVolume(pocket->GetFaceSet()->GetVolumeBody()), pocketVolume - 8.0, 1e-6);
    EXPECT_EQ(c.FindById(2), nullptr);
    EXPECT_EQ(c.GetDescriptors().num_entry(), 2);
    EXPECT_EQ(TreeParentOf(c, hole), pocket);
    EXPECT_NE(c.GetTree(), nullptr);
}

// Restoring a pocket fills it back into the body; removing a subtree drops its descriptors; the
// composed body unites the protrusions into a copy of the body.
TEST(DescriptorCollection, RestoreRemoveAndCompose) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(false, false);
    const double partVolume = BodyVolume(f.part);
    AQSCollection c(f.part);
    AQS* pocket = new AQS(descrtest::MakeFaceSet(f, 1), nullptr, nullptr);
    AQS* child = BareDescriptor(2);
    AQS* grandchild = BareDescriptor(3);
    AQS* filler = BareDescriptor(4, 1);
    filler->GetFaceSet()->SetVolumeBody(QVBody(f.volume).Copy().GetTag());
    RelateFaceSets(grandchild, child, 0);
    for (AQS* d : {child, grandchild, filler})
        c.Add(d);
    c.Add(pocket);
    c.BuildTree();

    int composed = -1;
    c.ComposeBody(composed);
    ASSERT_NE(composed, 0);
    EXPECT_NEAR(BodyVolume(composed), 4000.0, 1e-6);
    QVBody(composed).DeleteBody();

    EXPECT_EQ(c.RestoreAndRemove(nullptr, f.part), 0);
    EXPECT_EQ(c.RestoreAndRemove(pocket, f.part), 1);
    EXPECT_NEAR(BodyVolume(f.part), partVolume + 400.0, 1e-6);
    EXPECT_EQ(c.FindById(1), nullptr);

    EXPECT_EQ(c.RemoveSubtree(child), 1);
    EXPECT_EQ(c.FindById(2), nullptr);
    EXPECT_EQ(c.FindById(3), nullptr);
    EXPECT_EQ(c.FindById(4), filler);
    EXPECT_EQ(c.RemoveSubtree(nullptr), 0);

    AQSCollection empty;
    int out = -1;
    EXPECT_EQ(empty.ComposeBody(out), 0);
}

// Shapes with one cylindrical wall are listed once; a lone planar end face by its own kind.
TEST(DescriptorCollection, ShapesBySurfaceKind) {
    descrtest::CutFeature f = descrtest::MakeBlindRectangularPocket(true, false);
    AQSCollection c;
    AQVFeatureFaceSet* round = new AQVFeatureFaceSet;
    round->FirstChain().Append(f.cornerBlendParts[0], 0, 0);
    round->FirstChain().Append(f.floorParts[0], 0, 1);
    AQVFeatureFaceSet* flat = new AQVFeatureFaceSet;
    flat->FirstChain().Append(f.floorParts[0], 0, 1);
    AQS* a = new AQS(round, nullptr, nullptr);
    AQS* b = new AQS(flat, nullptr, nullptr);
    c.Add(a);
    c.Add(b);
    AqvLinkList<AQS> cylinders, planes, classified;
    c.CollectCylindricalShapes(cylinders);
    ASSERT_EQ(cylinders.num_entry(), 1);
    EXPECT_EQ(cylinders[0], a);
    c.CollectShapesOfSurfaceKind(planes, 0);
    ASSERT_EQ(planes.num_entry(), 1);
    EXPECT_EQ(planes[0], b);
    c.CollectClassifiedShapes(classified);
    EXPECT_EQ(classified.num_entry(), 0);
    QVBody(f.volume).DeleteBody();
}
