/*
 * Tests that CMfgHoleBlendInfo is a plain record: it starts zeroed, a setter leaves the other
 * fields alone, and assignment carries the values over.
 */
#include <gtest/gtest.h>

#include "containers/CMfgHoleBlendInfo.h"

namespace {

// Exact comparison is fine because the values are stored and read back without arithmetic. The
// array reference makes the compiler refuse a bare pointer or another length.
void ExpectPoint(const double (&p)[3], double x, double y, double z) {
    EXPECT_EQ(p[0], x);
    EXPECT_EQ(p[1], y);
    EXPECT_EQ(p[2], z);
}

TEST(HoleBlendInfoRecord, NewRecordIsEmpty) {
    const CMfgHoleBlendInfo info;
    // Filled with 7 so that a getter that writes nothing would fail the check for zeros.
    double blend[3] = {7, 7, 7}, axis[3] = {7, 7, 7};
    info.GetBlendPoint(blend);
    info.GetAxisPoint(axis);
    ExpectPoint(blend, 0, 0, 0);
    ExpectPoint(axis, 0, 0, 0);
    EXPECT_EQ(info.GetBlendType(), 0);
    EXPECT_EQ(info.GetSizeSign(), 0);
    EXPECT_EQ(info.GetGeomKind(), 0);
    EXPECT_EQ(info.GetFirstSize(), 0.0);
    EXPECT_EQ(info.GetSecondSize(), 0.0);
}

// Every field is kept apart from the others, and a copy carries them all.
TEST(HoleBlendInfoRecord, FieldsAreIndependentAndCopiedWhole) {
    CMfgHoleBlendInfo info;
    const double blend[3] = {1.5, -2.0, 3.25};
    info.SetBlendPoint(blend);
    double axis[3];
    // Only the blend point has been set so far, so the axis point must still be zero.
    info.GetAxisPoint(axis);
    ExpectPoint(axis, 0, 0, 0);
    const double foot[3] = {0.0, 0.0, 3.25};
    info.SetAxisPoint(foot);
    double back[3];
    info.GetBlendPoint(back);
    ExpectPoint(back, 1.5, -2.0, 3.25);

    info.SetFirstSize(5.0);
    EXPECT_EQ(info.GetSecondSize(), 0.0);
    info.SetSecondSize(-1.0);
    EXPECT_EQ(info.GetFirstSize(), 5.0);
    // The setters store what they are given, also outside the codes the mapper uses.
    info.SetBlendType(9);
    info.SetSizeSign(-3);
    info.SetGeomKind(6);

    // Built empty first, so that the assignment operator does the copying and not the copy
    // constructor.
    CMfgHoleBlendInfo copy;
    copy = info;
    copy.GetAxisPoint(axis);
    ExpectPoint(axis, 0.0, 0.0, 3.25);
    EXPECT_EQ(copy.GetBlendType(), 9);
    EXPECT_EQ(copy.GetSizeSign(), -3);
    EXPECT_EQ(copy.GetGeomKind(), 6);
    EXPECT_EQ(copy.GetFirstSize(), 5.0);
    EXPECT_EQ(copy.GetSecondSize(), -1.0);
}

}  // namespace
