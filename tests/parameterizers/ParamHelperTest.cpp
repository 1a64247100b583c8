// The intersection of two id lists: first list's order, each id once, result kept and extended.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "parameterizers/ParamHelper.h"

namespace {

// Reverse runs while the list is still empty, so the reversed case checks that the flip does not
// change the order in which ids appended later are walked.
AQVList<int> ListOf(std::initializer_list<int> ids, bool reversed = false) {
    AQVList<int> list;
    if (reversed)
        list.Reverse();
    for (int id : ids)
        list.Append(id);
    return list;
}

// Copies by index into a vector, so that one EXPECT_EQ checks order, count and repeats together.
std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list[i]);
    return v;
}

} // namespace

TEST(IntersectIntLists, KeepsTheFirstListsOrderAndAddsEachIdOnce) {
    struct Case {
        const char* what;
        std::initializer_list<int> first;
        bool reversed;
        std::initializer_list<int> second;
        std::initializer_list<int> result;
        std::vector<int> expected;
    } cases[] = {
        {"plain", {4, 1, 9, 7}, false, {7, 9, 4}, {}, {4, 9, 7}},
        {"id twice in the first list", {5, 2, 5, 2}, false, {2, 5}, {}, {5, 2}},
        {"result kept, its ids not added again", {1, 2, 3}, false, {3, 2, 1}, {8, 2}, {8, 2, 1, 3}},
        {"reversed first list walks in insertion order", {1, 2, 3}, true, {1, 2, 3}, {}, {1, 2, 3}},
        {"empty first list", {}, false, {1}, {6}, {6}},
        {"empty second list", {1, 2}, false, {}, {6}, {6}},
        {"nothing shared", {1, 2}, false, {3, 4}, {}, {}},
    };
    for (const Case& c : cases) {
        const AQVList<int> first = ListOf(c.first, c.reversed);
        const AQVList<int> second = ListOf(c.second);
        // The result is filled before the call because ids already in it must stay in front: {8,
        // 2} meets the shared ids 1, 2, 3, skips 2 and ends as {8, 2, 1, 3}.
        AQVList<int> result = ListOf(c.result);
        IntersectIntLists(first, second, result);
        EXPECT_EQ(Items(result), c.expected) << c.what;
    }
}

TEST(IntersectIntLists, AResultThatIsAnInputGainsNothing) {
    AQVList<int> first = ListOf({3, 1, 2});
    const AQVList<int> second = ListOf({2, 3});
    // Id 1 is not shared yet stays, since the call only adds to the result and removes nothing.
    IntersectIntLists(first, second, first);
    EXPECT_EQ(Items(first), (std::vector<int>{3, 1, 2}));
    AQVList<int> other = ListOf({2, 3});
    // The order tells here: a result rebuilt by walking the first list would read {3, 2}.
    IntersectIntLists(first, other, other);
    EXPECT_EQ(Items(other), (std::vector<int>{2, 3}));
}
