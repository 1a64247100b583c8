// The profile builder's options start orienting, with both further switches off.
#include <gtest/gtest.h>

#include "geometry/ProfileRecords.h"

TEST(ProfileRecords, OptionsDefaultsAndSectionFace) {
    ProfileBuildOptions options;
    EXPECT_EQ(options.GetOrientSwitch(), 1);
    EXPECT_EQ(options.GetCurveKindRetrySwitch(), 0);
    EXPECT_EQ(options.m_first, 0);
    options.m_origin = QVPosition(1, 2, 3);
    QVUnitVector direction(QVVector(0, 0, 1));
    // Starts with values unlike the expected ones, so the checks show that the call overwrites the
    // origin.
    QVPosition origin(9, 9, 9);
    options.GetDirectionAndOrigin(direction, origin);
    EXPECT_EQ(direction.z(), 0.0);  // default-constructed: the null vector
    EXPECT_EQ(origin.y(), 2.0);

    EdgeSectionRecord section(12, QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    EXPECT_EQ(section.GetFaceTag(), 12);
    // The constructor's first argument sets the face tag alone; the surface tag stays 0.
    EXPECT_EQ(section.GetSurfaceTag(), 0);
    // One sum covers both switches: with values of 0 or 1, it is 0 only if both are off.
    EXPECT_EQ(section.GetReverseSwitch() + section.GetDirectionGivenSwitch(), 0);
    section.SetFaceTag(40);
    EXPECT_EQ(section.GetFaceTag(), 40);
    EXPECT_EQ(PositionValue(QVPosition(1, 1, 1), 2.5).value, 2.5);
}
