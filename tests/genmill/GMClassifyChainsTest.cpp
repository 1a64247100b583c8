// Kind classification, island extension and feature chains of the generic milling recognizer on the
// plate with a boss, a blind pocket, a through pocket and a slot (also as its B-surface copy).
#include <gtest/gtest.h>

#include <vector>

#include "GMPhaseFixtures.h"
#include "GenerMillFixtures.h"
#include "genmill/GenerMillRecognizer.h"

namespace {

using gmfix::Sorted;
using gmfix::ToList;

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class GMClassifyPlate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = gmtest::MakePlatePart(GetParam());
        ASSERT_NE(part.body, 0);
        blind = Joined(part.blindWalls, {part.blindFloor});
        boss = Joined(part.bossWalls, {part.bossTop});
        slot = Joined(part.slotWalls, {part.slotFloor});
    }
    void Start(GenerMillRecognizer& r) {
        const AQVList<int> faces = gmtest::AllFaces(part.body);
        r.m_faces.AddAllUnique(faces);
        r.m_inputFaces.AddAllUnique(faces);
        r.BuildFaceInfos();
    }
    gmtest::PlatePart part;
    std::vector<int> blind, boss, slot;
};

// The whole run: the top face becomes the host of the boss and both pockets, and everything that
// touches comes out as one chain, each host followed by what it holds.
TEST_P(GMClassifyPlate, TheWholeBodyRunGivesOneChainWithTheTopFaceHostFirst) {
    gmtest::ChainRun run;
    GMRecognizeOnBody(part.body, gmtest::AllFaces(part.body), run.chains, GenerMillOptions());
    ASSERT_EQ(run.chains.GetCount(), 1);
    const std::vector<GenerMillFeature*> f = run.Features();
    ASSERT_EQ(f.size(), 5u);
    struct Expected {
        std::vector<int> faces;
        int kind, island;
    } expected[] = {
        {{part.top}, 0, 0},           // the host made of the face around the islands
        {boss, 1, 1},
        {blind, 2, 0},
        {part.throughWalls, 3, 0},    // through: both rims lie on inner loops
        {slot, 0, 0},                 // a depression whose border leads to free faces stays unclassified
    };
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(Sorted(f[i]->CSFs), Sorted(expected[i].faces)) << i;
        EXPECT_EQ(f[i]->m_kind, expected[i].kind) << i;
        EXPECT_EQ(f[i]->IsIsland, expected[i].island) << i;
    }
    EXPECT_EQ(f[0]->m_children.GetCount(), 3);
}

TEST_P(GMClassifyPlate, AnOpenFeatureWithTwoFreeBoundariesBecomesClosedAndOneWithASingleBoundaryStaysOpen) {
    GenerMillRecognizer r;
    Start(r);
    GenerMillFeature* through = r.CreateFeature(ToList(part.throughWalls), AQVList<int>(), AQVList<int>(), 1, 0);
    GenerMillFeature* pocket = r.CreateFeature(ToList(blind), AQVList<int>(), AQVList<int>(), 1, 0);
    ASSERT_NE(through, nullptr);
    ASSERT_NE(pocket, nullptr);
    through->m_kind = 2;
    pocket->m_kind = 2;
    r.ClassifyOpenFeatures();
    EXPECT_EQ(through->m_kind, 3);
    EXPECT_EQ(pocket->m_kind, 2);
    r.m_features.DeleteAll();
}

// A kind-0 feature whose every border edge meets an owned or an excluded face is open (kind 2);
// on picked faces every such edge counts as closed. A border that spans no plane (the slot's, which
// runs down its ends) is not looked at.
TEST_P(GMClassifyPlate, AFeatureClosedByOwnedOrExcludedFacesOrOnPickedFacesBecomesOpen) {
    struct Case {
        const char* what;
        int picked, ownWalls, excludeWalls, kind;
    } cases[] = {
        {"free walls", 0, 0, 0, 0},
        {"owned walls", 0, 1, 0, 2},
        {"excluded walls", 0, 0, 1, 2},
        {"picked faces", 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        GenerMillRecognizer r;
        r.SetLocalMode(c.picked);
        Start(r);
        GenerMillFeature* floor = r.CreateFeature(ToList({part.blindFloor}), AQVList<int>(), AQVList<int>(), 0, 0);
        GenerMillFeature* slotFeature = r.CreateFeature(ToList(slot), AQVList<int>(), AQVList<int>(), 1, 0);
        ASSERT_NE(floor, nullptr);
        ASSERT_NE(slotFeature, nullptr);
        if (c.ownWalls) {
            ASSERT_NE(r.CreateFeature(ToList(part.blindWalls), AQVList<int>(), AQVList<int>(), 1, 0), nullptr);
        }
        if (c.excludeWalls) r.AddExcludedFaces(ToList(part.blindWalls));
        r.ClassifyUnclassifiedFeatures();
        EXPECT_EQ(floor->m_kind, c.kind) << c.what;
        EXPECT_EQ(slotFeature->m_kind, 0) << c.what;
        r.m_features.DeleteAll();
    }
}

// An island takes in the free faces along its border and everything joined to them over edges that
// are not concave, but no face of another feature.
TEST_P(GMClassifyPlate, AnIslandGrowsOverConvexEdgesButNotIntoOtherFeatures) {
    GenerMillRecognizer r;
    Start(r);
    r.FindTopFaceIslands();
    r.FindLoopFeatures();
    GenerMillFeature* island = r.GetOwner(part.bossTop);
    GenerMillFeature* pocket = r.GetOwner(part.blindFloor);
    ASSERT_NE(island, nullptr);
    ASSERT_NE(pocket, nullptr);
    ASSERT_EQ(island->m_kind, 1);
    r.ExtendIslandFeatures();
    // The slot floor comes in over its convex edges with the plate's ends.
    for (int f : {part.top, part.backTop, part.bottom, part.slotWalls[0], part.slotWalls[1], part.slotFloor}) {
        EXPECT_TRUE(island->CSFs.Find(f)) << f;
        EXPECT_EQ(r.GetOwner(f), island) << f;
    }
    for (int f : Joined(blind, part.throughWalls)) {
        EXPECT_FALSE(island->CSFs.Find(f)) << f;
        EXPECT_NE(r.GetOwner(f), island) << f;
    }
    EXPECT_EQ(r.GetOwner(part.blindFloor), pocket);
    r.m_features.DeleteAll();
}

// Two pockets with no common edge form two chains; placed under the face around them they join
// its chain, right after it.
TEST_P(GMClassifyPlate, FeaturesTouchingAcrossEdgesOrPlacedUnderAHostShareAChain) {
    for (int hosted : {0, 1}) {
        GenerMillRecognizer r;
        Start(r);
        GenerMillFeature* pocket = r.CreateFeature(ToList(blind), AQVList<int>(), AQVList<int>(), 1, 0);
        GenerMillFeature* through = r.CreateFeature(ToList(part.throughWalls), AQVList<int>(), AQVList<int>(), 1, 0);
        ASSERT_NE(pocket, nullptr);
        ASSERT_NE(through, nullptr);
        GenerMillFeature* host = nullptr;
        if (hosted) {
            host = r.CreateFeature(ToList({part.top}), AQVList<int>(), AQVList<int>(), 0, 0);
            ASSERT_NE(host, nullptr);
            for (GenerMillFeature* child : {pocket, through}) {
                host->m_children.Add(child);
                r.m_islandHosts.SetAt(child, host);
            }
        }
        AQVList<GMFeatureChain*> chains;
        EXPECT_EQ(r.BuildChains(chains), 1);
        if (hosted) {
            ASSERT_EQ(chains.GetCount(), 1);
            ASSERT_EQ(chains[0]->m_features.GetCount(), 3);
            EXPECT_EQ(chains[0]->m_features[0], host);
            EXPECT_EQ(chains[0]->m_features[1], pocket);
            EXPECT_EQ(chains[0]->m_features[2], through);
        } else {
            ASSERT_EQ(chains.GetCount(), 2);
            EXPECT_EQ(chains[0]->m_features.GetCount(), 1);
            EXPECT_EQ(chains[0]->m_features[0], pocket);
            EXPECT_EQ(chains[1]->m_features[0], through);
        }
        // The chains own the features now.
        r.m_features.RemoveAll();
        chains.DeleteAll();
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMClassifyPlate, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

}  // namespace
