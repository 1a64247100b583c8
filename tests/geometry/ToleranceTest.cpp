/*
 * Pins down the process-wide tolerances, the unit scaling, the mode switches and the comparisons
 * built on them, along with a few numeric helpers. Tolerances and switches are globals shared by
 * the tests in one process, so each test that changes them first creates a guard that restores
 * them. Switch 2 chooses relative or absolute comparison and replaces the comparison tolerances to
 * match. The switch getter and setter return 1 when they accept their arguments and 0 when they
 * refuse them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ToleranceGuard.h"
#include "geometry/QVTolerance.h"
#include "geometry/SimGeomCache.h"

namespace {

// Holds only while nothing run earlier in the process has left a changed value behind, so it also
// depends on the guards in other tests.
TEST(QVTolerance, LoadTimeValues) {
    EXPECT_EQ(UNIT_CONV_FACTOR, 1.0);
    EXPECT_EQ(QV_RESABS, 0.0001);
    EXPECT_EQ(QV_RESNOR, 1e-9);
    EXPECT_EQ(QV_SPLINE_POS_TOL, 0.0001);
    EXPECT_EQ(QV_AREA_TOLERANCE, 0.0001);
    EXPECT_EQ(QV_VOLUME_TOLERANCE, 0.0001);
    EXPECT_EQ(QV_LINEAR_RESOLUTION, 1e-8);
    EXPECT_EQ(QV_ANGULAR_RESOLUTION, 1e-11);
    EXPECT_EQ(QV_LINEAR_COMPARE_TOL, 0.001);
    EXPECT_EQ(QV_ANGULAR_COMPARE_TOL, 0.0001);
    int expected[4] = {1, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        int v = -1;
        EXPECT_EQ(GetQVGlobalMode(k, &v), 1);
        EXPECT_EQ(v, expected[k]) << "switch " << k;
    }
}

// Pi is the 15-digit value, not the closest double to pi; every angle constant derives from it.
TEST(QVTolerance, AngleConstantsUseFifteenDigitPi) {
    EXPECT_EQ(QV_PI, 3.14159265358979);
    EXPECT_NE(QV_PI, 3.141592653589793);
    EXPECT_EQ(QV_PI_2, 6.28318530717958);
    // Half of QV_PI is 1.570796326794895, while this constant is rounded to 1.5707963267949, so an
    // exact comparison with QV_PI / 2 would fail.
    EXPECT_EQ(QV_PI_by_2, 1.5707963267949);
    EXPECT_EQ(QV_DEGREE_TO_RADIAN, 3.14159265358979 / 180.0);
    EXPECT_EQ(QV_DEGREE_TO_RADIAN, 0.017453292519943278);
    EXPECT_EQ(QV_RADIAN_TO_DEGREE, 180.0 / 3.14159265358979);
    EXPECT_EQ(QV_RADIAN_TO_DEGREE, 57.29577951308238);
    EXPECT_EQ(PI, QV_PI);
    EXPECT_EQ(PI_2, QV_PI_2);
    EXPECT_EQ(PI_by_2, QV_PI_by_2);
    EXPECT_EQ(DEGREE_TO_RADIAN, QV_DEGREE_TO_RADIAN);
    EXPECT_EQ(RADIAN_TO_DEGREE, QV_RADIAN_TO_DEGREE);
    EXPECT_EQ(MAX_CONE_APEX_ANGLE, 1.5);
}

TEST(QVTolerance, ComputeScalesOnlyResabsAndSplineTolerance) {
    ToleranceGuard guard;
    for (int call = 0; call < 2; ++call) { // repeated calls do not compound
        ComputeQVTolerances(25.4);
        EXPECT_EQ(UNIT_CONV_FACTOR, 25.4);
        // Scaling starts from the default: 0.0001 * 25.4 = 0.00254. Scaling the current value
        // instead would give 0.064516 on the second pass.
        EXPECT_DOUBLE_EQ(QV_RESABS, 0.00254);
        EXPECT_DOUBLE_EQ(QV_SPLINE_POS_TOL, 0.00254);
        EXPECT_EQ(QV_RESNOR, 1e-9);
        EXPECT_EQ(QV_AREA_TOLERANCE, 0.0001);
        EXPECT_EQ(QV_VOLUME_TOLERANCE, 0.0001);
    }
    ComputeQVTolerances(1.0);
    EXPECT_EQ(QV_RESABS, 0.0001);
    EXPECT_EQ(QV_SPLINE_POS_TOL, 0.0001);

    // A value changed by an earlier caller is reset before scaling.
    QV_RESABS = 0.5;
    ComputeQVTolerances(2.0);
    EXPECT_DOUBLE_EQ(QV_RESABS, 0.0002);

    // Zero and negative factors are stored and applied like any other.
    ComputeQVTolerances(-2.0);
    EXPECT_EQ(UNIT_CONV_FACTOR, -2.0);
    EXPECT_DOUBLE_EQ(QV_RESABS, -0.0002);
}

TEST(QVTolerance, SetDefaultKeepsUnitFactor) {
    ToleranceGuard guard;
    ComputeQVTolerances(10.0);
    QV_SPLINE_POS_TOL = 7.0;
    SetDefaultQVTolerances();
    // Only the tolerances go back to their defaults. The factor stays 10 although QV_RESABS is no
    // longer scaled by it.
    EXPECT_EQ(UNIT_CONV_FACTOR, 10.0);
    EXPECT_EQ(QV_RESABS, 0.0001);
    EXPECT_EQ(QV_SPLINE_POS_TOL, 0.0001);
}

// One comparison: relative is the value given to switch 2, and linearEqual is the expected result.
struct CompareCase {
    int relative;
    double value;
    double reference;
    int linearEqual;
};

TEST(QVTolerance, LinearEqualRelativeAndAbsolute) {
    ToleranceGuard guard;
    const CompareCase cases[] = {
        {1, 100.05, 100.0, 1},  {1, 100.2, 100.0, 0}, {1, 0.5004, 0.5, 1},
        {1, 0.5006, 0.5, 0},    {1, 1001.0, 1000.0, 1}, // the bound itself counts as equal
        {1, -1.0, -1.0, 0},     // a negative reference makes the tolerance negative
        {0, 100.05, 100.0, 0},  {0, 1.0 + 5e-9, 1.0, 1}, {0, 1.0 + 2e-8, 1.0, 0}, {0, 1e-8, 0.0, 1},
    };
    for (const CompareCase& c : cases) {
        // Set for each case because the table mixes modes. In relative mode the tolerance is 0.001
        // times the reference: for 100 it is 0.1, so 100.05 passes and 100.2 fails. In absolute
        // mode it is 1e-8 whatever the reference.
        ASSERT_EQ(SetQVGlobalMode(2, c.relative), 1);
        EXPECT_EQ(IsQVLinearEqual(c.value, c.reference), c.linearEqual)
            << "relative " << c.relative << " value " << c.value << " reference " << c.reference;
    }
}

TEST(QVTolerance, AngularAndZeroTestsFollowTheMode) {
    ToleranceGuard guard;
    ASSERT_EQ(SetQVGlobalMode(2, 1), 1);
    EXPECT_EQ(IsQVAngularEqual(1.00005, 1.0), 1);
    EXPECT_EQ(IsQVAngularEqual(1.0002, 1.0), 0);
    EXPECT_EQ(IsQVLinearZero(0.0005), 1);
    // Zero tests look at the magnitude and have no reference to scale by, so the factor 0.001 is
    // itself the bound, and the bound still counts as zero.
    EXPECT_EQ(IsQVLinearZero(-0.001), 1);
    EXPECT_EQ(IsQVLinearZero(0.0011), 0);
    EXPECT_EQ(IsQVAngularZero(0.0001), 1);
    EXPECT_EQ(IsQVAngularZero(0.00011), 0);

    ASSERT_EQ(SetQVGlobalMode(2, 0), 1);
    // Switching to absolute mode replaces both comparison tolerances with the finer resolutions,
    // so code that reads these globals directly sees the change too.
    EXPECT_EQ(QV_LINEAR_COMPARE_TOL, 1e-8);
    EXPECT_EQ(QV_ANGULAR_COMPARE_TOL, 1e-11);
    EXPECT_EQ(IsQVLinearZero(0.0005), 0);
    EXPECT_EQ(IsQVLinearZero(1e-8), 1);
    EXPECT_EQ(IsQVAngularZero(0.0001), 0);
    EXPECT_EQ(IsQVAngularEqual(1.0 + 5e-12, 1.0), 1);
    EXPECT_EQ(IsQVAngularEqual(1.00005, 1.0), 0);

    // Back to relative: the relative factors return.
    ASSERT_EQ(SetQVGlobalMode(2, 1), 1);
    EXPECT_EQ(QV_LINEAR_COMPARE_TOL, 0.001);
    EXPECT_EQ(QV_ANGULAR_COMPARE_TOL, 0.0001);
}

TEST(QVTolerance, GlobalModeSwitchesValidateArguments) {
    ToleranceGuard guard;
    int before = -1;
    ASSERT_EQ(GetQVGlobalMode(1, &before), 1);
    // A switch takes only 0 or 1; any other value is refused and the stored one stays.
    EXPECT_EQ(SetQVGlobalMode(1, 2), 0);
    EXPECT_EQ(SetQVGlobalMode(1, -1), 0);
    int after = -1;
    GetQVGlobalMode(1, &after);
    EXPECT_EQ(after, before);

    // Valid switch numbers run from 0 to 3. A refused read does not write to the output.
    EXPECT_EQ(SetQVGlobalMode(4, 1), 0);
    EXPECT_EQ(SetQVGlobalMode(-1, 1), 0);
    int untouched = 42;
    EXPECT_EQ(GetQVGlobalMode(7, &untouched), 0);
    EXPECT_EQ(untouched, 42);
    EXPECT_EQ(GetQVGlobalMode(-1, &untouched), 0);
    // Switch 0 exists, so the refusal here is due to the null output pointer.
    EXPECT_EQ(GetQVGlobalMode(0, nullptr), 0);

    // Save, set for a step, restore.
    int saved = -1;
    ASSERT_EQ(GetQVGlobalMode(3, &saved), 1);
    EXPECT_EQ(SetQVGlobalMode(3, 0), 1);
    int now = -1;
    GetQVGlobalMode(3, &now);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(SetQVGlobalMode(3, saved), 1);
    GetQVGlobalMode(3, &now);
    EXPECT_EQ(now, saved);
}

TEST(QVTolerance, RelativeSwitchAlsoSetsSimplifiedGeometryMode) {
    ToleranceGuard guard;
    EXPECT_EQ(GetSimGeomCompareMode(), 1);
    ASSERT_EQ(SetQVGlobalMode(2, 0), 1);
    // Setting switch 2 also updates the simplified-geometry mode, which keeps both kinds of
    // comparison in step.
    EXPECT_EQ(GetSimGeomCompareMode(), 0);
    EXPECT_EQ(QV_RELATIVE_TOLERANCE_MODE, 0);
    // Other switches leave both alone.
    ASSERT_EQ(SetQVGlobalMode(0, 0), 1);
    EXPECT_EQ(GetSimGeomCompareMode(), 0);
    ASSERT_EQ(SetQVGlobalMode(2, 1), 1);
    EXPECT_EQ(GetSimGeomCompareMode(), 1);
    EXPECT_EQ(QV_RELATIVE_TOLERANCE_MODE, 1);
}

TEST(QVTolerance, ExchangeStateFlagReturnsPrevious) {
    int one = 1;
    int previous = ExchangeQVStateFlag(&one);
    EXPECT_EQ(previous, 0);
    // Putting the previous value back returns the 1 stored above and restores the flag, which this
    // test does without a guard.
    EXPECT_EQ(ExchangeQVStateFlag(&previous), 1);
    int probe = 0;
    // Writes 0 over 0, so it reads the flag without changing it.
    EXPECT_EQ(ExchangeQVStateFlag(&probe), 0);
}

TEST(QVTolerance, ConvertDoubleToNearestIntRoundsHalfDownAndTruncatesNegatives) {
    const struct {
        double x;
        int expected;
    } cases[] = {
        {2.5, 2}, {2.51, 3}, {2.49, 2}, {3.0, 3}, {0.0, 0}, {-2.7, -2}, {-0.5, 0}, {-2.2, -2}, {0.9, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertDoubleToNearestInt(c.x), c.expected) << c.x;
}

TEST(QVTolerance, SortArrayIncreasing) {
    double values[] = {3, 1, 2, 1};
    // Sorts in place and returns the array it was given.
    EXPECT_EQ(SortArrayIncreasing(values, 4), values);
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{1, 1, 2, 3}));

    // The two values are out of order on purpose: a count of 1 or 0 must leave everything beyond
    // it untouched.
    double single[] = {5, 4};
    SortArrayIncreasing(single, 1);
    EXPECT_EQ(single[0], 5);
    EXPECT_EQ(single[1], 4);
    SortArrayIncreasing(single, 0);
    EXPECT_EQ(single[0], 5);

    // Stable: -0.0 and 0.0 compare equal and keep their order.
    double zeros[] = {1.0, -0.0, 0.0};
    SortArrayIncreasing(zeros, 3);
    // The sign bit is checked because -0.0 == 0.0, so EXPECT_EQ could not tell the two zeros
    // apart.
    EXPECT_TRUE(std::signbit(zeros[0]));
    EXPECT_FALSE(std::signbit(zeros[1]));
    EXPECT_EQ(zeros[2], 1.0);

    double pair[] = {7, 8};
    SwapAtIndex(pair, 0, 1);
    EXPECT_EQ(pair[0], 8);
    EXPECT_EQ(pair[1], 7);
}

} // namespace
