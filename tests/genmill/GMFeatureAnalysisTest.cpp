// The analysis of generic milling features against a set-up axis on the shaft (keyway, flat, raised
// island and a radial pocket with a coaxial floor) and on the shaft with a full-turn groove, each
// also as its B-surface copy.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GMPhaseFixtures.h"
#include "GenerMillFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "genmill/GenerMillRecognizer.h"

namespace {

using gmfix::Sorted;
using gmtest::AllFaces;

GenerMillOptions AboutZ() {
    GenerMillOptions options;
    options.useDirection = 1;
    options.direction = QVVector(0, 0, 2);  // normalised by the run
    options.axisPoint = QVPosition(0, 0, 50);
    return options;
}

class GMAnalysisShaft : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = gmtest::MakeShaftPart(GetParam());
        ASSERT_NE(part.body, 0);
        ASSERT_FALSE(part.pocketFloors.empty());
        ASSERT_EQ(part.pocketWalls.size(), 4u);
        ASSERT_NE(part.keywayFloor, 0);
    }
    gmtest::ShaftPart part;
};

TEST_P(GMAnalysisShaft, ARadialPocketOnACoaxialFloorBecomesACAxisPocketWithItsDepthInRadii) {
    gmtest::ChainRun run;
    GMRecognizeOnFaces(AllFaces(part.body), run.chains, AboutZ());
    GenerMillFeature* pocket = run.Holding(part.pocketWalls[0]);
    ASSERT_NE(pocket, nullptr);
    EXPECT_EQ(pocket->m_valid, 1);
    EXPECT_EQ(pocket->m_kind, 5);  // every edge around the floor is concave: no SSFs
    EXPECT_EQ(pocket->m_side, 1);
    EXPECT_EQ(pocket->SSFs.GetCount(), 0);
    // The floor moved from the faces to the first side; the opening lies opposite it.
    EXPECT_EQ(Sorted(pocket->CSFs), Sorted(part.pocketWalls));
    EXPECT_EQ(Sorted(pocket->BottomFaces), Sorted(part.pocketFloors));
    EXPECT_EQ(Sorted(pocket->TopFaces), std::vector<int>{part.cylinder});
    EXPECT_GT(pocket->BottomEdges.GetCount(), 0);
    EXPECT_GT(pocket->TopEdges.GetCount(), 0);
    EXPECT_NEAR(pocket->m_depth, 20.0 - 16.0, 1e-6);

    // A plane-floored keyway has no coaxial floor and no radial inner edges: left as created.
    GenerMillFeature* keyway = run.Holding(part.keywayFloor);
    ASSERT_NE(keyway, nullptr);
    EXPECT_EQ(keyway->m_valid, 0);
    EXPECT_EQ(keyway->m_kind, 2);
    EXPECT_EQ(Sorted(keyway->BottomFaces), std::vector<int>{part.keywayFloor});
}

TEST_P(GMAnalysisShaft, WithoutAnAxisOrOnTheWholeBodyTheAnalysisLeavesTheFeatureAsCreated) {
    for (int wholeBody : {1, 0}) {
        gmtest::ChainRun run;
        if (wholeBody)
            GMRecognizeOnBody(part.body, AllFaces(part.body), run.chains, AboutZ());  // the axis is not taken
        else
            GMRecognizeOnFaces(AllFaces(part.body), run.chains, GenerMillOptions());
        GenerMillFeature* pocket = run.Holding(part.pocketWalls[0]);
        ASSERT_NE(pocket, nullptr);
        EXPECT_EQ(pocket->m_valid, 0);
        EXPECT_EQ(pocket->m_kind, 2);
        std::vector<int> faces = part.pocketWalls;
        faces.insert(faces.end(), part.pocketFloors.begin(), part.pocketFloors.end());
        EXPECT_EQ(Sorted(pocket->CSFs), Sorted(faces));
        EXPECT_EQ(pocket->m_depth, 0.0);
        for (GenerMillFeature* f : run.Features()) EXPECT_LT(f->m_kind, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMAnalysisShaft, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

class GMAnalysisGroove : public ::testing::TestWithParam<bool> {};

// A groove that runs a full turn about the axis is no C-axis feature, in one piece or in two.
TEST_P(GMAnalysisGroove, AFullTurnGrooveIsNeverAnalysedAsACAxisFeature) {
    for (bool split : {false, true}) {
        const gmtest::GroovePart part = gmtest::MakeGroovePart(GetParam(), split);
        ASSERT_NE(part.body, 0);
        ASSERT_EQ(part.floors.size(), split ? 2u : 1u);
        gmtest::ChainRun run;
        GMRecognizeOnFaces(AllFaces(part.body), run.chains, AboutZ());
        for (GenerMillFeature* f : run.Features()) {
            EXPECT_EQ(f->m_valid, 0) << split;
            EXPECT_LT(f->m_kind, 4) << split;
        }
    }
}

// The ring of first side faces (a face with its same-surface group) sweeps a full turn about the
// axis along its rims: such a feature is rejected and deleted.
TEST_P(GMAnalysisGroove, AFeatureStandingOnARingAboutTheAxisIsAFullRevolutionAndIsDiscarded) {
    const gmtest::GroovePart split = gmtest::MakeGroovePart(GetParam(), true);
    const gmtest::GroovePart whole = gmtest::MakeGroovePart(GetParam(), false);
    const gmtest::ShaftPart shaft = gmtest::MakeShaftPart(GetParam());
    ASSERT_EQ(split.floors.size(), 2u);
    ASSERT_EQ(whole.floors.size(), 1u);
    struct Case {
        int body, floor, side, full;
    } cases[] = {
        {split.body, split.floors[0], 1, 1},            // the other half joins through its surface
        {split.body, split.floors[0], 2, 0},            // only road 1 is tested
        {whole.body, whole.floors[0], 1, 0},            // a single face is no ring
        {shaft.body, shaft.pocketFloors[0], 1, 0},      // a radial pocket's floor is no ring
    };
    for (const Case& c : cases) {
        GenerMillRecognizer r;
        r.SetUseDirection(1);
        r.SetDirection(QVVector(0, 0, 1));
        r.SetPosition(QVPosition(0, 0, 0));
        const AQVList<int> faces = AllFaces(c.body);
        r.m_faces.AddAllUnique(faces);
        r.m_inputFaces.AddAllUnique(faces);
        r.BuildFaceInfos();
        auto* feature = new GenerMillFeature;
        feature->CSFs.Add(split.walls[0]);
        feature->BottomFaces.Add(c.floor);
        feature->m_side = c.side;
        EXPECT_EQ(r.IsFullRevolution(feature), c.full) << c.floor << " side " << c.side;
        GenerMillFeature* kept = feature;
        r.DiscardRejectedFeature(kept);
        EXPECT_EQ(kept == nullptr, c.full == 1);
        delete kept;
    }
}

TEST(GMAnalysisRejection, AFacelessFeatureOrAnIslandOnRoadTwoIsDiscarded) {
    struct Case {
        int faces, kind, side, rejected;
    } cases[] = {{0, 2, 0, 1}, {1, 4, 2, 1}, {1, 4, 1, 0}, {1, 5, 2, 0}, {1, 1, 0, 0}};
    GenerMillRecognizer r;
    for (const Case& c : cases) {
        auto* feature = new GenerMillFeature;
        if (c.faces) feature->CSFs.Add(12345);
        feature->m_kind = c.kind;
        feature->m_side = c.side;
        GenerMillFeature* kept = feature;
        r.DiscardRejectedFeature(kept);
        EXPECT_EQ(kept == nullptr, c.rejected == 1) << c.kind << " " << c.side;
        delete kept;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMAnalysisGroove, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

}  // namespace
