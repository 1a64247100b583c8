// The hole option records: the page record's defaults, labels and range checks, the step records'
// own defaults and unit conversion, and the mapper's filling of the step records from the page.
#include <gtest/gtest.h>

#include <string>

#include "featuremodel/CMfgRecognitionOptions.h"
#include "featuremodel/HoleOptionPage.h"
#include "holes/HoleRecognizerOptions.h"

namespace {

// Checks plain option values, without building a body, along the path they take from the page
// record to the step records. The page record is read and written through a table of named fields,
// each with accessors that pass the value as a double. The step records start from defaults of
// their own, and the Fill functions then overwrite them from a page record, converting or
// combining some values on the way. The last test passes a page record through
// CMfgRecognitionOptions and back.
TEST(HoleOptionPage, DefaultsOfEveryField) {
    struct Case {
        const char* field;
        double value;
    } cases[] = {
        {"HolePositionTolerance", 0.001}, {"AngleTolerance", 0.001}, {"ToleranceFactor", 4},
        {"ObstructionCheckSamples", 5}, {"UpperLimitDiameter", 1000000.0}, {"VertexPropagation", 0},
        {"SplitHoles", 0}, {"AssociateFilletInformation", 0}, {"UserDefinedCompoundHole", 0},
        {"CoaxialHoleChainsAcrossLayers", 0}, {"MatchingCoaxialHoles", 0}, {"DisconnectedHoles", 0},
        {"SphericalHole", 0}, {"PartialHole", 1}, {"MinimumWrapAngle", 180.0}, {"PartialHoleWithInteraction", 0},
        {"HoleWithProtrusion", 0}, {"Boss", 0}, {"MixedTypeHole", 0}, {"PartialBoss", 0}, {"VoidRegion", 0},
        {"SplitInaccessibleHoleChain", 0}, {"CorrectHoleChainAxis", 0}, {"InaccessibleHolesAsGrooves", 0},
    };
    int count = 0;
    const HoleOptionPageField* fields = GetHoleOptionPageFields(&count);
    // Fatal on purpose: the loop below indexes cases by count, so a field table longer than the
    // list would read past its end. A new page field needs a row here, at the same position.
    ASSERT_EQ(count, static_cast<int>(sizeof(cases) / sizeof(cases[0])));
    const HoleRecognitionOptions defaults;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].field);
        EXPECT_STREQ(fields[i].field, cases[i].field);  // the page's order
        EXPECT_EQ(fields[i].get(defaults), cases[i].value);
        // Each field's accessors reach its own member only.
        HoleRecognitionOptions changed;
        // The setter has to store the number as given, even outside the field's usual range: a
        // switch goes from 0 to 7 and the wrap angle from 180 to 187.
        fields[i].set(changed, cases[i].value + 7);
        // Reading back every field, not just the changed one, catches two table entries that share
        // a member: the second would also show the extra 7.
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(fields[j].get(changed), cases[j].value + (i == j ? 7 : 0)) << fields[j].field;
    }
}

TEST(HoleOptionPage, LabelsGroupsAndTooltipsAsThePageShowsThem) {
    // The strings are compared character by character, so trailing spaces, line breaks and
    // spelling are all part of what is expected. Two of the labels end in a space and the others
    // do not. A null tooltip means the field must have none, not an empty one.
    struct Case {
        const char* field;
        const char* label;
        const char* group;
        const char* tooltip;
    } cases[] = {
        {"ObstructionCheckSamples", "Number Of Obstruction Check Samples ", "Tolerances and Factors",
         "Set here the number of obstruction check samples\nto recognize coaxial hole chains"},
        {"VoidRegion", "Void Region ", "Recognize", "Optionally recognize void regions"},
        {"AngleTolerance", "Angle Tolerance", "Tolerances and Factors",
         "Set here angle tolerance \nThe tolerance is used by drilling feature recongition module"},
        {"SplitHoles", "Split Holes", "Combine", "Optionally combine the hole features split by other hole features"},
        {"VertexPropagation", "Vertex Propagation", "Allow", "Allow vertex propagation while chaining"},
        {"InaccessibleHolesAsGrooves", "Inaccessible Holes As Grooves", "Recognize", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const HoleOptionPageField* f = FindHoleOptionPageField(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->label, c.label);
        EXPECT_STREQ(f->group, c.group);
        if (c.tooltip)
            EXPECT_STREQ(f->tooltip, c.tooltip);
        else
            EXPECT_EQ(f->tooltip, nullptr);
    }
    EXPECT_EQ(FindHoleOptionPageField("NoSuchOption"), nullptr);
    EXPECT_STREQ(kHoleOptionsTooltipTitle, "Hole Feature Recognition");
}

TEST(HoleOptionPage, RangeChecks) {
    // Both limits are inclusive: 0 to 360 for the wrap angle and 1 to 10000 for the samples.
    // UpperLimitDiameter takes even a negative value, and an unknown field name is answered with 0
    // like a rejected value.
    struct Case {
        const char* field;
        double value;
        int accepted;
    } cases[] = {
        {"MinimumWrapAngle", -0.5, 0},        {"MinimumWrapAngle", 0.0, 1},          {"MinimumWrapAngle", 360.0, 1},
        {"MinimumWrapAngle", 360.5, 0},       {"ObstructionCheckSamples", 0, 0},    {"ObstructionCheckSamples", 1, 1},
        {"ObstructionCheckSamples", 10000, 1}, {"ObstructionCheckSamples", 10001, 0}, {"UpperLimitDiameter", -5.0, 1},
        {"NoSuchOption", 1.0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsHoleOptionValueAccepted(c.field, c.value), c.accepted) << c.field << " " << c.value;
}

TEST(HoleStepOptions, OwnDefaultsDifferFromThePage) {
    const HoleRecognizerOptions recognizer;
    // The page's default is 1000000, and its sample count is 5 where the step records below have
    // 20. A step record that was never filled from a page therefore works with other limits than
    // the page shows.
    EXPECT_EQ(recognizer.GetUpperLimitDiameter(), 1e100);
    EXPECT_EQ(recognizer.GetMergeSplitFaces(), 1);
    EXPECT_EQ(recognizer.GetDepressionSense(), 1);
    EXPECT_EQ(recognizer.GetUseDirection(), 1);
    const CoaxialChainOptions coaxial;
    EXPECT_EQ(coaxial.GetObstructionSamples(), 20);
    EXPECT_EQ(HoleExtentOptions().GetObstructionSamples(), 20);
    const HoleSuppressionOptions suppression;
    EXPECT_EQ(suppression.GetIncludeDepressions(), 1);
    EXPECT_EQ(suppression.GetIncludeProtrusions(), 0);
    EXPECT_EQ(suppression.GetFifthSwitch(), 1);
    const HoleChainBuilderOptions builder;
    EXPECT_EQ(builder.GetBoss(), 1);
    EXPECT_EQ(builder.GetDirectionOnly(), 1);
}

TEST(HoleStepOptions, MinimumWrapAngleIsSetInDegreesAndKeptInRadians) {
    HoleChainBuilderOptions options;
    // The comparison is exact, so the default must be this 13-decimal constant; a pi of full
    // double precision would fail.
    EXPECT_EQ(options.GetMinimumWrapAngle(), 3.1415926535898);
    // The setter takes degrees and the getter returns radians, so a value read from one record
    // must not be passed straight to another's setter: 180 degrees would come back as 3.14
    // degrees, about 0.055 radians.
    options.SetMinimumWrapAngle(90.0);
    EXPECT_DOUBLE_EQ(options.GetMinimumWrapAngle(), 3.1415926535898 / 2);
}

TEST(HoleStepOptions, CopiesKeepDirectionAndFlagTogether) {
    HoleRecognizerOptions a;
    const double d[3] = {0, 1, 0};
    // The flag is 0 here because a new record has 1; a copy that lost it would fall back to 1 and
    // be noticed.
    a.SetDirection(d, 0);
    a.SetPositionTolerance(0.02);
    const HoleRecognizerOptions b(a);
    HoleRecognizerOptions c;
    // The values pass through the copy constructor and then through assignment, so a member
    // dropped by either one is missing in c.
    c = b;
    double got[3] = {9, 9, 9};
    c.GetDirection(got);
    EXPECT_EQ(got[1], 1.0);
    EXPECT_EQ(c.GetUseDirection(), 0);
    EXPECT_EQ(c.GetPositionTolerance(), 0.02);
}

TEST(HoleStepOptions, TheMapperFillsTheStepRecordsFromThePage) {
    HoleRecognitionOptions page;
    page.SetHolePositionTolerance(0.01);
    page.SetAngleTolerance(0.02);
    page.SetToleranceFactor(8);
    page.SetObstructionCheckSamples(7);
    page.SetUpperLimitDiameter(50.0);
    page.SetVertexPropagation(1);
    page.SetDisconnectedHoles(1);
    page.SetSphericalHole(1);
    page.SetPartialHole(0);
    page.SetMinimumWrapAngle(90.0);
    page.SetPartialBoss(1);
    page.SetVoidRegion(1);
    // A value other than 0 or 1 shows that the mapper reduces this field to a switch: the coaxial
    // record must end up with 1, not 3.
    page.SetCoaxialHoleChainsAcrossLayers(3);
    page.SetCorrectHoleChainAxis(1);

    HoleRecognizerOptions recognizer;
    recognizer.SetMergeSplitFaces(0);  // not filled from the page: back to its default
    // The second argument does not come from the page. It ends up as the depression sense, where 0
    // replaces the record's own default of 1.
    FillHoleRecognizerOptions(page, 0, recognizer);
    EXPECT_EQ(recognizer.GetPositionTolerance(), 0.01);
    EXPECT_EQ(recognizer.GetAngleTolerance(), 0.02);
    EXPECT_EQ(recognizer.GetUpperLimitDiameter(), 50.0);
    EXPECT_EQ(recognizer.GetVertexPropagation(), 1);
    EXPECT_EQ(recognizer.GetDepressionSense(), 0);
    EXPECT_EQ(recognizer.GetMergeDisconnectedHoles(), 1);
    EXPECT_EQ(recognizer.GetRecognizeSphericalHole(), 1);
    EXPECT_EQ(recognizer.GetRecognizePartialBoss(), 1);
    // The recognizer keeps boss and partial boss apart, so with only the partial switch set this
    // stays 0, while the chain builder merges the two.
    EXPECT_EQ(recognizer.GetRecognizeBoss(), 0);
    EXPECT_EQ(recognizer.GetMergeSplitFaces(), 1);

    struct DirectionCase {
        const char* name;
        const double* direction;
        double z;
        int flag;
    };
    const double up[3] = {0, 0, 1}, none[3] = {0, 0, 0};
    // A zero vector counts as no direction, just like a null pointer: both give a zero direction
    // and set the direction-only flag to 1. A usable direction is stored and clears the flag.
    const DirectionCase directions[] = {{"set-up direction", up, 1.0, 0}, {"null vector", none, 0.0, 1},
                                        {"no direction", nullptr, 0.0, 1}};
    for (const DirectionCase& c : directions) {
        SCOPED_TRACE(c.name);
        HoleChainBuilderOptions builder;
        FillHoleChainBuilderOptions(page, c.direction, builder);
        // Starting from 9 proves that GetDirection writes the zeros expected in the last two
        // cases.
        double got[3] = {9, 9, 9};
        builder.GetDirection(got);
        EXPECT_EQ(got[2], c.z);
        EXPECT_EQ(builder.GetDirectionOnly(), c.flag);
        EXPECT_EQ(builder.GetPositionTolerance(), 0.01);
        EXPECT_EQ(builder.GetToleranceFactor(), 8);
        EXPECT_EQ(builder.GetPartialHole(), 0);
        EXPECT_DOUBLE_EQ(builder.GetMinimumWrapAngle(), 3.1415926535898 / 2);
        EXPECT_EQ(builder.GetBoss(), 1);  // from the partial boss switch
        EXPECT_EQ(builder.GetCorrectHoleChainAxis(), 1);
    }
    // With neither boss switch set on the page, the mapper has to write 0 over the builder's own
    // default of 1.
    HoleRecognitionOptions noBoss;
    HoleChainBuilderOptions builder;
    FillHoleChainBuilderOptions(noBoss, nullptr, builder);
    EXPECT_EQ(builder.GetBoss(), 0);

    HoleSuppressionOptions suppression;
    FillHoleSuppressionOptions(page, suppression);
    EXPECT_EQ(suppression.GetAllowVoidRegion(), 1);
    // This switch is 1 in a new suppression record, so the 0 comes from the fill.
    EXPECT_EQ(suppression.GetFifthSwitch(), 0);
    EXPECT_EQ(suppression.GetIncludeDepressions(), 1);

    CoaxialChainOptions coaxial;
    FillCoaxialChainOptions(page, coaxial);
    EXPECT_EQ(coaxial.GetObstructionSamples(), 7);
    EXPECT_EQ(coaxial.GetAcrossLayers(), 1);
}

TEST(HoleStepOptions, RecognitionOptionsCarryThePageRecord) {
    HoleRecognitionOptions page;
    page.SetMinimumWrapAngle(45.0);
    page.SetBoss(1);
    CMfgRecognitionOptions options;
    options.SetHoleOptions(page);
    HoleRecognitionOptions back;
    options.GetHoleOptions(back);
    // The page record keeps the angle in degrees, so 45 comes back unchanged; the conversion to
    // radians belongs to the chain builder record.
    EXPECT_EQ(back.GetMinimumWrapAngle(), 45.0);
    EXPECT_EQ(back.GetBoss(), 1);
}

}  // namespace
