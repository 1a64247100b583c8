// The generic milling recognizer's face pass, island phase and depression, relation and absorb
// phases on the plate with a boss, a blind pocket, a through pocket and a slot (also as its
// B-surface copy), and the whole-body run on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GMPhaseFixtures.h"
#include "genmill/GenerMillRecognizer.h"
#include "geometry/QVPosition.h"

namespace {

using gmfix::FacesAt;
using gmfix::Sorted;

class GMPlate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = gmfix::MakePart(gmfix::Shape::Plate, GetParam());
        ASSERT_NE(part.body, 0);
        bossTop = gmfix::FaceAt(part, QVPosition(10, 10, 16));
        bossWalls = FacesAt(part, {QVPosition(5, 10, 13), QVPosition(15, 10, 13), QVPosition(10, 5, 13),
                                   QVPosition(10, 15, 13)});
        topA = gmfix::FaceAt(part, QVPosition(20, 10, 10));
        topB = gmfix::FaceAt(part, QVPosition(30, 35, 10));
        blind = FacesAt(part, {QVPosition(30, 10, 4), QVPosition(25, 10, 7), QVPosition(35, 10, 7),
                               QVPosition(30, 5, 7), QVPosition(30, 15, 7)});
        through = FacesAt(part, {QVPosition(45, 10, 5), QVPosition(55, 10, 5), QVPosition(50, 5, 5),
                                 QVPosition(50, 15, 5)});
        slot = FacesAt(part, {QVPosition(30, 27.5, 6), QVPosition(30, 25, 8), QVPosition(30, 30, 8)});
        std::vector<int> all = bossWalls;
        all.push_back(bossTop);
        all.push_back(topA);
        all.push_back(topB);
        all.insert(all.end(), blind.begin(), blind.end());
        all.insert(all.end(), through.begin(), through.end());
        all.insert(all.end(), slot.begin(), slot.end());
        for (int f : all) ASSERT_NE(f, 0);
    }

    // The recognizer set up as a run on these faces sets it up.
    void Start(GenerMillRecognizer& r, const std::vector<int>& faces) {
        for (int f : faces) {
            r.m_faces.AddUnique(f);
            r.m_inputFaces.AddUnique(f);
        }
    }

    GenerMillFeature* OwnerOfAll(GenerMillRecognizer& r, const std::vector<int>& faces) {
        GenerMillFeature* owner = r.GetOwner(faces.front());
        for (int f : faces) EXPECT_EQ(r.GetOwner(f), owner);
        return owner;
    }

    gmfix::Part part;
    int bossTop = 0, topA = 0, topB = 0;
    std::vector<int> bossWalls, blind, through, slot;
};

TEST_P(GMPlate, TheBossIsAnIslandStandingOnTheTopFace) {
    GenerMillRecognizer r;
    Start(r, part.faces);
    r.BuildFaceInfos();
    EXPECT_EQ(r.m_faceInfos.GetCount(), static_cast<int>(part.faces.size()));
    r.FindTopFaceIslands();
    ASSERT_EQ(r.m_features.GetCount(), 1);
    GenerMillFeature* boss = r.m_features[0];
    std::vector<int> expected = bossWalls;
    expected.push_back(bossTop);
    EXPECT_EQ(Sorted(boss->CSFs), Sorted(expected));
    EXPECT_EQ(Sorted(boss->TopFaces), std::vector<int>{bossTop});
    EXPECT_EQ(Sorted(boss->BottomFaces), std::vector<int>{topA});
    EXPECT_EQ(boss->IsIsland, 1);
    EXPECT_EQ(boss->m_kind, 1);
    for (int f : expected) EXPECT_FALSE(r.m_faces.Find(f));
    r.m_features.DeleteAll();
}

TEST_P(GMPlate, DepressionsAreThePocketsAndTheSlotAndTheTopFaceHoldsTheBossAndThePockets) {
    GenerMillRecognizer r;
    Start(r, part.faces);
    r.BuildFaceInfos();
    r.FindTopFaceIslands();
    r.FindLoopFeatures();
    r.FindDepressions(0);
    ASSERT_EQ(r.m_features.GetCount(), 4);
    GenerMillFeature* boss = OwnerOfAll(r, bossWalls);
    GenerMillFeature* blindPocket = OwnerOfAll(r, blind);
    GenerMillFeature* throughPocket = OwnerOfAll(r, through);
    GenerMillFeature* slotFeature = OwnerOfAll(r, slot);
    ASSERT_NE(blindPocket, nullptr);
    ASSERT_NE(throughPocket, nullptr);
    ASSERT_NE(slotFeature, nullptr);
    EXPECT_EQ(Sorted(blindPocket->CSFs), Sorted(blind));
    EXPECT_EQ(Sorted(throughPocket->CSFs), Sorted(through));
    EXPECT_EQ(Sorted(slotFeature->CSFs), Sorted(slot));
    // The loop phase makes the pockets that open into the top face's inner loops candidates of
    // kind 2 (blind) and 3 (through); the slot comes from the depression pass, still unclassified.
    EXPECT_EQ(blindPocket->m_kind, 2);
    EXPECT_EQ(throughPocket->m_kind, 3);
    EXPECT_EQ(slotFeature->m_kind, 0);
    for (GenerMillFeature* f : {blindPocket, throughPocket, slotFeature}) {
        EXPECT_EQ(f->IsIsland, 0);
        EXPECT_EQ(f->SSFs.GetCount(), 0);  // every face of the body is an input face
    }
    // The top face's only concave neighbours are the boss walls, already owned: a single face is
    // no depression.
    EXPECT_FALSE(r.IsOwned(topA));

    r.RelateIslands(gmfix::ToList(part.faces));
    ASSERT_EQ(r.m_features.GetCount(), 5);
    GenerMillFeature* host = r.GetOwner(topA);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(Sorted(host->CSFs), std::vector<int>{topA});
    ASSERT_EQ(host->m_children.GetCount(), 3);
    EXPECT_EQ(host->m_children[0], boss);
    for (GenerMillFeature* nested : {boss, blindPocket, throughPocket}) {
        EXPECT_TRUE(host->m_children.Find(nested));
        GenerMillFeature* placedUnder = nullptr;
        EXPECT_TRUE(r.m_islandHosts.Lookup(nested, placedUnder));
        EXPECT_EQ(placedUnder, host);
    }
    // The slot opens into no inner loop.
    EXPECT_FALSE(r.m_islandHosts.Contains(slotFeature));

    // The faces left free (bottom, sides, the top face beyond the slot) touch free faces: none is
    // absorbed.
    const int freeBefore = r.m_faces.GetCount();
    r.AssignBlendFaces();
    r.AbsorbEnclosedFaces();
    EXPECT_EQ(r.m_faces.GetCount(), freeBefore);
    EXPECT_FALSE(r.IsOwned(topB));
    r.m_features.DeleteAll();
}

TEST_P(GMPlate, AWholeBodyRunReleasesEverythingItDoesNotHandOut) {
    AQVList<GMFeatureChain*> chains;
    const QVOutcome outcome = GMRecognizeOnBody(part.body, gmfix::ToList(part.faces), chains, GenerMillOptions());
    EXPECT_EQ(outcome.GetCode(), 0);
    // Whatever comes out is a chain of features with faces, no face in two features.
    AQVList<int> seen;
    for (int i = 0; i < chains.GetCount(); ++i) {
        ASSERT_NE(chains[i], nullptr);
        EXPECT_GT(chains[i]->m_features.GetCount(), 0);
        for (int k = 0; k < chains[i]->m_features.GetCount(); ++k) {
            const GenerMillFeature* f = chains[i]->m_features[k];
            EXPECT_GT(f->CSFs.GetCount(), 0);
            for (int j = 0; j < f->CSFs.GetCount(); ++j) EXPECT_TRUE(seen.AddUnique(f->CSFs[j]));
        }
    }
    chains.DeleteAll();

    // The recognizer itself ends its run with no record, blend, owner, host or feature left.
    GenerMillRecognizer r;
    AQVList<GMFeatureChain*> own;
    r.Recognize(gmfix::ToList(part.faces), own);
    EXPECT_EQ(r.m_faceInfos.GetCount(), 0);
    EXPECT_EQ(r.m_faceToCfl.GetCount(), 0);
    EXPECT_EQ(r.m_faceOwners.GetCount(), 0);
    EXPECT_EQ(r.m_islandHosts.GetCount(), 0);
    EXPECT_EQ(r.m_features.GetCount(), 0);
    own.DeleteAll();
}

// Picked-face runs on the blind pocket's floor with each selection type and with a set-up axis:
// each reports success and hands out only chains of features with faces.
TEST_P(GMPlate, PickedFaceRunsReportSuccessUnderEveryOption) {
    struct Case {
        const char* what;
        int grow, multi, single, axis;
    };
    const Case cases[] = {
        {"face pick", 0, 0, 0, 0},      {"include neighbours", 1, 0, 0, 0}, {"single level", 0, 0, 1, 0},
        {"multi level", 0, 1, 0, 0},    {"set-up axis", 0, 0, 0, 1},       {"axis of null direction", 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GenerMillOptions options;
        options.growFaces = c.grow;
        options.multiLevel = c.multi;
        options.singleLevel = c.single;
        options.useDirection = c.axis != 0 ? 1 : 0;
        options.direction = c.axis == 1 ? QVVector(0, 0, 3) : QVVector(0, 0, 0);
        options.axisPoint = QVPosition(30, 10, 0);
        options.excludedFaces.Add(bossTop);
        AQVList<GMFeatureChain*> chains;
        const QVOutcome outcome = GMRecognizeOnFaces(gmfix::ToList(blind), chains, options);
        EXPECT_EQ(outcome.GetCode(), 0);
        for (int i = 0; i < chains.GetCount(); ++i) {
            ASSERT_NE(chains[i], nullptr);
            for (int k = 0; k < chains[i]->m_features.GetCount(); ++k)
                EXPECT_GT(chains[i]->m_features[k]->CSFs.GetCount(), 0);
        }
        chains.DeleteAll();
    }
    AQVList<GMFeatureChain*> none;
    EXPECT_EQ(GMRecognizeOnFaces(AQVList<int>(), none, GenerMillOptions()).GetCode(), 0);
    EXPECT_EQ(none.GetCount(), 0);
    GenerMillRecognizer r;
    EXPECT_EQ(r.Recognize(AQVList<int>(), none), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMPlate, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "BSurfaces" : "Analytic");
                         });

}  // namespace
