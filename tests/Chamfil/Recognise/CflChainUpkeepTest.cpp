// Chains beyond their tree: the tangent-corner test of concave blends, the upkeep of the blends'
// records after the body changed, and the classification of a chain's blend geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CflFixtures.h"
#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MilFixtures.h"
#include "featuremodel/CflRecords.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<int> UpkeepTags(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

// A blend of the type with the geometry on the face (0: no record face), with `edges` empty edge
// records and the record's orientation.
std::unique_ptr<CflFeature> Blend(int type, CflGeom* geom, int face = 0, int edges = 0, int orientation = 0) {
    AQVList<int> faces;
    if (face) faces.Append(face);
    auto* data = new CflFeatureData(faces, AQVList<int>(), AQVList<int>(), AQVList<int>(), AQVList<int>());
    data->SetOrientation(orientation);
    auto* records = new AQVList<CflEdgeFeature*>;
    for (int i = 0; i < edges; ++i) records->Append(new CflEdgeFeature);
    return std::make_unique<CflFeature>(type, 1, data, geom, records);
}

TEST(ChainBlendKind, FromTheGeometryOfTheBlends) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, CflGeom*>> blends;  // type and geometry
        int kind;
    };
    const double r[1] = {1.0};
    const Case cases[] = {
        {"no blends", {}, 0},
        {"fillets", {{1, new CflConstEdgeFillet(2.0, kPi / 2)}, {1, new CflConstEdgeFillet(3.0, kPi / 2)}}, 1},
        {"a variable fillet",
         {{1, new CflConstEdgeFillet(2.0, kPi / 2)}, {1, new CflVariableEdgeFillet(r, nullptr, 1, QVVector())}},
         2},
        {"one chamfer", {{2, new CflEdgeChamfer(0.5, 1.0, 1.0)}}, 3},
        {"crosswise chamfers", {{2, new CflEdgeChamfer(0.5, 1.0, 1.0)}, {2, new CflEdgeChamfer(1.0, 0.5, 1.0)}}, 3},
        {"one common angle", {{2, new CflEdgeChamfer(0.5, 1.0, 1.0)}, {2, new CflEdgeChamfer(0.5, 0.8, 1.0)}}, 3},
        {"no common angle", {{2, new CflEdgeChamfer(0.5, 1.0, 1.0)}, {2, new CflEdgeChamfer(0.7, 0.8, 1.0)}}, 4},
        {"two common angles",
         {{2, new CflEdgeChamfer(0.5, 1.0, 1.0)},
          {2, new CflEdgeChamfer(0.5, 0.8, 1.0)},
          {2, new CflEdgeChamfer(0.6, 1.0, 1.0)}},
         4},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CflFeature>> blends;
        for (const auto& b : c.blends) blends.push_back(Blend(b.first, b.second));
        CflLeafChain chain;
        for (const auto& b : blends) chain.AddFeature(b.get());
        EXPECT_EQ(GetChainBlendKind(&chain), c.kind) << c.name;
    }
    EXPECT_EQ(GetChainBlendKind(nullptr), 0);
}

// With the common angle 0.5, a chamfer whose record is oriented to the side where its angle is not
// 0.5 is turned round, its edge records with it; one oriented to its 0.5 side stays.
TEST(ChainBlendKind, ChamfersAreTurnedTowardsTheCommonAngle) {
    std::vector<std::unique_ptr<CflFeature>> blends;
    blends.push_back(Blend(2, new CflEdgeChamfer(0.5, 1.0, 1.0), 0, 0, 1));
    blends.push_back(Blend(2, new CflEdgeChamfer(0.5, 0.8, 1.0), 0, 0, 1));
    blends.push_back(Blend(2, new CflEdgeChamfer(1.0, 0.5, 1.0), 0, 2, 1));
    blends.push_back(Blend(2, new CflEdgeChamfer(0.9, 0.5, 1.0), 0, 1, 2));
    CflLeafChain chain;
    for (const auto& b : blends) chain.AddFeature(b.get());
    EXPECT_EQ(GetChainBlendKind(&chain), 3);
    const int orientations[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(blends[i]->GetData()->GetOrientation(), orientations[i]) << i;
    const AQVList<CflEdgeFeature*>& turned = *blends[2]->GetEdgeFeatures();
    for (int k = 0; k < turned.GetCount(); ++k) EXPECT_EQ(turned[k]->GetSide(), 2);
    EXPECT_EQ((*blends[3]->GetEdgeFeatures())[0]->GetSide(), 0);
}

// A cap of the block with a rounded corner runs from a side plane tangentially onto the fillet's
// cylinder: as the face of a concave blend it has a tangent corner between different surfaces.
TEST(ChainTangentCorners, OnlyConcaveBlendsWithTangentCornersBetweenSurfacesFail) {
    miltest::StartKernel();
    const miltest::Prism rounded = miltest::MakeFilletedBlock();
    const miltest::Prism square = miltest::MakeBlockPrism();
    struct Case {
        const char* name;
        int face;
        double radius;  // negative: concave
        int simple;
    } cases[] = {
        {"concave on the rounded cap", rounded.cap0, -2.0, 0},
        {"convex on the rounded cap", rounded.cap0, 2.0, 1},
        {"concave on the square cap", square.cap0, -2.0, 1},
        {"concave on the fillet face", rounded.sides[2], -2.0, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CflFeature> blend = Blend(1, new CflConstEdgeFillet(c.radius, kPi / 2), c.face);
        CflLeafChain chain;
        chain.AddFeature(blend.get());
        EXPECT_EQ(chain.HasSimpleTangentCorners(), c.simple) << c.name;
    }
    CflLeafChain empty;
    EXPECT_EQ(empty.HasSimpleTangentCorners(), 1);
}

// A top blend whose side-1 faces and springs are gone (as after a removal next to it) takes the
// sides of its first cross neighbour that has both; the others keep theirs.
TEST(ChainUpkeep, AnEmptiedSideTakesTheSidesOfACrossNeighbour) {
    miltest::StartKernel();
    const miltest::Prism prism = cfltest::MakeRoundedCornerPrism();
    cfltest::RoundEdges(prism.body, prism.topEdges, 0.5);
    AQVList<CflFeature*> blends;
    ASSERT_EQ(aqv_cfl_recognize_body_fillets(prism.body, blends, nullptr).GetCode(), 0);
    AQVList<CflChain*> chains;
    ASSERT_EQ(aqv_cfl_build_chains(blends, chains, nullptr).GetCode(), 0);
    CflFeature* emptied = nullptr;
    for (int i = 0; i < blends.GetCount() && !emptied; ++i)
        if (blends[i]->GetTopologicalType() == 1 && blends[i]->GetCrossNeighbours().GetCount() > 0 &&
            blends[i]->GetLeafChain())
            emptied = blends[i];
    ASSERT_NE(emptied, nullptr);
    CflFeature* neighbour = emptied->GetCrossNeighbours()[0];
    ASSERT_GT(neighbour->GetData()->GetSide1Faces().GetCount(), 0);
    ASSERT_GT(neighbour->GetData()->GetSide2Faces().GetCount(), 0);
    std::vector<int> expected = UpkeepTags(neighbour->GetData()->GetSide1Faces());
    for (int f : UpkeepTags(neighbour->GetData()->GetSide2Faces()))
        if (std::find(expected.begin(), expected.end(), f) == expected.end()) expected.push_back(f);
    const std::vector<int> side2 = UpkeepTags(emptied->GetData()->GetSide2Faces());
    emptied->GetData()->GetSide1Faces().RemoveAll();
    emptied->GetData()->GetSide1Edges().RemoveAll();

    CflChain* root = emptied->GetLeafChain()->GetRoot();
    root->UpdateFeatureData();
    EXPECT_EQ(UpkeepTags(emptied->GetData()->GetSide1Faces()), expected);
    EXPECT_EQ(UpkeepTags(emptied->GetData()->GetSide2Faces()), side2);
    chains.DeleteAll();
    blends.DeleteAll();
    aqv_cfl_terminate();
}

}  // namespace
