/*
 * Exercises AQVOrderedMap through its public calls: insertion by index or SetAt, lookup, removal,
 * copying, assignment and enumeration by position. Checks of order go through one helper that
 * walks the map and returns its keys as a vector, to be compared with a literal one. The last test
 * makes long random edits and holds the map against two simple models, a std::map for the contents
 * and a vector for the order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"

namespace {

// GetNextAssoc both reads the pair at pos and moves pos on, so the loop ends when the position
// becomes 0. An empty map starts at 0 and gives an empty vector.
template <class K, class V>
std::vector<K> Keys(const AQVOrderedMap<K, V>& map) {
    std::vector<K> keys;
    K key{};
    V value{};
    auto pos = map.GetStartPosition();
    while (pos) {
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    return keys;
}

TEST(AQVOrderedMap, NewMapHasNothing) {
    AQVOrderedMap<int, int> map;
    EXPECT_EQ(map.GetStartPosition(), 0);
    EXPECT_EQ(map.Contains(3), 0);
    EXPECT_EQ(map.RemoveKey(3), 0);
    // The 17 must survive the failed lookup, which shows that a miss leaves the output argument
    // alone.
    int out = 17;
    EXPECT_EQ(map.Lookup(3, out), 0);
    EXPECT_EQ(out, 17);
    auto pos = map.GetStartPosition();
    int key = 5;
    map.GetNextAssoc(pos, key, out);
    EXPECT_EQ(key, 5) << "position 0 gives nothing";
}

TEST(AQVOrderedMap, EnumeratesInFirstInsertionOrder) {
    AQVOrderedMap<int, int> map;
    map[5] = 50;
    map[3] = 30;
    map[9] = 90;
    // Writing to a key that is present changes its value but not its place, so 5 stays first.
    map[5] = 55;
    EXPECT_EQ(Keys(map), (std::vector<int>{5, 3, 9}));
    EXPECT_EQ(map.RemoveKey(3), 1);
    map.SetAt(3, 31);
    EXPECT_EQ(Keys(map), (std::vector<int>{5, 9, 3})) << "a key inserted again goes to the end";
    int out = 0;
    EXPECT_EQ(map.Lookup(5, out), 1);
    EXPECT_EQ(out, 55);
    // The order here is 5, 9, 3, so these removals take the first entry, the last one, and then
    // the only one left.
    EXPECT_EQ(map.RemoveKey(5), 1);
    EXPECT_EQ(map.RemoveKey(3), 1);
    EXPECT_EQ(Keys(map), (std::vector<int>{9}));
    EXPECT_EQ(map.RemoveKey(9), 1);
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), 0);
    map[-4] = 1;
    map[-14] = 2;
    EXPECT_EQ(Keys(map), (std::vector<int>{-4, -14}));
    EXPECT_EQ(map.Contains(-4), 1);
}

TEST(AQVOrderedMap, IndexingAnAbsentKeyInsertsADefaultValue) {
    AQVOrderedMap<int, int> map;
    EXPECT_EQ(map[7], 0);
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.Contains(7), 1);
    AQVOrderedMap<int, void*> pointers;
    EXPECT_EQ(pointers[1], nullptr);
}

TEST(AQVOrderedMap, CopiesAndAssignmentsAreIndependent) {
    AQVOrderedMap<int, int> map;
    map[2] = 20;
    map[1] = 10;
    AQVOrderedMap<int, int> copy(map);
    copy[3] = 30;
    EXPECT_EQ(Keys(copy), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(Keys(map), (std::vector<int>{2, 1}));

    AQVOrderedMap<int, int>& alias = map;
    map = alias;
    EXPECT_EQ(Keys(map), (std::vector<int>{2, 1}));

    AQVOrderedMap<int, int> empty;
    map = empty;
    EXPECT_EQ(map.GetCount(), 0);
    map[4] = 1;
    EXPECT_EQ(map.Contains(4), 1) << "the assigned map has a working index";

    AQVOrderedMap<int, int> target;
    target[8] = 8;
    // CopyTo replaces what the target held: key 8 is gone afterwards.
    copy.CopyTo(target);
    EXPECT_EQ(Keys(target), (std::vector<int>{2, 1, 3}));
}

TEST(AQVOrderedMap, ValuesLiveInTheNodes) {
    AQVOrderedMap<int, AQVList<int>> lists;
    lists[1].Add(4).Add(5);
    AQVList<int> out;
    out.Add(9);
    ASSERT_EQ(lists.Lookup(1, out), 1);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out.Find(9, nullptr), 0) << "copied by list assignment";
    EXPECT_EQ(lists.RemoveKey(1), 1);

    typedef char Reason[16];
    AQVOrderedMap<int, Reason> reasons;
    // The literal has twelve characters, a null and then xyz, sixteen in all before its own
    // terminator. The tail after the null tells a full copy from one that stops at the first null.
    std::memcpy(reasons[12], "NOT_CYLINDER\0xyz", 16);
    Reason got{};
    ASSERT_EQ(reasons.Lookup(12, got), 1);
    EXPECT_EQ(std::memcmp(got, "NOT_CYLINDER\0xyz", 16), 0) << "all sixteen characters are copied";

    int a = 0, b = 0;
    AQVOrderedMap<int*, int> byPointer;
    byPointer[&a] = 1;
    byPointer[&b] = 2;
    EXPECT_EQ(byPointer[&a], 1);
    EXPECT_EQ(Keys(byPointer), (std::vector<int*>{&a, &b}));
}

TEST(AQVOrderedMap, AgreesWithAMapAndAnOrderUnderRandomEdits) {
    std::mt19937 rng(17);
    AQVOrderedMap<int, int> map;
    std::map<int, int> model;
    std::vector<int> order;
    for (int step = 0; step < 5000; ++step) {
        // Keys run from -200 to 199, so 5000 steps hit the same keys many times.
        const int key = static_cast<int>(rng() % 400) - 200;
        if (rng() % 3 == 0) {
            const bool present = model.erase(key) > 0;
            ASSERT_EQ(map.RemoveKey(key), present ? 1 : 0);
            if (present) order.erase(std::find(order.begin(), order.end(), key));
        } else {
            // This must come before model[key], which would create the key and make it look
            // present.
            if (!model.count(key)) order.push_back(key);
            model[key] = step;
            map.SetAt(key, step);
        }
        ASSERT_EQ(map.GetCount(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(Keys(map), order);
    for (const auto& [key, value] : model) {
        int out = -1;
        ASSERT_EQ(map.Lookup(key, out), 1);
        EXPECT_EQ(out, value);
    }
}

}  // namespace
