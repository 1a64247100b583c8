// Feature face removal on blocks with a blind pocket, each also as a B-surface copy: the pocket is
// filled and its volume comes back as a body; a refused removal leaves the body as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "pockets/pipeline/QVFeatureRemover.h"

namespace {

using pipelinetest::BlindPocketPart;
using pipelinetest::VolumeOf;

AQVList<int> PocketFaces(const BlindPocketPart& part, size_t pocket) {
    AQVList<int> faces;
    faces.Add(part.pockets[pocket].floor);
    for (int wall : part.pockets[pocket].walls)
        faces.Add(wall);
    return faces;
}


class FeatureRemovalTest : public ::testing::TestWithParam<bool> {};

TEST_P(FeatureRemovalTest, FillsThePocketAndGivesItsVolume) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(GetParam());
    ASSERT_NE(part.body, 0);
    const QVFeatureRemovalRecord record(PocketFaces(part, 0), AQVList<int>(), 1);
    QVBody body(part.body);
    QVBody volume;
    const int parts = pipelinetest::PartCount();
    EXPECT_NE(QVFeatureRemover().MakeSolid(body, &record, QVFeatureRemovalOptions(), volume), 0);
    // The volume is the one body added: both working copies are gone.
    EXPECT_EQ(pipelinetest::PartCount(), parts + 1);
    EXPECT_EQ(body.GetTag(), part.body);
    EXPECT_NEAR(VolumeOf(part.body), 4000.0, 1e-3);
    EXPECT_EQ(QVBody(part.body).GetNumFaces(), 6);
    ASSERT_FALSE(volume.IsNull());
    EXPECT_NE(volume.GetTag(), part.body);
    EXPECT_NEAR(VolumeOf(volume.GetTag()), 500.0, 1e-3);
    const QVBox box = volume.GetBox();
    EXPECT_NEAR(box.low().x(), 5.0, 1e-4);
    EXPECT_NEAR(box.high().y(), 15.0, 1e-4);
    EXPECT_NEAR(box.low().z(), 5.0, 1e-4);
    EXPECT_NEAR(box.high().z(), 10.0, 1e-4);
    volume.DeleteBody();
}

TEST_P(FeatureRemovalTest, RefusedRemovalLeavesTheBodyAsItWas) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(GetParam());
    ASSERT_NE(part.body, 0);
    // Without the top face the walls of the block have nothing to close on: the kernel refuses.
    AQVList<int> faces;
    faces.Add(part.top);
    const QVFeatureRemovalRecord record(faces, AQVList<int>(), 1);
    const std::vector<int> before = miltest::FacesOf(part.body);
    QVBody body(part.body);
    QVBody volume;
    const int parts = pipelinetest::PartCount();
    EXPECT_EQ(QVFeatureRemover().MakeSolid(body, &record, QVFeatureRemovalOptions(), volume), 0);
    EXPECT_EQ(pipelinetest::PartCount(), parts);
    EXPECT_TRUE(volume.IsNull());
    EXPECT_EQ(miltest::FacesOf(part.body), before);
    EXPECT_NEAR(VolumeOf(part.body), 3500.0, 1e-3);
}

TEST_P(FeatureRemovalTest, BossRecordGivesTheMaterialTakenAway) {
    const BlindPocketPart part = pipelinetest::MakeBossBlock(GetParam());
    ASSERT_NE(part.body, 0);
    // The boss's sides and top; with the local check on.
    const QVFeatureRemovalRecord record(PocketFaces(part, 0), AQVList<int>(), 2);
    QVFeatureRemovalOptions options;
    options.localCheck = 1;
    QVBody body(part.body);
    QVBody volume;
    EXPECT_NE(QVFeatureRemover().MakeSolid(body, &record, options, volume), 0);
    EXPECT_NEAR(VolumeOf(part.body), 4000.0, 1e-3);
    ASSERT_FALSE(volume.IsNull());
    EXPECT_NEAR(VolumeOf(volume.GetTag()), 400.0, 1e-3);
    EXPECT_NEAR(volume.GetBox().low().z(), 10.0, 1e-4);
    volume.DeleteBody();
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, FeatureRemovalTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BSurface" : "Analytic"; });

TEST(FeatureRemoverTest, NullRecordsAndTheBodyOnlyForms) {
    const BlindPocketPart part = pipelinetest::MakeBlindPocketBlock(false);
    ASSERT_NE(part.body, 0);
    QVBody body(part.body);
    QVBody volume;
    const QVFeatureRemover remover;
    EXPECT_EQ(remover.MakeSolid(body, nullptr, QVFeatureRemovalOptions(), volume), 0);
    EXPECT_EQ(remover.RemoveFaces(body, nullptr, QVFeatureRemovalOptions()), 0);
    EXPECT_EQ(remover.MakeBodyFromFaces(body, nullptr, volume, 0), 0);
    EXPECT_TRUE(volume.IsNull());

    // A body in the in-out argument is kept and nothing is made.
    const QVFeatureRemovalRecord record(PocketFaces(part, 0), AQVList<int>(), 1);
    QVBody held(part.body);
    EXPECT_EQ(remover.MakeBodyFromFaces(body, &record, held, 0), 1);
    EXPECT_EQ(held.GetTag(), part.body);

    // The removal without a volume: the out body comes back null although the faces went.
    QVBody out = QVBody(part.body);
    EXPECT_NE(remover.RemoveFacesOnly(body, &record, QVFeatureRemovalOptions(), &out), 0);
    EXPECT_TRUE(out.IsNull());
    EXPECT_NEAR(VolumeOf(part.body), 4000.0, 1e-3);
}

TEST(FeatureRemoverTest, RecordKeepsEachFaceOnceAndTheCurvePairSwaps) {
    AQVList<int> faces;
    for (int f : {7, 3, 7, 9, 3})
        faces.Add(f);
    const QVFeatureRemovalRecord record(faces, faces, 2);
    ASSERT_EQ(record.GetFeatureFaces().GetCount(), 3);
    EXPECT_EQ(record.GetFeatureFaces()[0], 7);
    EXPECT_EQ(record.GetFeatureFaces()[2], 9);
    EXPECT_EQ(record.GetSecondFaces().GetCount(), 3);
    EXPECT_EQ(record.GetKind(), 2);

    QVCurvePair pair{QVCurve(11), QVCurve(12), 1, 2};
    pair.Swap();
    EXPECT_EQ(pair.first.GetTag(), 12);
    EXPECT_EQ(pair.second.GetTag(), 11);
    EXPECT_EQ(pair.firstValue, 2);
    EXPECT_EQ(pair.secondValue, 1);
}

} // namespace
