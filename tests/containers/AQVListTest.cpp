#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

#include "containers/AQVList.h"
#include "containers/AQVObjList.h"

namespace {

template <class List>
std::vector<int> Items(const List& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

AQVList<int> Make(std::initializer_list<int> items, bool reversed = false) {
    AQVList<int> list;
    if (reversed) list.Reverse();
    for (int v : items) list.Add(v);
    return list;
}

int Usual(int a, int b) { return a - b; }
int Inverted(int a, int b) { return b - a; }

struct Pos {
    double x, y, z;
    bool operator==(const Pos& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct Counted {
    explicit Counted(int* d) : deaths(d) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
};

TEST(AQVList, ReversedModeMirrorsTheLogicalOrderAndAppendsAtTheLogicalEnd) {
    AQVList<int> list;
    list.Reverse();
    list.Add(1).Add(2).Add(3);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Seek(0)->next, nullptr) << "logical item 0 is the physical tail";
    EXPECT_EQ(list.Seek(0)->item, 1);
    list.Reverse();
    EXPECT_EQ(Items(list), (std::vector<int>{3, 2, 1}));
    list.Add(4);
    EXPECT_EQ(Items(list), (std::vector<int>{3, 2, 1, 4}));
}

TEST(AQVList, IndexedAccessWalksFromTheNearestOfCursorHeadAndTail) {
    // The scratch distances (cursor, head, tail) are sorted only when the cursor is more than
    // four steps away; on a tie the tail is taken over the head, and both over the cursor.
    struct Case {
        int cursor, target;
        int distances[3];
    };
    const Case cases[] = {
        {2, 9, {0, 7, 9}},  // sorted: the tail is nearest
        {7, 9, {2, 9, 0}},  // unsorted: the walk starts at the cursor although the tail is nearer
        {5, 0, {0, 5, 9}},  // sorted: the head
        {4, 8, {4, 8, 1}},  // unsorted, cursor distance 4
        {9, 4, {4, 5, 5}},  // sorted: the head is nearest
    };
    AQVList<int> list;
    for (int i = 0; i < 10; ++i) list.Add(i * 10);
    for (const Case& c : cases) {
        EXPECT_EQ(list[c.cursor], c.cursor * 10);
        ASSERT_EQ(list.GetCursorIndex(), c.cursor);
        EXPECT_EQ(list[c.target], c.target * 10);
        EXPECT_EQ(list.GetCursorIndex(), c.target);
        const int* d = AQVList<int>::SeekDistances();
        EXPECT_EQ(std::vector<int>(d, d + 3), std::vector<int>(c.distances, c.distances + 3))
            << "cursor " << c.cursor << " to " << c.target;
    }
}

TEST(AQVList, FindWithAStartIndexScansOnwardAndWritesTheHitBack) {
    AQVList<int> list = Make({7, 5, 1, 2, 5, 5});
    int start = 2;
    EXPECT_EQ(list.Find(5, &start), 1);
    EXPECT_EQ(start, 4);
    start = 5;
    EXPECT_EQ(list.Find(7, &start), 0);
    EXPECT_EQ(start, 5) << "untouched on a miss";
    EXPECT_EQ(list.Find(7, nullptr), 1);
    EXPECT_EQ(list.Find(8, nullptr), 0);
}

TEST(AQVList, RemovingOneOfTwoEqualItemsDropsTheKeyFromTheIndex) {
    AQVList<int> list = Make({4, 4});
    EXPECT_EQ(list.remove(0), 1);
    EXPECT_EQ(Items(list), (std::vector<int>{4}));
    EXPECT_EQ(list.Find(4, nullptr), 0);
    int start = 0;
    EXPECT_EQ(list.Find(4, &start), 1) << "a scan still sees it";
    EXPECT_EQ(list.AddUnique(4), 1);
    EXPECT_EQ(Items(list), (std::vector<int>{4, 4}));
    EXPECT_EQ(list.AddUnique(4), 0);
}

TEST(AQVList, RemoveByItemTakesTheFirstOccurrenceFromTheStart) {
    AQVList<int> list = Make({1, 2, 3, 2, 1});
    int start = 2;
    EXPECT_EQ(list.remove(2, &start), 1);
    EXPECT_EQ(start, 2) << "the start index is not written back";
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(list.Remove(1), 1);
    EXPECT_EQ(Items(list), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(list.Remove(9), 0);
    AQVList<int> empty;
    EXPECT_EQ(empty.Remove(0), 0);
}

TEST(AQVList, RemoveByIndexKeepsLinksAndCursorSound) {
    struct Case {
        bool reversed;
        int index;
        std::vector<int> left;
        int cursor;  // physical index of the cursor afterwards
    };
    const Case cases[] = {
        {false, 2, {0, 1, 3, 4}, 2},  // middle: the cursor moves to the physical successor
        {false, 4, {0, 1, 2, 3}, 3},  // logical and physical tail: the new tail
        {false, 0, {1, 2, 3, 4}, 0},  // head
        {true, 0, {1, 2, 3, 4}, 3},   // reversed: logical 0 is the physical tail
        {true, 4, {0, 1, 2, 3}, 0},   // reversed: logical end is the physical head
        {true, 1, {0, 2, 3, 4}, 3},
    };
    for (const Case& c : cases) {
        AQVList<int> list = Make({0, 1, 2, 3, 4}, c.reversed);
        EXPECT_EQ(list.remove(c.index), 1);
        EXPECT_EQ(list.GetCursorIndex(), c.cursor) << "remove " << c.index;
        EXPECT_EQ(Items(list), c.left) << "remove " << c.index;
        list.Reverse();
        std::vector<int> backwards(c.left.rbegin(), c.left.rend());
        EXPECT_EQ(Items(list), backwards) << "prev links after removing " << c.index;
    }
    AQVList<int> list = Make({1});
    EXPECT_EQ(list.remove(1), 0);
    EXPECT_EQ(list.remove(-1), 0);
    EXPECT_EQ(list.remove(0), 1);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.remove(0), 0);
}

TEST(AQVList, PopTakesTheLastAppendedInBothModes) {
    for (bool reversed : {false, true}) {
        AQVList<int> list = Make({1, 2, 3}, reversed);
        EXPECT_EQ(list.Pop(), 3);
        EXPECT_EQ(list.Pop(), 2);
        list.Add(5);
        EXPECT_EQ(Items(list), (std::vector<int>{1, 5}));
        EXPECT_EQ(list.Pop(), 5);
        EXPECT_EQ(list.Pop(), 1);
        EXPECT_EQ(list.Pop(), 0);
        EXPECT_EQ(list.Find(1, nullptr), 0);
    }
    AQVList<int*> pointers;
    EXPECT_EQ(pointers.Pop(), nullptr);
}

TEST(AQVList, InsertAtGivesTheItemTheRequestedIndex) {
    struct Case {
        bool reversed;
        int at;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {false, 0, {9, 1, 2, 3}}, {true, 0, {9, 1, 2, 3}}, {false, 1, {1, 9, 2, 3}}, {true, 1, {1, 9, 2, 3}},
        {false, 2, {1, 2, 9, 3}}, {true, 2, {1, 2, 9, 3}}, {false, 3, {1, 2, 3, 9}}, {true, 3, {1, 2, 3, 9}},
        {false, 4, {1, 2, 3}},    {true, -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        AQVList<int> list = Make({1, 2, 3}, c.reversed);
        list.InsertAt(9, c.at);
        EXPECT_EQ(Items(list), c.expected) << "at " << c.at << (c.reversed ? " reversed" : "");
        EXPECT_EQ(list.IsReversed(), c.reversed ? 1 : 0);
        EXPECT_EQ(list.Find(9, nullptr), c.expected.size() == 4 ? 1 : 0);
        list.Reverse();
        std::vector<int> backwards(c.expected.rbegin(), c.expected.rend());
        EXPECT_EQ(Items(list), backwards);
    }
}

TEST(AQVList, SortComparesWithThePivotFirst) {
    // A comparison in the usual sense sorts descending; an inverted one ascending.
    AQVList<int> list = Make({5, 3, 8, 1, 3, 9, 0});
    list.Sort(Usual);
    EXPECT_EQ(Items(list), (std::vector<int>{9, 8, 5, 3, 3, 1, 0}));
    list.Sort(Inverted, 0, -1);
    EXPECT_EQ(Items(list), (std::vector<int>{0, 1, 3, 3, 5, 8, 9}));

    AQVList<int> part = Make({4, 3, 2, 1, 0}, true);
    part.Sort(Inverted, 1, 3);
    EXPECT_EQ(Items(part), (std::vector<int>{4, 1, 2, 3, 0}));
    EXPECT_EQ(part.IsReversed(), 1);
    EXPECT_EQ(part.Find(1, nullptr), 1) << "the index is rebuilt";
    part.Add(7);
    EXPECT_EQ(Items(part), (std::vector<int>{4, 1, 2, 3, 0, 7}));

    AQVList<int> empty;
    empty.Sort(Usual);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(AQVList, SortEndsAndKeepsEveryItemWhateverTheComparisonAnswers) {
    std::mt19937 rng(3);
    AQVList<int> list;
    std::vector<int> items;
    for (int i = 0; i < 200; ++i) {
        list.Add(i % 17);
        items.push_back(i % 17);
    }
    list.Sort([&rng](int, int) { return static_cast<int>(rng() % 3) - 1; });
    std::vector<int> sorted = Items(list);
    std::sort(sorted.begin(), sorted.end());
    std::sort(items.begin(), items.end());
    EXPECT_EQ(sorted, items);
}

// The tie-aware quicksort against the list's quicksort on tables of items with a class each (-1:
// none) and a comparison that ties within a class and, across classes, follows the classes with
// pair rules (some pairs turned round, some answering 0, as a comparison that asks about the pair
// would): the same permutation, and the same questions in the same order less the tied ones.
TEST(AQVList, TieAwareSortGivesTheQuicksortsOrderAndQuestions) {
    struct Case {
        const char* name;
        int count;
        int classes;    // classes drawn from 0..classes-1
        int alikeShare; // per cent of the items put into class 0
        int noneShare;  // per cent of the items in no class
    };
    const Case cases[] = {
        {"one item", 1, 1, 100, 0},         {"two alike", 2, 1, 100, 0},
        {"three alike", 3, 1, 100, 0},      {"all alike", 700, 1, 100, 0},
        {"two classes", 300, 2, 0, 0},      {"many alike, a few others", 600, 40, 90, 0},
        {"half alike", 500, 8, 50, 5},      {"all different", 300, 100000, 0, 0},
        {"small classes", 400, 30, 0, 10},  {"none in a class", 200, 1, 0, 100},
    };
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 rng(seed);
            std::vector<int> cls(static_cast<std::size_t>(c.count));
            for (int& k : cls) {
                const int roll = static_cast<int>(rng() % 100);
                k = roll < c.noneShare ? -1
                    : roll < c.noneShare + c.alikeShare ? 0
                                                        : static_cast<int>(rng() % static_cast<unsigned>(c.classes));
            }
            // The pair rules: a pair of items turned round or left at 0 by a hash of the two.
            auto pairRule = [](int x, int y) { return (x * 7919 + y * 104729) % 13; };
            std::vector<std::pair<int, int>> asked;
            auto cmp = [&](int x, int y) {
                asked.emplace_back(x, y);
                if (cls[x] >= 0 && cls[x] == cls[y]) return 1;
                const int rule = pairRule(x, y);
                if (rule == 0) return 0;
                if (rule == 1) return cls[x] < cls[y] ? -1 : 1;
                if (cls[x] != cls[y]) return cls[x] < cls[y] ? 1 : -1;
                return rule % 2 ? 1 : -1;
            };
            auto tied = [&](int x, int y) { return cls[x] >= 0 && cls[x] == cls[y]; };
            std::vector<int> expected(cls.size()), got(cls.size());
            for (int i = 0; i < c.count; ++i) expected[i] = got[i] = i;
            aqv_detail::QuickSort(expected, 0, c.count - 1, cmp);
            std::vector<std::pair<int, int>> expectedAsked;
            for (const auto& q : asked)
                if (!tied(q.first, q.second)) expectedAsked.push_back(q);
            asked.clear();
            aqv_detail::QuickSortTies(got, 0, c.count - 1, cmp, tied);
            EXPECT_EQ(got, expected) << c.name << " seed " << seed;
            EXPECT_EQ(asked, expectedAsked) << c.name << " seed " << seed;
            if (c.alikeShare == 100) {
                EXPECT_TRUE(asked.empty()) << c.name << ": alike items are never compared";
            }
        }
    }
}

TEST(AQVList, CopyKeepsTheFlagAssignmentKeepsTheTargetsFlag) {
    AQVList<int> reversed = Make({1, 2, 3}, true);
    AQVList<int> copy(reversed);
    EXPECT_EQ(copy.IsReversed(), 1);
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2, 3}));
    copy.Add(4);
    EXPECT_EQ(Items(reversed), (std::vector<int>{1, 2, 3})) << "copies share no nodes or cursor";

    AQVList<int> forward = Make({8});
    forward = reversed;
    EXPECT_EQ(forward.IsReversed(), 0);
    EXPECT_EQ(Items(forward), (std::vector<int>{1, 2, 3}));
    const AQVList<int>& alias = forward;
    forward = alias;
    EXPECT_EQ(Items(forward), (std::vector<int>{1, 2, 3}));

    AQVList<int> target = Make({5, 6});
    reversed.CopyTo(target);
    EXPECT_EQ(target.IsReversed(), 1);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3}));
}

TEST(AQVList, SetOperations) {
    AQVList<int> a = Make({1, 2, 3, 4});
    AQVList<int> b = Make({4, 9, 2, 4});
    EXPECT_EQ(Items(a.Intersection(b)), (std::vector<int>{4, 2}));
    AQVList<int> into = Make({2});
    a.Intersection(into, b);
    EXPECT_EQ(Items(into), (std::vector<int>{2, 4}));
    EXPECT_EQ(a.ContainsAll(Make({3, 1})), 1);
    EXPECT_EQ(a.ContainsAll(Make({3, 5})), 0);
    EXPECT_EQ(Make({1}).ContainsAll(Make({1, 1})), 0) << "more items than this list";
    a.AddAllUnique(b);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 4, 9}));
    a.RemoveList(Make({2, 9, 7}));
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(a.FirstOrZero(), 1);
    EXPECT_EQ(AQVList<int>().FirstOrZero(), 0);
}

TEST(AQVList, AddingOrRemovingAListOfItselfIsBounded) {
    AQVList<int> list = Make({1, 2});
    list.AddAll(list);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 1, 2}));
    list.RemoveList(list);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(AQVList, DeleteAllDeletesEachPointedObjectOnce) {
    int deaths = 0;
    AQVList<Counted*> list;
    Counted* shared = new Counted(&deaths);
    list.Add(shared).Add(nullptr).Add(new Counted(&deaths)).Add(shared);
    list.DeleteAll();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.GetCount(), 0);

    AQVList<Counted*> keeps;
    Counted kept(&deaths);
    keeps.Add(&kept);
    keeps.RemoveAll();
    EXPECT_EQ(deaths, 2) << "RemoveAll leaves the items alone";
}

TEST(AQVList, PositionListIndexOnlyTellsWhetherAnAppendFollowedTheLastRemoval) {
    AQVList<Pos> list;  // constant key for value items
    list.Add(Pos{1, 2, 3}).Add(Pos{4, 5, 6});
    EXPECT_EQ(list.Find(Pos{7, 7, 7}, nullptr), 1);
    list.remove(0);
    EXPECT_EQ(list.Find(Pos{4, 5, 6}, nullptr), 0);
    int start = 0;
    EXPECT_EQ(list.Find(Pos{4, 5, 6}, &start), 1);
    list.Add(Pos{0, 0, 0});
    EXPECT_EQ(list.Find(Pos{9, 9, 9}, nullptr), 1);
    EXPECT_EQ(list.Pop().x, 0.0);
}

TEST(AQVList, KeyClasses) {
    EXPECT_EQ(voidkey<int>().key(-1), ~std::uint64_t(0)) << "ints are sign-extended";
    EXPECT_EQ(intkey().key(-2), ~std::uint64_t(0) - 1);
    int x = 0;
    EXPECT_EQ(voidkey<int*>().key(&x), reinterpret_cast<std::uintptr_t>(&x));
    EXPECT_EQ(constkey<double>().key(3.5), 0u);
    struct Case {
        double item;
        std::int64_t key;
    };
    const Case cases[] = {{0.5, 50000000}, {1e-8, 1}, {-1e-9, -1}, {-2.5, -250000000}, {0.0, 0}};
    for (const Case& c : cases) EXPECT_EQ(doublekey().key(c.item), static_cast<std::uint64_t>(c.key)) << c.item;
}

TEST(AQVList, TagListCopiesBothWays) {
    AQVList<int> list = Make({3, 3, -4});
    QVTagList tags;
    EXPECT_EQ(list.CopyToTagList(tags), 3);
    ASSERT_EQ(tags.GetCount(), 3);
    EXPECT_EQ(tags.GetAt(2), -4);
    AQVList<int> back;
    EXPECT_EQ(CopyTagListToIntList(tags, back), 3);
    EXPECT_EQ(Items(back), (std::vector<int>{3, 3, -4}));
}

TEST(AQVList, AgreesWithADequeUnderRandomEdits) {
    std::mt19937 rng(11);
    AQVList<int> list;
    std::deque<int> model;
    for (int step = 0; step < 5000; ++step) {
        const int op = static_cast<int>(rng() % 7);
        const int n = static_cast<int>(model.size());
        const int value = static_cast<int>(rng() % 1000);
        switch (op) {
            case 0:
            case 1:
                list.Add(value);
                model.push_back(value);
                break;
            case 2: {
                const int at = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
                list.InsertAt(value, at);
                model.insert(model.begin() + at, value);
                break;
            }
            case 3:
                if (n > 0) {
                    const int at = static_cast<int>(rng() % static_cast<unsigned>(n));
                    ASSERT_EQ(list.remove(at), 1);
                    model.erase(model.begin() + at);
                }
                break;
            case 4:
                ASSERT_EQ(list.Pop(), n > 0 ? model.back() : 0);
                if (n > 0) model.pop_back();
                break;
            case 5:
                list.Reverse();
                std::reverse(model.begin(), model.end());
                break;
            case 6:
                if (n > 0) {
                    const int at = static_cast<int>(rng() % static_cast<unsigned>(n));
                    ASSERT_EQ(list[at], model[static_cast<std::size_t>(at)]) << "step " << step;
                }
                break;
        }
        ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(Items(list), std::vector<int>(model.begin(), model.end()));
}

TEST(AQVObjList, BehavesAsTheListAndCopiesItsItemsInOrder) {
    AQVObjList<int> list;
    list.Reverse();
    for (int v : {5, 1, 4, 2}) list.Append(v);
    EXPECT_EQ(Items(list), (std::vector<int>{5, 1, 4, 2}));
    list.Sort(Inverted);
    EXPECT_EQ(Items(list), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(list.remove(1), 1);
    EXPECT_EQ(list.Pop(), 5);
    std::vector<int> out{9};
    list.CopyToArray(out);
    EXPECT_EQ(out, (std::vector<int>{9, 1, 4}));
    AQVObjList<int> copy(list);
    list.RemoveAll();
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 4}));
    EXPECT_EQ(list.Pop(), 0);
}

}  // namespace
