// The whole-list parameter run at the end of the cluster mapping flow: the features the flow
// appended, and those chained behind them, get their draft, machining type and sub-type again
// from their faces, while features the list held before the flow are left alone. On the block with
// the sharp pocket made with OCCT (also with every face a B-surface).
#include <gtest/gtest.h>

#include <vector>

#include "BlindFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

class ListParameters : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

// A pocket over the sharp pocket's faces with draft values the passes must overwrite.
CMfgMillingFeature* StalePocket(const blindtest::Part& part) {
    const std::vector<int> walls = blindtest::PocketWalls(part);
    const int floor = blindtest::PlanarFace(part, blindtest::kUp, QVPosition(10, 10, 5));
    CMfgFeatureFactory factory;
    auto* f = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(4, nullptr));
    f->SetCSFs(pockettest::Ints(walls));
    f->SetCEFs(pockettest::Ints({floor}));
    f->SetFaceIds5(pockettest::Ints({floor}));
    const double axis[3] = {0, 0, -1};
    f->SetAxis(axis);
    f->SetMaxDepth(5.0);
    f->SetEndType(1);
    f->SetVolumeType(1);
    f->SetDraftType(7);
    f->SetDraftAngle(0.4);
    return f;
}

} // namespace

TEST_P(ListParameters, AppendedFeaturesAndTheirChainsGetTheirParametersAgain) {
    const blindtest::Part part = blindtest::MakePart(blindtest::Shape::Sharp, GetParam());
    ASSERT_NE(part.body, 0);
    CMfgMillingFeature* before = StalePocket(part);
    CMfgMillingFeature* appended = StalePocket(part);
    CMfgMillingFeature* chained = StalePocket(part);
    appended->SetNextFeature(chained);
    CMfgPtrList features;
    features.AddTail(before);
    features.AddTail(appended);
    CMfgMcPocketMapper mapper;
    mapper.ComputeListParameters(features, 1);
    // The straight walls of the pocket: a uniform draft of 0.
    for (CMfgMillingFeature* f : {appended, chained}) {
        EXPECT_EQ(f->GetDraftType(), 1);
        EXPECT_NEAR(f->GetDraftAngle(), 0.0, 1e-9);
    }
    EXPECT_EQ(before->GetDraftType(), 7);
    EXPECT_DOUBLE_EQ(before->GetDraftAngle(), 0.4);
    delete before;
    delete appended;
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, ListParameters, ::testing::Bool());
