// The tidy-up of chain lists, the search for side faces through chain neighbours and the small
// accessors of the chain model.
#include <gtest/gtest.h>

#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognizer.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"

namespace {

int g_deleted = 0;

// A chain that counts its deletions.
class CountedChain : public CflChain {
public:
    ~CountedChain() override { ++g_deleted; }
};

class CountedLeaf : public CflLeafChain {
public:
    ~CountedLeaf() override { ++g_deleted; }
};

std::vector<CflChain*> Entries(const AQVList<CflChain*>& list) {
    std::vector<CflChain*> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

std::vector<CflChain*> SubChains(const CflChain* chain) {
    return Entries(chain->GetSubChains());
}

TEST(CflChainTidy, EmptyListStaysEmpty) {
    AQVList<CflChain*> chains;
    TidyCflChainList(chains);
    EXPECT_EQ(chains.GetCount(), 0);
}

// Roots keep their order and end with their leaf chains as direct sub-chains; chains with a parent
// leave the list, consecutive ones too, without being deleted by the tidy-up itself; a root
// without leaf chains is deleted.
TEST(CflChainTidy, KeepsFlattenedRootsWithLeafChains) {
    g_deleted = 0;
    auto* first = new CountedChain;
    auto* middle = new CountedChain;
    auto* leaf1 = new CountedLeaf;
    auto* leaf2 = new CountedLeaf;
    first->AddSubChain(middle);
    middle->AddSubChain(leaf1);
    middle->AddSubChain(leaf2);
    auto* second = new CountedChain;
    auto* leaf3 = new CountedLeaf;
    second->AddSubChain(leaf3);
    auto* bare = new CountedChain;
    // A chain whose root is not in the list.
    auto* outside = new CountedChain;
    auto* below = new CountedLeaf;
    outside->AddSubChain(below);

    AQVList<CflChain*> chains;
    for (CflChain* c : std::vector<CflChain*>{first, middle, leaf3, bare, second, below}) chains.Append(c);
    TidyCflChainList(chains);
    EXPECT_EQ(Entries(chains), (std::vector<CflChain*>{first, second}));
    EXPECT_EQ(SubChains(first), (std::vector<CflChain*>{leaf1, leaf2}));
    EXPECT_EQ(SubChains(second), (std::vector<CflChain*>{leaf3}));
    EXPECT_EQ(leaf1->GetParent(), first);
    // Deleted: the chain that stood between first and its leaves, and the bare root.
    EXPECT_EQ(g_deleted, 2);
    // The chain outside the list still holds its leaf.
    EXPECT_EQ(SubChains(outside), (std::vector<CflChain*>{below}));

    g_deleted = 0;
    chains.DeleteAll();
    delete outside;
    EXPECT_EQ(g_deleted, 2 + 3 + 2);
}

// A blend with the given side-1 and side-2 faces and no geometry.
CflFeature* Blend(std::vector<int> side1, std::vector<int> side2) {
    auto* data = new CflFeatureData;
    for (int f : side1) data->GetSide1Faces().Append(f);
    for (int f : side2) data->GetSide2Faces().Append(f);
    return new CflFeature(1, 1, data, nullptr);
}

std::vector<int> Tags(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

TEST(CflChainTidy, SideFacesComeFromTheNearestChainNeighbourWithBothSides) {
    AQVList<int> faces;
    EXPECT_EQ(CollectNeighbourSideFaces(nullptr, faces), 0);

    // asking -> a (one side only) -> b (both sides) and c (both sides, further away).
    CflFeature* asking = Blend({}, {});
    CflFeature* a = Blend({1}, {});
    CflFeature* b = Blend({5, 6}, {7});
    CflFeature* c = Blend({8}, {9});
    EXPECT_EQ(CollectNeighbourSideFaces(asking, faces), 0);
    asking->AddCrossNeighbour(a);
    a->AddCrossNeighbour(c);
    a->AddCrossNeighbour(b);
    c->AddCrossNeighbour(b);
    faces.Append(6);
    EXPECT_EQ(CollectNeighbourSideFaces(asking, faces), 1);
    // c is met before b in a's list, so c wins; the face already held is kept once.
    EXPECT_EQ(Tags(faces), (std::vector<int>{6, 8, 9}));

    // Neighbours in a cycle, none with both sides: each is looked at once and nothing is found.
    CflFeature* p = Blend({1}, {});
    CflFeature* q = Blend({}, {2});
    p->AddCrossNeighbour(q);
    q->AddCrossNeighbour(p);
    AQVList<int> none;
    EXPECT_EQ(CollectNeighbourSideFaces(p, none), 0);
    EXPECT_EQ(none.GetCount(), 0);
    for (CflFeature* f : {asking, a, b, c, p, q}) delete f;
}

TEST(CflChainTidy, Accessors) {
    CflLeafChain leaf;
    CflChain root;
    EXPECT_EQ(root.IsLeaf(), 0);
    EXPECT_EQ(leaf.IsLeaf(), 1);
    EXPECT_EQ(root.GetPresetAnswer(), -1);
    root.SetSuppressed(0);
    EXPECT_EQ(root.GetPresetAnswer(), 0);
    leaf.AddAssignedFace(4);
    leaf.AddAssignedFace(3);
    AQVList<int> faces = leaf.GetFaces();
    faces.Append(9);
    EXPECT_EQ(Tags(leaf.GetFaces()), (std::vector<int>{4, 3}));

    CflFeature* blend = Blend({}, {});
    CflFeature* other = Blend({}, {});
    EXPECT_EQ(blend->GetChain(), nullptr);
    leaf.AddFeature(blend);
    EXPECT_EQ(blend->GetChain(), &leaf);
    blend->AddSupportFeature(other);
    other->AddRestingFeature(blend);
    blend->AddSecondCrossNeighbour(other);
    EXPECT_EQ(blend->GetSideFeatures().GetCount(), 1);
    EXPECT_EQ(other->GetReferringFeatures()[0], blend);
    EXPECT_EQ(blend->GetCrossFeatures()[0], other);
    EXPECT_EQ(blend->GetChainNeighbours().GetCount(), 0);
    delete other;
    delete blend;

    CflEdgeFeature edge;
    edge.SetDataValue(2);
    EXPECT_EQ(edge.GetSide(), 2);

    CflFilletParams fillet;
    CflChamferParams chamfer;
    EXPECT_EQ(fillet.GetDiagnose(), 0);
    chamfer.recordRejections = 1;
    EXPECT_EQ(chamfer.GetDiagnose(), 1);
    EXPECT_EQ(GetCflTolerance(), 0.0001);
}

}  // namespace
