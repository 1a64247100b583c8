// The local process's C-axis step with the generic milling mapper from the registry: the step
// recognizes against the process's axis, and without a plain generic milling step the generic
// features it leaves over are taken back by the mapper.
#include <gtest/gtest.h>

#include <vector>

#include "GenerMillFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "genmill/mapping/GenericMillingMapperRegistration.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMapperRegistry.h"

namespace {

struct LocalRunResult {
    int cAxisPockets = 0;   // type 5 features on the radial pocket's walls
    int otherGeneric = 0;   // category-4 features of a kind the C-axis step does not keep
    double axis[3] = {0, 0, 0};
};

LocalRunResult RunLocal(const gmtest::ShaftPart& shaft, int genericMilling) {
    RegisterGenericMillingMappers();
    CMfgLocalProcess process;
    process.SetRecognizeHoles(0);
    process.SetRecognizeCompoundHoles(0);
    process.SetRecognizePockets(0);
    process.SetIncludeFilletedPockets(0);
    process.SetRecognizeCAxisFeatures(1);
    process.SetRecognizeGenericMilling(genericMilling);
    const double direction[3] = {0, 0, 1}, point[3] = {0, 0, 0};
    process.SetCAxis(direction, point);
    process.SetSelectedFaces(gmtest::AllFaces(shaft.body));
    int work = QVBody(shaft.body).Copy().GetTag();
    int reference = shaft.body;
    CMfgPtrList features;
    process.Run(&work, features, &reference);
    RegisterMapperFactory(CMfgMapperKind::GenericMilling, nullptr);

    LocalRunResult result;
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        const int type = feature->GetType();
        if (type == 5) {
            AQVList<int> walls;
            if (auto* milling = dynamic_cast<CMfgMillingFeature*>(feature)) milling->GetCSFs(walls);
            if (walls.Find(shaft.pocketWalls[0])) {
                ++result.cAxisPockets;
                feature->GetDirection(result.axis);
            }
        } else if (feature->GetCategory() == 4 && !(type >= 52 && type <= 54)) {
            ++result.otherGeneric;
        }
    }
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    return result;
}

class LocalCAxisRun : public ::testing::TestWithParam<bool> {};

// The radial pocket of the shaft is a C-axis pocket whose axis runs from the rotation axis to it,
// with or without a plain generic milling step after the C-axis step.
TEST_P(LocalCAxisRun, TheCAxisStepRecognizesAgainstTheProcessAxis) {
    const gmtest::ShaftPart shaft = gmtest::MakeShaftPart(GetParam());
    ASSERT_NE(shaft.body, 0);
    ASSERT_FALSE(shaft.pocketWalls.empty());
    for (int genericMilling : {0, 1}) {
        SCOPED_TRACE(genericMilling);
        const LocalRunResult result = RunLocal(shaft, genericMilling);
        EXPECT_EQ(result.cAxisPockets, 1);
        EXPECT_GT(result.axis[0], 0.95);
        EXPECT_NEAR(result.axis[2], 0.0, 1e-9);
        // Without the plain step nothing but the C-axis kinds of the generic features is kept.
        if (genericMilling == 0) {
            EXPECT_EQ(result.otherGeneric, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, LocalCAxisRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurfaces" : "Analytic"; });

}  // namespace
