/*
 * Checks that a curve record is valid only when it holds a curve and wasn't marked unusable, and
 * that the list skips null records and deletes the rest only when Clear is told to.
 */
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CflCurveRecord.h"
#include "MIL/para/MDL/MDLReport.h"

namespace {

TEST(CflCurveRecordList, RecordsAreAddedCountedAndClearedOnRequest) {
    const int line = mdltest::MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0));
    auto* usable = new CflCurveRecord(MILCurve(line));
    auto* unusable = new CflCurveRecord(MILCurve(line), 0);
    EXPECT_EQ(usable->IsValid(), 1);
    EXPECT_EQ(unusable->IsValid(), 0);
    EXPECT_EQ(usable->GetCurve().GetTag(), line);
    const CflCurveRecord blank;
    EXPECT_EQ(blank.IsValid(), 0);
    EXPECT_EQ(blank.GetCurve().GetTag(), 0);

    CflCurveRecordList list;
    list.Add(usable);
    list.Add(nullptr);
    list.Add(unusable);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[1], unusable);
    // Cleared without deleting, the records are still the caller's.
    list.Clear(0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(usable->IsValid(), 1);
    list.Add(usable);
    list.Add(unusable);
    // The same record is now in the list twice, so Clear(1) must delete it once only; deleting
    // entry by entry would free it twice.
    list.Add(usable);
    list.Clear(1);
    EXPECT_EQ(list.GetCount(), 0);
    // The kernel curve outlives its records.
    EXPECT_TRUE(MDLIsEntity(line));
}

}  // namespace
