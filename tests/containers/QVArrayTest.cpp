/*
 * Checks how QVArray grows, what a new array holds and what a copy shares, with size and capacity
 * compared separately so that a changed growth step fails even when the elements are right.
 */
#include <gtest/gtest.h>

#include "containers/QVArray.h"

namespace {

struct Point {
    double x = 0, y = 0, z = 0;
};

TEST(QVArray, StartsWithRoomForOneAndDoublesWhenFull) {
    QVArray<double> a(0);
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetCapacity(), 1);
    // Entry i is the capacity expected after append i + 1: the third append finds 2 of 2 slots
    // used and goes to 4, the fourth fits, the fifth goes to 8.
    const int capacities[] = {1, 2, 4, 4, 8};
    for (int i = 0; i < 5; ++i) {
        a.Add(i * 1.5);
        EXPECT_EQ(a.GetCapacity(), capacities[i]) << "after append " << i + 1;
    }
    EXPECT_EQ(a.GetSize(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], i * 1.5);
    QVArray<double> negative(-3);
    EXPECT_EQ(negative.GetSize(), 0);
    EXPECT_EQ(negative.GetCapacity(), 1);
}

TEST(QVArray, SizedArrayOfPositionsStartsAtTheOrigin) {
    QVArray<Point> a(3);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a.GetCapacity(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].x + a[i].y + a[i].z, 0.0);
}

TEST(QVArray, ReserveKeepsElementsAndNeverShrinks) {
    QVArray<double> a(2);
    a[0] = 1;
    a[1] = 2;
    a.Reserve(1);
    EXPECT_EQ(a.GetCapacity(), 2);
    a.Reserve(10);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[1], 2);

    QVArray<double> full(1);
    full[0] = 7;
    full.Add(full[0]);  // the element appended is read before the storage moves
    EXPECT_EQ(full[1], 7);

    // The copy is taken before a[0] changes, so reading 1 from it shows separate storage.
    QVArray<double> copy(a);
    a[0] = 5;
    EXPECT_EQ(copy[0], 1);
    EXPECT_EQ(copy.GetSize(), 2);
}

}  // namespace
