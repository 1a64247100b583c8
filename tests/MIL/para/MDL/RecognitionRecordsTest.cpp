// The records of user-defined feature requests and structural-feature options.
#include <gtest/gtest.h>

#include <string>

#include "MIL/para/MDL/RecognitionRecords.h"

TEST(RecognitionRecordsTest, NewOptionsHaveTheirDefaultsAndCopyWhole) {
    UdfControlOptions options;
    EXPECT_EQ(options.GetRelaxSurroundingGeometry() + options.GetRelaxGeometry() + options.GetIgnoreInnerLoopPockets() +
                  options.GetRecognizeSameSizeFeatures() + options.GetComputeFeatureOrientation() +
                  options.GetMarkSameSizedSimilarFeatures(),
              0);
    EXPECT_EQ(options.GetFirstAngle(), 0.0);
    EXPECT_EQ(options.GetSecondAngle(), 0.0);
    EXPECT_EQ(options.GetThirdAngle(), 180.0);
    options.SetRelaxGeometry(1, 90.0);
    options.SetMarkSameSizedSimilarFeatures(1);
    const UdfControlOptions copy = options;
    EXPECT_EQ(copy.GetRelaxGeometry(), 1);
    EXPECT_EQ(copy.GetThirdAngle(), 90.0);
    EXPECT_EQ(copy.GetMarkSameSizedSimilarFeatures(), 1);

    StructuralFeatControlOptions structural;
    structural.SetDirection(0, 0, -1);
    structural.SetEndSlots(1);
    StructuralFeatControlOptions other;
    other.CopyFrom(structural);
    QVVector d;
    other.GetDirection(d);
    EXPECT_EQ(d.z(), -1.0);
    EXPECT_EQ(other.GetEndSlots(), 1);
    other.Clear();
    other.GetDirection(d);
    EXPECT_EQ(d.len() + other.GetEndSlots() + other.GetEndCut() + other.GetLockingFeatures(), 0.0);
}

TEST(RecognitionRecordsTest, ARequestKeepsItsNameListsAndOptions) {
    UdfTemplateRequest request;
    UdfControlOptions options;
    EXPECT_EQ(request.GetOptions(options), 0);
    EXPECT_STREQ(request.GetName(), "");

    const struct {
        std::string name;
        int result;
        std::string kept;
    } names[] = {
        {"temp-1", 1, "temp-1"},
        {std::string(127, 'a'), 1, std::string(127, 'a')},
        {std::string(128, 'b'), 1, std::string(127, 'a')},  // too long: the name before stays
        {"", 0, ""},
    };
    for (const auto& c : names) {
        EXPECT_EQ(request.SetName(c.name.c_str()), c.result) << c.name.size();
        EXPECT_EQ(request.GetName(), c.kept);
    }
    request.SetName("temp-2");
    EXPECT_EQ(request.SetName(nullptr), 0);
    EXPECT_STREQ(request.GetName(), "");

    AQVList<int> first, second;
    first.Add(1);
    first.Add(2);
    second.Add(3);
    request.SetFaces(first);
    request.SetFaces(second);
    ASSERT_EQ(request.GetFaces().GetCount(), 1);
    EXPECT_EQ(request.GetFaces()[0], 3);
    request.SetFurtherFaces1(first);
    EXPECT_EQ(request.GetFurtherFaces1().GetCount(), 2);
    EXPECT_EQ(request.GetFurtherFaces2().GetCount(), 0);

    const int body = 77;
    request.SetBody(&body);
    EXPECT_EQ(request.GetBody(), 77);
    UdfControlOptions set;
    set.SetIgnoreInnerLoopPockets(1);
    request.SetOptions(set);
    ASSERT_EQ(request.GetOptions(options), 1);
    EXPECT_EQ(options.GetIgnoreInnerLoopPockets(), 1);
}
