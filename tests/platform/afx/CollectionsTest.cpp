/*
 * Pins down the iteration order of CMap and the removal of CList elements during a walk. The map
 * tests read the keys back through MapOrder, so they depend on the bucket layout and not on the
 * order of insertion. The list test checks that a walk survives the removal of the element it has
 * just passed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "afx/afxcoll.h"

namespace {

std::vector<int> MapOrder(const CMap<int, int, int, int>& map) {
    std::vector<int> keys;
    POSITION pos = map.GetStartPosition();
    while (pos) {
        // GetNextAssoc moves pos on by itself and sets it to null after the last pair, which ends
        // the loop.
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

TEST(MapIteration, WalksBucketsInOrderAndEachChainNewestFirst) {
    // Keys hash to (key >> 4) % 17: 16 and 288 share bucket 1 (288 >> 4 = 18), 32 is in bucket 2,
    // 5 in bucket 0.
    CMap<int, int, int, int> map;
    for (int key : {32, 16, 5, 288})
        map[key] = key * 10;
    EXPECT_EQ(MapOrder(map), (std::vector<int>{5, 288, 16, 32}));
    int value = 0;
    ASSERT_TRUE(map.Lookup(288, value));
    EXPECT_EQ(value, 2880);
    EXPECT_FALSE(map.Lookup(7, value));
}

TEST(MapIteration, RemovingKeepsTheOthersInTheirOrder) {
    CMap<int, int, int, int> map;
    for (int key : {32, 16, 5, 288})
        map.SetAt(key, 1);
    EXPECT_TRUE(map.RemoveKey(288));
    EXPECT_FALSE(map.RemoveKey(288));
    EXPECT_EQ(MapOrder(map), (std::vector<int>{5, 16, 32}));
    EXPECT_EQ(map.GetCount(), 3);
    map.RemoveAll();
    EXPECT_EQ(map.GetStartPosition(), nullptr);
}

TEST(ListWalk, RemovingTheSavedPositionDuringAWalk) {
    CList<int, int> list;
    for (int v : {1, 2, 3, 4})
        list.AddTail(v);
    POSITION pos = list.GetHeadPosition();
    while (pos) {
        // GetNext moves pos to the following element, so the old position is kept for RemoveAt and
        // pos stays valid afterwards.
        POSITION at = pos;
        if (list.GetNext(pos) % 2 == 0)
            list.RemoveAt(at);
    }
    std::vector<int> left;
    for (pos = list.GetHeadPosition(); pos;)
        left.push_back(list.GetNext(pos));
    EXPECT_EQ(left, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Find(3), list.FindIndex(1));
    EXPECT_EQ(list.FindIndex(2), nullptr);
}

} // namespace
