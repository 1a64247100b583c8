// The profiles of a feature whose record carries the profile flag: the general profile builder
// cuts the feature's walls and corner rounds at both ends first, and the record's own sheet road
// runs only when that leaves no bottom sheet. On the pocket with rounded vertical corners made with
// OCCT (also with every face a B-surface).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

using blindtest::Part;
using blindtest::PlanarFace;
using pockettest::Ints;

namespace {

class FeatureProfileBuilder : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

} // namespace

// The record has no bottom fillets, so its own road builds nothing: with the profile flag the
// feature still gets both sheets, a rounded 10 x 10 square at the floor (z = 5) and at the top
// (z = 10). Without the flag, or with a bottom sheet already on the feature, nothing is built.
TEST_P(FeatureProfileBuilder, WallsCutAtBothEndsBeforeTheRecordsRoadTable) {
    const Part part = blindtest::MakePart(blindtest::Shape::CornerRadii, GetParam());
    const std::vector<int> walls = blindtest::PocketWalls(part);
    const std::vector<int> corners = blindtest::CurvedFaces(part);
    const int floor = PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    const int top = PlanarFace(part, blindtest::kUp, QVPosition(1, 1, 10));
    ASSERT_TRUE(walls[0] && walls[1] && walls[2] && walls[3] && floor && top);
    ASSERT_EQ(corners.size(), 4u);
    struct Case {
        const char* name;
        int profileFlag;
        bool preset;
        bool built;
    };
    for (const Case& c : {Case{"profile flag", 1, false, true}, Case{"no profile flag", 0, false, false},
                          Case{"sheet already there", 1, true, false}}) {
        CMfgFeatureFactory factory;
        std::unique_ptr<CMfgFeature> feature(factory.CreateFeature(4, nullptr));
        auto* pocket = dynamic_cast<CMfgMillingFeature*>(feature.get());
        ASSERT_NE(pocket, nullptr);
        const double down[3] = {0, 0, -1};
        pocket->SetAxis(down);
        pocket->SetEndType(1);
        pocket->SetMaxDepth(5.0);
        pocket->SetCSFs(Ints(walls));
        pocket->SetSFFs(Ints(corners));
        pocket->SetCEFs(Ints({floor}));
        pocket->SetSEFs(Ints({top}));
        pocket->SetFaceIds5(Ints({floor}));
        pocket->SetFaceIds6(Ints({top}));
        int preset = 0;
        if (c.preset) {
            preset = CreateFaceSheetBody(QVFace(floor)).GetTag();
            pocket->SetBottomProfileSheet(preset);
        }
        CMfgMcPocketInfo record;
        record.m_pocketIntC = c.profileFlag;
        record.m_cefFaces = Ints({floor});
        CMfgMcPocketMapper mapper;
        mapper.CompleteFeatureProfiles(&record, pocket);
        if (c.preset) {
            EXPECT_EQ(pocket->GetBottomProfileSheet(), preset) << c.name;
            EXPECT_EQ(pocket->GetTopProfileSheet(), 0) << c.name;
            QVBody(preset).DeleteBody();
            pocket->SetBottomProfileSheet(0);
            continue;
        }
        EXPECT_EQ(pocket->GetBottomProfileSheet() != 0, c.built) << c.name;
        EXPECT_EQ(pocket->GetTopProfileSheet() != 0, c.built) << c.name;
        if (!c.built)
            continue;
        const double pi = std::acos(-1.0);
        for (int sheet : {pocket->GetBottomProfileSheet(), pocket->GetTopProfileSheet()}) {
            EXPECT_NEAR(QVBody(sheet).GetFirstFace().GetArea(0.001), 100.0 - 4.0 * (4.0 - pi), 1e-2) << c.name;
        }
        EXPECT_NEAR(QVBody(pocket->GetBottomProfileSheet()).GetBox().low().z(), 5.0, 1e-6) << c.name;
        EXPECT_NEAR(QVBody(pocket->GetTopProfileSheet()).GetBox().low().z(), 10.0, 1e-6) << c.name;
        EXPECT_NE(pocket->GetBottomShape(), nullptr) << c.name;
        EXPECT_NE(pocket->GetTopShape(), nullptr) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, FeatureProfileBuilder, ::testing::Bool());
