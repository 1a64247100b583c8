// The turn recognition parameters and their filling from the turn options.
#include <gtest/gtest.h>

#include <limits>

#include "featuremodel/CMfgRecognitionOptions.h"
#include "turning/callback/TqvRecognitionParams.h"

namespace {

TEST(TurnRecognitionParams, AFreshRecordHoldsTheDefaults) {
    const TqvRecognitionParams p;
    EXPECT_EQ(p.GetPrePassSwitch(), 1);
    EXPECT_EQ(p.GetTemplateMatchingSwitch(), 1);
    EXPECT_EQ(p.GetPostPassSwitch(), 1);
    EXPECT_EQ(p.GetFirstTolerance(), 0.01);
    EXPECT_EQ(p.GetSecondTolerance(), 0.5);
    // The five flags are summed so that one comparison with 0 covers them all.
    EXPECT_EQ(p.IsGrooveBaseWidthSet() + p.IsInnerGrooveBaseWidthSet() + p.IsOuterGrooveBaseWidthSet() +
                  p.IsFaceGrooveBaseWidthSet() + p.IsGrooveLeadAngleSet(),
              0);
    // The inner, outer and face widths start at the largest double, so as upper limits they
    // exclude nothing, while the general width starts at 0.0.
    EXPECT_EQ(p.GetInnerGrooveBaseWidth(), std::numeric_limits<double>::max());
    EXPECT_EQ(p.GetOuterGrooveBaseWidth(), std::numeric_limits<double>::max());
    EXPECT_EQ(p.GetFaceGrooveBaseWidth(), std::numeric_limits<double>::max());
    EXPECT_EQ(p.GetGrooveBaseWidth(), 0.0);
    EXPECT_EQ(p.GetMaxVeeGrooveAngle(), 60.0);
    EXPECT_EQ(p.GetContourGrooves(), 1);
    EXPECT_EQ(p.GetProfileDefinitionPath(), nullptr);
}

TEST(TurnRecognitionParams, PathsAndFacesAreCopied) {
    TqvRecognitionParams p;
    p.SetProfileDefinitionPath("a.def");
    p.SetProfileDefinitionPath("b.def");
    EXPECT_STREQ(p.GetProfileDefinitionPath(), "b.def");
    p.SetProfileDefinitionPath("");
    EXPECT_EQ(p.GetProfileDefinitionPath(), nullptr);
    AQVList<int> faces, out;
    // The list holds 3 twice and out starts with a 9. A final count of 2 means that the duplicate
    // was dropped and the old content of out replaced, leaving 3 and 4.
    for (int f : {3, 4, 3}) faces.Append(f);
    out.Append(9);
    p.SetFaces(faces);
    p.GetFaces(out);
    EXPECT_EQ(out.GetCount(), 2);
}

TEST(TurnRecognitionParams, TheOptionsFillWhatTheyMarkAsSet) {
    for (const int suppress : {0, 1}) {
        CMfgTurnOptions options;
        options.SetSuppressFilletsAndChamfers(suppress);
        // Only the inner width is set here, so its flag must become 1 and its value 2.5. The outer
        // flag is compared with the options' own flag, so the test doesn't depend on that default.
        options.SetMaxIdGrooveBaseWidth(2.5);
        TqvRecognitionParams p;
        FillRecognitionParams(options, p);
        // Suppressing blends lowers the two tolerances from 0.01 and 0.5 to 0.001 and 0.01.
        EXPECT_EQ(p.GetFirstTolerance(), suppress ? 0.001 : 0.01);
        EXPECT_EQ(p.GetSecondTolerance(), suppress ? 0.01 : 0.5);
        EXPECT_EQ(p.IsInnerGrooveBaseWidthSet(), 1);
        EXPECT_EQ(p.GetInnerGrooveBaseWidth(), 2.5);
        EXPECT_EQ(p.IsOuterGrooveBaseWidthSet(), options.GetMaxOdGrooveBaseWidthFlag());
    }
}

}  // namespace
