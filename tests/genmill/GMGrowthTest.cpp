// The face-set growth route of the generic milling recognizer (single-level and multi-level runs from
// seed faces) on the plate with a boss, a blind pocket, a through pocket and a slot (also as its
// B-surface copy), and the assignment of leftover faces to the features around them.
#include <gtest/gtest.h>

#include <vector>

#include "GMPhaseFixtures.h"
#include "GenerMillFixtures.h"
#include "genmill/GenerMillRecognizer.h"

namespace {

using gmfix::Sorted;
using gmfix::ToList;

class GMGrowthPlate : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = gmtest::MakePlatePart(GetParam());
        ASSERT_NE(part.body, 0);
        blind = part.blindWalls;
        blind.push_back(part.blindFloor);
    }
    gmtest::PlatePart part;
    std::vector<int> blind;
};

// The seeds widen over concave neighbours (single level), and on the multi-level route also over
// the faces across their inner loops, while the features found keep growing the face set.
TEST_P(GMGrowthPlate, SeedsGrowIntoTheFeaturesAroundThem) {
    struct Case {
        const char* what;
        int multi, seed;
        int blindKind, throughKind, boss;  // -1: not found
    } cases[] = {
        {"single from the pocket floor", 0, part.blindFloor, 2, -1, 0},
        {"single from the top face", 0, part.top, -1, -1, 1},
        {"multi from the pocket floor", 1, part.blindFloor, 2, -1, 0},
        {"multi from the top face", 1, part.top, 2, 3, 1},
    };
    for (const Case& c : cases) {
        GenerMillOptions options;
        (c.multi ? options.multiLevel : options.singleLevel) = 1;
        gmtest::ChainRun run;
        GMRecognizeOnFaces(ToList({c.seed}), run.chains, options);
        GenerMillFeature* pocket = run.Holding(part.blindFloor);
        if (c.blindKind < 0) {
            EXPECT_EQ(pocket, nullptr) << c.what;
        } else {
            ASSERT_NE(pocket, nullptr) << c.what;
            EXPECT_EQ(Sorted(pocket->CSFs), Sorted(blind)) << c.what;
            EXPECT_EQ(Sorted(pocket->BottomFaces), std::vector<int>{part.blindFloor}) << c.what;
            EXPECT_EQ(pocket->m_kind, c.blindKind) << c.what;
        }
        GenerMillFeature* through = run.Holding(part.throughWalls[0]);
        if (c.throughKind < 0) {
            EXPECT_EQ(through, nullptr) << c.what;
        } else {
            ASSERT_NE(through, nullptr) << c.what;
            EXPECT_EQ(Sorted(through->CSFs), Sorted(part.throughWalls)) << c.what;
            EXPECT_EQ(through->m_kind, c.throughKind) << c.what;
        }
        GenerMillFeature* island = run.Holding(part.bossWalls[0]);
        EXPECT_EQ(island != nullptr, c.boss == 1) << c.what;
        if (island) {
            EXPECT_EQ(island->m_kind, 1) << c.what;
        }
        // The slot is reached over no concave edge of anything found.
        EXPECT_EQ(run.Holding(part.slotFloor), nullptr) << c.what;
    }
}

// A feature whose border leads only to faces of the face set already adds nothing, and the growth
// loop stops.
TEST_P(GMGrowthPlate, AFeatureWhoseBorderFacesAreAllInTheSetDoesNotGrow) {
    GenerMillRecognizer r;
    const AQVList<int> faces = gmtest::AllFaces(part.body);
    r.m_faces.AddAllUnique(faces);
    r.m_inputFaces.AddAllUnique(faces);
    r.BuildFaceInfos();
    GenerMillFeature* pocket = r.CreateFeature(ToList(blind), AQVList<int>(), AQVList<int>(), 1, 0);
    ASSERT_NE(pocket, nullptr);
    r.m_multiLevel = 1;
    const int before = r.m_faces.GetCount();
    r.GrowFeatures();
    EXPECT_EQ(r.m_multiLevel, 0);
    EXPECT_EQ(r.m_inputFaces.GetCount(), faces.GetCount());
    EXPECT_LE(r.m_faces.GetCount(), before);
    EXPECT_TRUE(r.m_grownFeatures.Find(pocket));
    // Grown once only: a second pass finds nothing to grow.
    r.m_multiLevel = 1;
    r.GrowFeatures();
    EXPECT_EQ(r.m_multiLevel, 0);
    r.m_features.DeleteAll();
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMGrowthPlate, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

// Leftover faces go to the CSFs of a single feature; shared by several they become the SFFs of each
// and the last one owns them; a null feature stops the assignment.
TEST(GMAssignFaces, LeftoverFacesGoToTheirFeatureOrAreSharedByAll) {
    GenerMillRecognizer r;
    GenerMillFeature a, b, c;
    const AQVList<int> faces = ToList({101, 102});

    EXPECT_EQ(r.AssignFacesToFeatures(faces, AQVList<GenerMillFeature*>()), 0);
    EXPECT_EQ(r.m_faceOwners.GetCount(), 0);

    AQVList<GenerMillFeature*> one;
    one.Add(&a);
    EXPECT_EQ(r.AssignFacesToFeatures(faces, one), 1);
    EXPECT_EQ(Sorted(a.CSFs), (std::vector<int>{101, 102}));
    EXPECT_EQ(a.SFFs.GetCount(), 0);
    EXPECT_EQ(r.GetOwner(101), &a);

    AQVList<GenerMillFeature*> three;
    three.Add(&a);
    three.Add(&b);
    three.Add(&c);
    const AQVList<int> shared = ToList({201});
    EXPECT_EQ(r.AssignFacesToFeatures(shared, three), 3);
    for (GenerMillFeature* f : {&a, &b, &c}) EXPECT_EQ(Sorted(f->SFFs), std::vector<int>{201});
    EXPECT_EQ(r.GetOwner(201), &c);
    EXPECT_FALSE(b.CSFs.Find(201));

    AQVList<GenerMillFeature*> broken;
    broken.Add(&a);
    broken.Add(nullptr);
    broken.Add(&b);
    EXPECT_EQ(r.AssignFacesToFeatures(ToList({301}), broken), 0);
    EXPECT_EQ(r.GetOwner(301), &a);
    EXPECT_FALSE(b.SFFs.Find(301));
    r.m_faceOwners.RemoveAll();
}

}  // namespace
