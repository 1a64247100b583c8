// The rules of the generic milling recognizer's relation, absorb and chain steps on made-up face
// tags and hand-made records: where islands and nested features are placed, which free faces are
// absorbed, and which features a chain takes.
#include <gtest/gtest.h>

#include <vector>

#include "featuremodel/CflRecords.h"
#include "genmill/GenerMillRecognizer.h"

namespace {

GenerMillFaceInfo* GMRuleInfo(GenerMillRecognizer& r, int face) {
    GenerMillFaceInfo* info = new GenerMillFaceInfo;
    r.m_faceInfos.SetAt(face, info);
    return info;
}

void GMRuleOwn(GenerMillRecognizer& r, GenerMillFeature& f, std::vector<int> faces) {
    for (int face : faces) {
        f.CSFs.AddUnique(face);
        r.m_faceOwners.SetAt(face, &f);
    }
}

GenerMillFeature* GMRuleHostOf(GenerMillRecognizer& r, GenerMillFeature* f) {
    GenerMillFeature* host = nullptr;
    r.m_islandHosts.Lookup(f, host);
    return host;
}

// Faces 1 and 2 (owned by P1 and P2) both hold face 10 of the island I in an inner loop.
TEST(GMRelateRules, AnIslandIsPlacedUnderEachHostUnlessItIsAPlacedCAxisIsland) {
    for (int kind : {1, 4}) {
        SCOPED_TRACE(kind);
        GenerMillRecognizer r;
        GenerMillFeature p1, p2, island;
        island.m_kind = kind;
        GMRuleOwn(r, p1, {1});
        GMRuleOwn(r, p2, {2});
        GMRuleOwn(r, island, {10});
        GMRuleInfo(r, 1)->m_concaveInnerFaces.Add(10);
        GMRuleInfo(r, 2)->m_concaveInnerFaces.Add(10);
        AQVList<int> faces;
        faces.Add(1);
        faces.Add(2);
        r.RelateIslands(faces);
        EXPECT_TRUE(p1.m_children.Find(&island));
        EXPECT_EQ(p2.m_children.Find(&island), kind == 1 ? 1 : 0);
        EXPECT_EQ(GMRuleHostOf(r, &island), kind == 1 ? &p2 : &p1);
        EXPECT_EQ(r.m_features.GetCount(), 0);  // every host was there already
    }
}

TEST(GMRelateRules, OnlyIslandsArePlacedFromConcaveInnerLoops) {
    GenerMillRecognizer r;
    GenerMillFeature host, pocket;
    pocket.m_kind = 2;
    GMRuleOwn(r, host, {1});
    GMRuleOwn(r, pocket, {10});
    GMRuleInfo(r, 1)->m_concaveInnerFaces.Add(10);
    AQVList<int> faces;
    faces.Add(1);
    r.RelateIslands(faces);
    EXPECT_EQ(host.m_children.GetCount(), 0);
    EXPECT_FALSE(r.m_islandHosts.Contains(&pocket));
}

// Face 1 (owned by P) holds face 10 of feature N across an inner loop.
TEST(GMRelateRules, ANestedFeatureIsPlacedUnderTheFaceAroundItWithoutACycle) {
    struct Case {
        const char* what;
        int kind;
        bool hostIsChildOfNested;
        bool alreadyPlaced;
        bool placed;
    };
    const Case cases[] = {
        {"a pocket in the face's inner loop", 2, false, false, true},
        {"an island is placed by its concave loop only", 1, false, false, false},
        {"the host is already the nested feature's child", 2, true, false, false},
        {"already placed under another feature", 3, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillRecognizer r;
        GenerMillFeature host, nested, elsewhere;
        nested.m_kind = c.kind;
        GMRuleOwn(r, host, {1});
        GMRuleOwn(r, nested, {10});
        if (c.hostIsChildOfNested) nested.m_children.Add(&host);
        if (c.alreadyPlaced) r.m_islandHosts.SetAt(&nested, &elsewhere);
        GenerMillFaceInfo* info = GMRuleInfo(r, 1);
        info->m_otherInnerFaces.Add(10);
        info->m_innerCoEdgeCount = 4;
        GMRuleInfo(r, 10);
        AQVList<int> faces;
        faces.Add(1);
        r.RelateInnerLoopFeatures(faces);
        EXPECT_EQ(host.m_children.Find(&nested) == 1, c.placed);
        if (c.placed) {
            EXPECT_EQ(GMRuleHostOf(r, &nested), &host);
        }
        if (c.alreadyPlaced) {
            EXPECT_EQ(GMRuleHostOf(r, &nested), &elsewhere);
        }
    }
}

// Free face 5 with the neighbours 6 (concave) and 7 (not concave).
TEST(GMAbsorbRules, AFreeFaceIsAbsorbedOnlyWhenEveryNeighbourIsOwned) {
    struct Case {
        const char* what;
        int localMode;
        bool seventhHasRecord;
        bool seventhOwned;
        int ownerKind;
        bool absorbed;
    };
    const Case cases[] = {
        {"both neighbours owned", 0, true, true, 2, true},
        {"one neighbour free", 0, true, false, 2, false},
        {"whole body: a neighbour without record", 0, false, false, 2, false},
        {"picked faces: a neighbour without record counts", 1, false, false, 2, true},
        {"the owner is a C-axis pocket", 0, true, true, 5, false},
        {"the owner is a C-axis island", 0, true, true, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillRecognizer r;
        r.SetLocalMode(c.localMode);
        GenerMillFeature owner, other;
        owner.m_kind = c.ownerKind;
        GMRuleOwn(r, owner, {6});
        if (c.seventhOwned) GMRuleOwn(r, other, {7});
        GenerMillFaceInfo* info = GMRuleInfo(r, 5);
        info->m_concaveOuterFaces.Add(6);
        info->m_otherOuterFaces.Add(7);
        GMRuleInfo(r, 6);
        if (c.seventhHasRecord) GMRuleInfo(r, 7);
        r.m_faces.Add(5);
        r.m_inputFaces.Add(5);
        r.AbsorbEnclosedFaces();
        EXPECT_EQ(r.GetOwner(5), c.absorbed ? &owner : nullptr);
        EXPECT_EQ(owner.CSFs.Find(5) == 1, c.absorbed);
        EXPECT_EQ(r.m_faces.Find(5) == 1, !c.absorbed);
    }
}

TEST(GMChainRules, AChildJoinsItsHostsChainAndNoFeatureGoesToTwoChains) {
    GenerMillRecognizer r;
    // Host H holds island I, which holds J in turn; I's own group is {I, J}.
    GenerMillFeature* h = new GenerMillFeature;
    GenerMillFeature* i = new GenerMillFeature;
    GenerMillFeature* j = new GenerMillFeature;
    h->m_children.Add(i);
    i->m_children.Add(j);
    r.m_islandHosts.SetAt(i, h);
    r.m_islandHosts.SetAt(j, i);

    AQVList<GenerMillFeature*> first, second;
    first.Add(h);
    second.Add(i);
    second.Add(j);
    GMFeatureChain* a = nullptr;
    GMFeatureChain* b = nullptr;
    r.BuildChain(first, a);
    r.BuildChain(second, b);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->m_features.GetCount(), 2);
    EXPECT_EQ(a->m_features[0], h);
    EXPECT_EQ(a->m_features[1], i);
    // I is in the first chain already: the second holds only J, so that each chain owns its own.
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->m_features.GetCount(), 1);
    EXPECT_EQ(b->m_features[0], j);
    delete a;
    delete b;

    // A group of one island placed under a host of another group makes no chain.
    GenerMillRecognizer other;
    GenerMillFeature host, island;
    other.m_islandHosts.SetAt(&island, &host);
    AQVList<GenerMillFeature*> lone;
    lone.Add(&island);
    GMFeatureChain* none = reinterpret_cast<GMFeatureChain*>(1);
    other.BuildChain(lone, none);
    EXPECT_EQ(none, nullptr);
    GMFeatureChain* untouched = nullptr;
    other.BuildChain(AQVList<GenerMillFeature*>(), untouched);
    EXPECT_EQ(untouched, nullptr);
}

// 1 meets 2 and 5 at concave edges, 2 meets 3, 3 meets 1 and 4, 5 meets 6; 7 is owned.
TEST(GMFloodRules, AConcaveFloodWalksDepthFirstAndStopsAtAConvexBlend) {
    for (const bool convexBlend : {false, true}) {
        SCOPED_TRACE(convexBlend);
        GenerMillRecognizer r;
        GenerMillFeature owner;
        GMRuleOwn(r, owner, {7});
        const std::vector<std::vector<int>> across = {{}, {2, 5, 7}, {3}, {1, 4}, {}, {6}, {}};
        for (int f = 1; f <= 6; ++f) {
            GenerMillFaceInfo* info = GMRuleInfo(r, f);
            for (int g : across[f]) info->m_concaveOuterFaces.Add(g);
        }
        r.FindFaceInfo(4)->m_concaveInnerFaces.Add(3);
        // Face 3 as a fillet: of sense 2 (a positive radius) it joins but does not lead on to 4.
        CflFeature blend(1, 1, nullptr, new CflConstEdgeFillet(convexBlend ? 1.0 : -1.0, 0.0));
        r.FindFaceInfo(3)->m_blendFeature = &blend;
        AQVList<int> faces;
        r.FloodConcave(1, faces);
        std::vector<int> got;
        for (int i = 0; i < faces.GetCount(); ++i) got.push_back(faces[i]);
        EXPECT_EQ(got, convexBlend ? (std::vector<int>{1, 2, 3, 5, 6}) : (std::vector<int>{1, 2, 3, 4, 5, 6}));
        r.FindFaceInfo(3)->m_blendFeature = nullptr;
    }
}

// 1 meets 2 and 3 at concave edges, 2 meets 4, 4 meets 5 and 1; 6 has no record. The closure walks
// depth first through every ring of concave neighbours, each face once, and adds no face of its own.
TEST(GMFloodRules, AConcaveClosureTakesEveryRingDepthFirst) {
    GenerMillRecognizer r;
    const std::vector<std::vector<int>> across = {{}, {2, 3}, {4}, {}, {5, 1}, {}};
    for (int f = 1; f <= 5; ++f) {
        GenerMillFaceInfo* info = GMRuleInfo(r, f);
        for (int g : across[f]) info->m_concaveOuterFaces.Add(g);
    }
    AQVList<int> seeds;
    seeds.Add(1);
    seeds.Add(6);
    AQVList<int> closure;
    r.AddConcaveClosure(seeds, closure);
    std::vector<int> got;
    for (int i = 0; i < closure.GetCount(); ++i) got.push_back(closure[i]);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 4, 5, 3, 6}));
}

// A run of faces each joined to the next, long enough to exhaust the call stack of a recursive walk.
TEST(GMFloodRules, FloodsOverAVeryLongRunOfFacesReachEveryFace) {
    constexpr int n = 60000;
    GenerMillRecognizer r;
    for (int f = 1; f <= n; ++f) {
        GenerMillFaceInfo* info = GMRuleInfo(r, f);
        if (f < n) {
            info->m_concaveOuterFaces.Add(f + 1);
            info->m_otherOuterFaces.Add(f + 1);
        }
    }
    AQVList<int> concave;
    r.FloodConcave(1, concave);
    EXPECT_EQ(concave.GetCount(), n);
    EXPECT_EQ(concave[n - 1], n);
    AQVList<int> convex;
    convex.Add(1);
    r.FloodConvex(1, convex, n);  // the last face stops the walk
    EXPECT_EQ(convex.GetCount(), n - 1);
    EXPECT_EQ(convex[n - 2], n - 1);
}

}  // namespace
