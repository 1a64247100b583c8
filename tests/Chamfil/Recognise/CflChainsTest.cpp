#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "CflFixtures.h"
#include "Chamfil/Recognise/CflChainBuilder.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflClusters.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MilFixtures.h"
#include "featuremodel/CflRecords.h"

namespace {

using miltest::Line;

// A blend without kernel topology: its blend face is a made-up tag, its sides have no springs.
CflFeature* ChainTestBlend(int face, int topologicalType = 1, double radius = 1.0, int side1 = 1, int side2 = 1) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(face);
    data->SetSide1Support(side1);
    data->SetSide2Support(side2);
    CflGeom* geom = topologicalType == 2 ? static_cast<CflGeom*>(new CflVertexFillet(radius))
                                         : static_cast<CflGeom*>(new CflConstEdgeFillet(radius, 1.0));
    return new CflFeature(1, topologicalType, data, geom);
}

// A root chain over one leaf chain of the blends given.
CflChain* ChainTestRoot(const std::vector<CflFeature*>& blends) {
    auto* leaf = new CflLeafChain;
    for (CflFeature* b : blends) leaf->AddFeature(b);
    auto* root = new CflChain;
    root->AddSubChain(leaf);
    return root;
}

// `resting` rests on `support` (its spring lies on the support's blend face).
void ChainTestRest(CflFeature* resting, CflFeature* support) {
    resting->AddSupportFeature(support);
    support->AddRestingFeature(resting);
}

class ChainTrees : public ::testing::Test {
protected:
    void TearDown() override {
        chains.DeleteAll();
        blends.DeleteAll();
    }
    CflFeature* Blend(int face, int topologicalType = 1, double radius = 1.0, int side1 = 1, int side2 = 1) {
        CflFeature* b = ChainTestBlend(face, topologicalType, radius, side1, side2);
        blends.Append(b);
        return b;
    }
    AQVList<CflFeature*> blends;
    AQVList<CflChain*> chains;
};

TEST_F(ChainTrees, SubChainEditsKeepOneParentAndNoLoops) {
    auto* root = new CflChain;
    chains.Append(root);
    auto* inner = new CflChain;
    auto* leaf = new CflLeafChain;
    root->AddSubChain(inner);
    inner->AddSubChain(leaf);
    inner->AddSubChain(leaf);
    EXPECT_EQ(inner->GetSubChains().GetCount(), 1);
    EXPECT_EQ(leaf->GetRoot(), root);

    // A leaf chain takes no sub-chains; a chain is never its own or its ancestor's sub-chain.
    auto* stray = new CflChain;
    leaf->AddSubChain(stray);
    EXPECT_EQ(leaf->GetSubChains().GetCount(), 0);
    EXPECT_EQ(stray->GetParent(), nullptr);
    delete stray;
    inner->AddSubChain(inner);
    inner->AddSubChain(root);
    EXPECT_EQ(inner->GetSubChains().GetCount(), 1);
    EXPECT_EQ(root->GetParent(), nullptr);

    // Moving a chain under another parent takes it out of the first: it has one owner, so
    // deleting both trees deletes it once.
    auto* other = new CflChain;
    chains.Append(other);
    other->AddSubChain(leaf);
    EXPECT_EQ(inner->GetSubChains().GetCount(), 0);
    EXPECT_EQ(leaf->GetParent(), other);

    // Removal finds a chain at any depth and clears its parent even when it was not below.
    root->RemoveSubChain(leaf);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    EXPECT_EQ(other->GetSubChains().GetCount(), 1);
    other->AddSubChain(leaf);
    inner->AddSubChain(other);
    chains.Remove(other);
    root->RemoveSubChain(leaf);
    EXPECT_EQ(other->GetSubChains().GetCount(), 0);
    EXPECT_EQ(leaf->GetParent(), nullptr);
    delete leaf;
}

TEST_F(ChainTrees, FlattenKeepsLeafChainsInDepthFirstOrder) {
    auto* root = new CflChain;
    chains.Append(root);
    auto* inner = new CflChain;
    CflLeafChain* leafs[3] = {new CflLeafChain, new CflLeafChain, new CflLeafChain};
    inner->AddSubChain(leafs[0]);
    inner->AddSubChain(leafs[1]);
    root->AddSubChain(inner);
    root->AddSubChain(leafs[2]);
    EXPECT_EQ(root->GetLeafChains().GetCount(), 3);
    root->Flatten();
    ASSERT_EQ(root->GetSubChains().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root->GetSubChains()[i], leafs[i]);
        EXPECT_EQ(leafs[i]->GetParent(), root);
    }
}

TEST_F(ChainTrees, FeaturesListVertexBlendsOnceAndEdgeBlendsPerLeafChain) {
    CflFeature* edge = Blend(1);
    CflFeature* vertex = Blend(2, 2);
    auto* a = new CflLeafChain;
    auto* b = new CflLeafChain;
    for (CflLeafChain* leaf : {a, b}) {
        leaf->AddFeature(edge);
        leaf->AddFeature(vertex);
        leaf->AddFeature(vertex);
    }
    EXPECT_EQ(a->GetFeatures().GetCount(), 2);
    EXPECT_EQ(vertex->GetLeafChain(), b);
    auto* root = new CflChain;
    chains.Append(root);
    root->AddSubChain(a);
    root->AddSubChain(b);
    const AQVList<CflFeature*> feats = root->GetFeatures();
    ASSERT_EQ(feats.GetCount(), 3);
    EXPECT_EQ(feats[0], edge);
    EXPECT_EQ(feats[1], vertex);
    EXPECT_EQ(feats[2], edge);
    EXPECT_EQ(root->GetBlendFaces().GetCount(), 2);
    EXPECT_EQ(root->GetBlendType(), 1);
}

TEST_F(ChainTrees, SuppressedStateIsCachedUntilTheTreeChanges) {
    CflFeature* f = Blend(1);
    CflFeature* g = Blend(2);
    CflChain* root = ChainTestRoot({f, g});
    chains.Append(root);
    EXPECT_EQ(root->IsSuppressed(), 0);
    f->SetSuppressed(1);
    g->SetSuppressed(1);
    EXPECT_EQ(root->IsSuppressed(), 1);
    root->SetSuppressed(0);
    EXPECT_EQ(root->IsSuppressed(), 0);
    EXPECT_EQ(f->IsSuppressed() + g->IsSuppressed(), 0);
    g->SetSuppressed(1);
    EXPECT_EQ(root->IsSuppressed(), 0);  // the stored state holds
    f->SetSuppressed(1);
    root->AddSubChain(new CflLeafChain);  // a change of the tree forgets it
    EXPECT_EQ(root->IsSuppressed(), 1);
}

TEST_F(ChainTrees, SuppressibleAndCliffTestsReadTheRecords) {
    struct Case {
        int topologicalType, side1, side2, flagA, flagB;
        int cliff, suppressible;
    };
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 1},  // an edge blend on two supports
        {2, 1, 1, 0, 0, 0, 1},  // a vertex blend on two supports: no side of another kind
        {1, 1, 2, 0, 0, 1, 1},  // a sharp side
        {1, 4, 5, 0, 0, 1, 1},
        {1, 1, 1, 1, 0, 0, 0},  // blocked by a neighbour
        {1, 1, 1, 0, 1, 0, 0},  // mixed state
    };
    int face = 1;
    for (const Case& c : cases) {
        CflFeature* f = Blend(face++, c.topologicalType, 1.0, c.side1, c.side2);
        f->GetData()->SetFlagA(c.flagA);
        f->GetData()->SetFlagB(c.flagB);
        CflChain* root = ChainTestRoot({f});
        chains.Append(root);
        EXPECT_EQ(root->IsCliffChain(), c.cliff) << face;
        EXPECT_EQ(root->IsSuppressible(), c.suppressible) << face;
    }
    // An edge blend on two supports makes the leaf chain no cliff chain whatever follows.
    CflLeafChain* leaf = blends[0]->GetLeafChain();
    leaf->AddFeature(blends[2]);
    EXPECT_EQ(leaf->IsCliffChain(), 0);
}

TEST_F(ChainTrees, NeighbourQueriesLiftToRootChainsWithoutTheOwnRoot) {
    CflFeature* a1 = Blend(1);
    CflFeature* a2 = Blend(2);
    CflFeature* b = Blend(3);
    a1->AddCrossNeighbour(a2);
    a2->AddCrossNeighbour(a1);
    a1->AddCrossNeighbour(b);
    ChainTestRest(a1, b);
    CflChain* ra = ChainTestRoot({a1, a2});
    CflChain* rb = ChainTestRoot({b});
    chains.Append(ra);
    chains.Append(rb);
    const AQVList<CflChain*> cross = ra->GetCrossNeighbourChains();
    ASSERT_EQ(cross.GetCount(), 1);
    EXPECT_EQ(cross[0], rb);
    CflLeafChain* la = a1->GetLeafChain();
    EXPECT_TRUE(la->GetCrossNeighbourLeafChains().Find(la));
    EXPECT_EQ(ra->GetSupportChains().GetCount(), 1);
    EXPECT_EQ(rb->GetRestingChains().GetCount(), 1);
    EXPECT_EQ(ra->GetSupportClosure().GetCount(), 1);
    EXPECT_EQ(ra->IsClearOfRestingBlends(), 1);
    EXPECT_EQ(rb->IsClearOfRestingBlends(), 0);
    a1->SetSuppressed(1);
    EXPECT_EQ(rb->IsClearOfRestingBlends(), 1);
}

TEST_F(ChainTrees, OrderingPutsRestingChainsFirstAndCyclesLast) {
    // c rests on b, b on a; d and e rest on each other.
    CflFeature* f[5];
    for (int i = 0; i < 5; ++i) {
        f[i] = Blend(i + 1);
        chains.Append(ChainTestRoot({f[i]}));
    }
    ChainTestRest(f[2], f[1]);
    ChainTestRest(f[1], f[0]);
    ChainTestRest(f[3], f[4]);
    ChainTestRest(f[4], f[3]);
    AQVList<CflChain*> order;
    for (int i : {0, 3, 1, 4, 2}) order.Append(chains[i]);
    CflChainOrderer().OrderByDegree(order);
    const int expected[] = {2, 1, 0, 3, 4};
    ASSERT_EQ(order.GetCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i], chains[expected[i]]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[i]->GetValueList()->FindValue("ChainDegree"), nullptr);
}

TEST_F(ChainTrees, SplittingDetachesTheLeafChainThatClosesARestingCycle) {
    // Chain A holds leaf chains {a1} and {a2}; a1 rests on b and b rests on a2.
    CflFeature* a1 = Blend(1);
    CflFeature* a2 = Blend(2);
    CflFeature* b = Blend(3);
    ChainTestRest(a1, b);
    ChainTestRest(b, a2);
    CflChain* a = ChainTestRoot({a1});
    CflChain* second = ChainTestRoot({a2});
    CflChain* leaf2 = second->GetSubChains()[0];
    second->RemoveSubChain(leaf2);
    delete second;
    a->AddSubChain(leaf2);
    CflChain* rb = ChainTestRoot({b});
    chains.Append(a);
    chains.Append(rb);
    CflChainOrderer().OrderAndSplitCycles(chains);
    // The cycle is broken: A's other leaf chain now rests on nothing, b rests on a2 alone.
    ASSERT_EQ(chains.GetCount(), 3);
    EXPECT_EQ(chains[0], a);
    EXPECT_EQ(chains[1], rb);
    EXPECT_EQ(chains[2], leaf2->GetParent());
    EXPECT_EQ(a->GetLeafChains().GetCount(), 1);
    EXPECT_EQ(chains[2]->GetSubChains().GetCount(), 1);
}

TEST_F(ChainTrees, RefinementJoinsChainsOfOneRadiusThatDoNotStack) {
    struct Case {
        const char* what;
        double r1, r2;
        bool stacked;
        int joinEqualRadius;
        int chainsLeft;
    } cases[] = {
        {"radii within 0.0001", 2.0, 2.00005, false, 1, 1},
        {"radii 0.0002 apart", 2.0, 2.0002, false, 1, 2},
        {"no constant radius", 0.0, 0.0, false, 1, 2},
        {"one resting on the other", 2.0, 2.0, true, 1, 2},
        {"joining off (the default)", 2.0, 2.0, false, 0, 2},
    };
    int face = 100;
    for (const Case& c : cases) {
        CflFeature* a = Blend(++face, 1, c.r1);
        CflFeature* b = Blend(++face, 1, c.r2);
        if (c.stacked)
            ChainTestRest(a, b);
        chains.Append(ChainTestRoot({a}));
        chains.Append(ChainTestRoot({b}));
        CflChainRefineOptions options;
        init_cfl_refine_options(&options)->joinEqualRadius = c.joinEqualRadius;
        EXPECT_EQ(aqv_cfl_refine_chains(chains, &options).GetCode(), 0) << c.what;
        EXPECT_EQ(chains.GetCount(), c.chainsLeft) << c.what;
        for (int i = 0; i < chains.GetCount(); ++i) {
            EXPECT_EQ(chains[i]->GetParent(), nullptr) << c.what;
            for (int k = 0; k < chains[i]->GetSubChains().GetCount(); ++k)
                EXPECT_EQ(chains[i]->GetSubChains()[k]->IsLeaf(), 1) << c.what; // flattened
        }
        chains.DeleteAll();
    }
}

TEST(ChainRadius, ComparisonAndSameRadius) {
    std::unique_ptr<CflFeature> big(ChainTestBlend(1, 1, -2.0));
    std::unique_ptr<CflFeature> small(ChainTestBlend(2, 1, 1.0));
    std::unique_ptr<CflFeature> near(ChainTestBlend(3, 1, 1.00005));
    EXPECT_EQ(CompareFeatureRadius(big.get(), small.get()), 1);
    EXPECT_EQ(CompareFeatureRadius(small.get(), big.get()), -1);
    EXPECT_EQ(CompareFeatureRadius(small.get(), nullptr), 0);
    std::unique_ptr<CflChain> a(ChainTestRoot({small.get()}));
    std::unique_ptr<CflChain> b(ChainTestRoot({near.get()}));
    std::unique_ptr<CflChain> c(ChainTestRoot({big.get()}));
    EXPECT_EQ(GetChainRadius(c.get()), -2.0);
    EXPECT_EQ(ChainsHaveSameRadius(a.get(), b.get()), 1);
    EXPECT_EQ(ChainsHaveSameRadius(a.get(), c.get()), 0);
}

class Clusters : public ChainTrees {
protected:
    void TearDown() override {
        clusters.DeleteAll();
        ChainTrees::TearDown();
    }
    AQVList<CflCluster*> clusters;
};

TEST_F(Clusters, BlendsOnBlendsGatherTheirSupportChains) {
    // b stands with a side of kind 4 on a and c; d stands apart.
    CflFeature* a = Blend(1);
    CflFeature* b = Blend(2, 1, 1.0, 4, 1);
    CflFeature* c = Blend(3);
    CflFeature* d = Blend(4);
    ChainTestRest(b, a);
    ChainTestRest(b, c);
    for (CflFeature* f : {b, a, c, d}) chains.Append(ChainTestRoot({f}));
    EXPECT_EQ(CflClusterBuilder().BuildClusters(chains, clusters), 4);
    ASSERT_EQ(clusters.GetCount(), 2);
    EXPECT_EQ(clusters[0]->GetNumber(), 0);
    EXPECT_EQ(clusters[1]->GetNumber(), 1);
    const AQVList<CflChain*> first = clusters[0]->GetChains();
    ASSERT_EQ(first.GetCount(), 3);
    EXPECT_EQ(first[0], chains[0]);  // the resting chain comes before its supports
    EXPECT_EQ(clusters[1]->GetChains()[0], chains[3]);
    for (int i = 0; i < chains.GetCount(); ++i) {
        std::int32_t mark = 0;
        EXPECT_TRUE(chains[i]->GetValueList()->GetBoolValue("Is_Clustered", &mark));
        EXPECT_EQ(mark, 1);
    }
}

TEST_F(Clusters, AChainStandsInOneClusterOnly) {
    // a is seeded first and clusters alone; b, seeded next, stands with a side of kind 4 on a.
    CflFeature* a = Blend(1);
    CflFeature* b = Blend(2, 1, 1.0, 4, 1);
    ChainTestRest(b, a);
    chains.Append(ChainTestRoot({a}));
    chains.Append(ChainTestRoot({b}));
    CflClusterBuilder().BuildClusters(chains, clusters);
    ASSERT_EQ(clusters.GetCount(), 2);
    int listed = 0;
    for (int i = 0; i < clusters.GetCount(); ++i) listed += clusters[i]->GetChains().Find(chains[0]);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(chains[0]->GetCluster(), clusters[0]);
    // Adding a chain to another cluster moves it there.
    clusters[1]->AddChain(chains[0]);
    EXPECT_FALSE(clusters[0]->GetChains().Find(chains[0]));
    EXPECT_EQ(chains[0]->GetCluster(), clusters[1]);
}

TEST_F(Clusters, ClustersAndChainsUnlinkWhicheverGoesFirst) {
    CflFeature* a = Blend(1);
    CflFeature* b = Blend(2);
    chains.Append(ChainTestRoot({a}));
    chains.Append(ChainTestRoot({b}));
    CflClusterBuilder().BuildClusters(chains, clusters);
    ASSERT_EQ(clusters.GetCount(), 2);
    delete clusters[0];
    clusters.remove(0);
    EXPECT_EQ(chains[0]->GetCluster(), nullptr);
    EXPECT_EQ(chains[1]->GetCluster(), clusters[0]);
    // A chain freed before its cluster leaves the cluster's list.
    delete chains[1];
    chains.remove(1);
    EXPECT_EQ(clusters[0]->GetChains().GetCount(), 0);
}

TEST_F(Clusters, OrderFollowsRestingAndLeavesCyclesLast) {
    // Chains 0 and 1 rest on each other; chain 2 rests on chain 3. No side of kind 4: each chain
    // is a cluster of its own.
    CflFeature* f[4];
    for (int i = 0; i < 4; ++i) {
        f[i] = Blend(i + 1);
        chains.Append(ChainTestRoot({f[i]}));
    }
    ChainTestRest(f[0], f[1]);
    ChainTestRest(f[1], f[0]);
    ChainTestRest(f[2], f[3]);
    CflClusterBuilder builder;
    builder.BuildClusters(chains, clusters);
    ASSERT_EQ(clusters.GetCount(), 4);
    AQVList<CflCluster*> order = clusters;
    builder.OrderClusters(order);
    const int expected[] = {2, 3, 0, 1};
    ASSERT_EQ(order.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i]->GetNumber(), expected[i]) << i;
        EXPECT_EQ(order[i]->GetValueList()->FindValue("ClusterDegree"), nullptr);
    }
}

// Kernel fixtures: recognized blends, chained and clustered.

class ChainBuilding : public ::testing::Test {
protected:
    void SetUp() override { miltest::StartKernel(); }
    void TearDown() override {
        clusters.DeleteAll();
        chains.DeleteAll();
        blends.DeleteAll();
        aqv_cfl_terminate();
    }
    AQVList<CflFeature*> blends;
    AQVList<CflChain*> chains;
    AQVList<CflCluster*> clusters;
};

TEST_F(ChainBuilding, ARimOverRoundedCornersComesBeforeTheCornersItRestsOn) {
    const miltest::Prism prism = cfltest::MakeRoundedCornerPrism();
    const std::vector<int> rim = cfltest::RoundEdges(prism.body, prism.topEdges, 0.5);
    ASSERT_EQ(rim.size(), 8u);
    ASSERT_EQ(aqv_cfl_recognize_body_fillets(prism.body, blends, nullptr).GetCode(), 0);
    ASSERT_EQ(blends.GetCount(), 12);
    CflChainBuilder().BuildChains(blends, chains);
    // The corner fillets (radius 2) lead the sorted blend list.
    EXPECT_NEAR(static_cast<const CflConstEdgeFillet*>(blends[0]->GetGeom())->GetRadius(), 2.0, 1e-6);

    // The rim is one leaf chain of eight; each corner a chain of its own, after the rim.
    ASSERT_EQ(chains.GetCount(), 5);
    ASSERT_EQ(chains[0]->GetLeafChains().GetCount(), 1);
    EXPECT_EQ(chains[0]->GetFeatures().GetCount(), 8);
    AQVList<int> rimFaces;
    for (int face : rim) rimFaces.Append(face);
    const AQVList<int> faces = chains[0]->GetBlendFaces();
    for (int i = 0; i < faces.GetCount(); ++i) EXPECT_TRUE(rimFaces.Find(faces[i]));
    EXPECT_EQ(chains[0]->GetSupportChains().GetCount(), 4);
    for (int i = 1; i < 5; ++i) {
        ASSERT_EQ(chains[i]->GetSubChains().GetCount(), 1);
        EXPECT_EQ(chains[i]->GetSubChains()[0]->IsLeaf(), 1);
        EXPECT_EQ(chains[i]->GetFeatures().GetCount(), 1);
        const AQVList<CflChain*> resting = chains[i]->GetRestingChains();
        ASSERT_EQ(resting.GetCount(), 1);
        EXPECT_EQ(resting[0], chains[0]);
    }
    for (int i = 0; i < blends.GetCount(); ++i) ASSERT_NE(blends[i]->GetLeafChain(), nullptr);

    // Simple sides and no blend standing on a blend: one cluster per chain, the rim's first.
    CflClusterBuilder builder;
    builder.BuildClusters(chains, clusters);
    builder.OrderClusters(clusters);
    ASSERT_EQ(clusters.GetCount(), 5);
    EXPECT_EQ(clusters[0]->GetChains()[0], chains[0]);
    for (int i = 0; i < chains.GetCount(); ++i) EXPECT_NE(chains[i]->GetCluster(), nullptr);
}

TEST_F(ChainBuilding, ThreeFilletsAndTheirVertexBlendFormOneChain) {
    const miltest::Prism block = miltest::MakeBlockPrism();
    cfltest::RoundEdges(block.body, {block.topEdges[1], block.topEdges[2], block.lateralEdges[2]}, 1.0);
    ASSERT_EQ(aqv_cfl_recognize_body_fillets(block.body, blends, nullptr).GetCode(), 0);
    ASSERT_EQ(blends.GetCount(), 4);

    struct Options {
        CflChainOptions options;
        int chains, leafsPerChain;
    };
    const Options cases[] = {
        {{1, 1, 1}, 1, 3},  // merged across the vertex blend
        {{1, 0, 0}, 3, 1},  // every leaf chain alone under its root
    };
    for (const Options& c : cases) {
        CflChainBuilder(&c.options).BuildChains(blends, chains);
        ASSERT_EQ(chains.GetCount(), c.chains);
        CflFeature* vertex = nullptr;
        for (int i = 0; i < blends.GetCount(); ++i)
            if (blends[i]->GetTopologicalType() == 2) vertex = blends[i];
        ASSERT_NE(vertex, nullptr);
        for (int i = 0; i < chains.GetCount(); ++i) {
            const AQVList<CflLeafChain*> leafs = chains[i]->GetLeafChains();
            ASSERT_EQ(leafs.GetCount(), c.leafsPerChain);
            // Each leaf chain is one edge fillet followed by the vertex blend at its end.
            for (int l = 0; l < leafs.GetCount(); ++l) {
                const AQVList<CflFeature*> feats = leafs[l]->GetFeatures();
                ASSERT_EQ(feats.GetCount(), 2);
                EXPECT_EQ(feats[0]->GetTopologicalType(), 1);
                EXPECT_EQ(feats[1], vertex);
            }
            EXPECT_EQ(chains[i]->GetFeatures().Find(vertex), 1);
        }
        if (c.chains == 1) {
            EXPECT_EQ(chains[0]->GetFeatures().GetCount(), 4);
        }
        chains.DeleteAll();
        // The next run links and chains afresh.
        for (int i = 0; i < blends.GetCount(); ++i) blends[i]->SetLeafChain(nullptr);
    }
}

TEST_F(ChainBuilding, ALeafChainMeetingTwoOthersAtAVertexStandsAlone) {
    // Three blends whose edge features meet at the block's top corner (10, 4, 0): two top edges and
    // the lateral edge there, each blend in a leaf chain of its own under one root.
    const miltest::Prism block = miltest::MakeBlockPrism();
    const int edges[] = {block.topEdges[0], block.topEdges[1], block.lateralEdges[1]};
    struct Case {
        const char* what;
        int secondCross; // how many of the others are second-cross neighbours of the first
        int chains;
    } cases[] = {{"two neighbours", 2, 2}, {"one neighbour", 1, 1}};
    for (const Case& c : cases) {
        CflFeature* f[3];
        auto* root = new CflChain;
        for (int i = 0; i < 3; ++i) {
            f[i] = ChainTestBlend(200 + i);
            blends.Append(f[i]);
            f[i]->GetEdgeFeatures()->Append(new CflEdgeFeature(edges[i], 1));
            auto* leaf = new CflLeafChain;
            leaf->AddFeature(f[i]);
            root->AddSubChain(leaf);
        }
        for (int k = 1; k <= c.secondCross; ++k)
            f[0]->AddSecondCrossNeighbour(f[k]);
        chains.Append(root);
        EXPECT_EQ(aqv_cfl_refine_chains(chains, nullptr).GetCode(), 0) << c.what;
        ASSERT_EQ(chains.GetCount(), c.chains) << c.what;
        if (c.chains == 2) {
            const CflChain* alone = f[0]->GetLeafChain()->GetRoot();
            EXPECT_EQ(alone->GetLeafChains().GetCount(), 1) << c.what;
            EXPECT_EQ(f[1]->GetLeafChain()->GetRoot(), f[2]->GetLeafChain()->GetRoot()) << c.what;
            EXPECT_NE(f[1]->GetLeafChain()->GetRoot(), alone) << c.what;
        }
        chains.DeleteAll();
        blends.DeleteAll();
    }
}

TEST_F(ChainBuilding, FacesGoToTheFirstLeafChainTheyBorder) {
    const miltest::Prism prism = cfltest::MakeRoundedCornerPrism();
    const std::vector<int> rim = cfltest::RoundEdges(prism.body, prism.topEdges, 0.5);
    ASSERT_EQ(rim.size(), 8u);
    const miltest::Prism other = miltest::MakeBlockPrism();
    ASSERT_EQ(aqv_cfl_recognize_body_fillets(prism.body, blends, nullptr).GetCode(), 0);
    ASSERT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0);
    ASSERT_EQ(chains.GetCount(), 5); // the rim first, then the four corners
    // The bottom borders only the corner fillets; a straight side borders the rim and two corners;
    // a face of another body borders no blend.
    const AQVList<int> faces = cfltest::FaceList({prism.cap0, prism.sides[0], other.cap0, prism.sides[0]});
    EXPECT_EQ(aqv_cfl_build_face_chains(faces, chains).GetCode(), 0);
    const AQVList<int>& rimFaces = chains[0]->GetLeafChains()[0]->GetOwnAssignedFaces();
    ASSERT_EQ(rimFaces.GetCount(), 1);
    EXPECT_EQ(rimFaces[0], prism.sides[0]);
    int corners = 0;
    for (int i = 1; i < chains.GetCount(); ++i) {
        const AQVList<int>& assigned = chains[i]->GetLeafChains()[0]->GetOwnAssignedFaces();
        if (assigned.GetCount() == 0)
            continue;
        ++corners;
        EXPECT_EQ(i, 1); // the first corner chain in list order
        EXPECT_EQ(assigned.GetCount(), 1);
        EXPECT_EQ(assigned.FirstOrZero(), prism.cap0);
    }
    EXPECT_EQ(corners, 1);
}

TEST_F(ChainBuilding, NoBlendsNoChainsNoClusters) {
    CflChainBuilder().BuildChains(blends, chains);
    EXPECT_EQ(chains.GetCount(), 0);
    EXPECT_EQ(CflClusterBuilder().BuildClusters(chains, clusters), 0);
    EXPECT_EQ(clusters.GetCount(), 0);
}

}  // namespace
