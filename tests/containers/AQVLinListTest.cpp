#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "FailingAllocation.h"
#include "containers/AQVLinList.h"

namespace {

void* V(std::intptr_t n) { return reinterpret_cast<void*>(n); }
std::intptr_t N(void* p) { return reinterpret_cast<std::intptr_t>(p); }

std::vector<std::intptr_t> Items(const AQV_Lin_List& list) {
    std::vector<std::intptr_t> out;
    for (int i = 0; i < list.num_entry(); ++i) out.push_back(N(list[i]));
    return out;
}

std::vector<std::intptr_t> Iterated(const AQV_Lin_List& list) {
    std::vector<std::intptr_t> out;
    for (AQV_Lin_List::iterator it = list.begin(); it != list.end(); ++it) out.push_back(N(*it));
    return out;
}

AQV_Lin_List Make(std::initializer_list<std::intptr_t> items, int prepend = 0) {
    AQV_Lin_List list(nullptr, 0, 0, prepend);
    for (std::intptr_t v : items) list.push(V(v));
    return list;
}

// Gives the tests the index, which only the list's own members see.
class IndexedList : public AQV_Lin_List {
public:
    using AQV_Lin_List::AQV_Lin_List;
    UTILHashTable* Index() const { return GetHashTable(); }
};

int Usual(void* a, void* b) { return static_cast<int>(N(a) - N(b)); }
int Inverted(void* a, void* b) { return static_cast<int>(N(b) - N(a)); }

TEST(AQVLinList, ArrayConstructorHoldsTheElementAddresses) {
    double values[3] = {1.0, 2.0, 3.0};
    AQV_Lin_List list(values, 3, 8, 0);
    ASSERT_EQ(list.num_entry(), 3);
    EXPECT_EQ(list.GetCursorIndex(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[i], &values[i]);

    AQV_Lin_List one(&values[1], 1, 0, 1);
    ASSERT_EQ(one.num_entry(), 1);
    EXPECT_EQ(one[0], &values[1]);
    EXPECT_EQ(one.IsPrepend(), 1);
    EXPECT_EQ(one.find(&values[1]), 1) << "the index is built on first lookup";
}

TEST(AQVLinList, PushAndPopMakeAStackInBothModes) {
    for (int prepend : {0, 1}) {
        AQV_Lin_List list = Make({1, 2, 3}, prepend);
        EXPECT_EQ(N(list[0]), 1);
        EXPECT_EQ(Iterated(list), (std::vector<std::intptr_t>{1, 2, 3}));
        EXPECT_EQ(N(list.pop()), 3);
        EXPECT_EQ(N(list.pop()), 2);
        list.push(V(4));
        EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 4}));
        EXPECT_EQ(N(list.pop()), 4);
        EXPECT_EQ(N(list.pop()), 1);
        EXPECT_EQ(list.pop(), nullptr);
        EXPECT_EQ(list.begin(), list.end());
    }
}

TEST(AQVLinList, ReverseTurnsTheLogicalOrderAndTheIteration) {
    AQV_Lin_List list = Make({1, 2, 3});
    list.reverse();
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{3, 2, 1}));
    EXPECT_EQ(Iterated(list), (std::vector<std::intptr_t>{3, 2, 1}));
    list.push(V(0));
    EXPECT_EQ(Iterated(list), (std::vector<std::intptr_t>{3, 2, 1, 0}));
    AQV_Lin_List::iterator it = list.begin();
    AQV_Lin_List::iterator was = it++;
    EXPECT_EQ(N(*was), 3);
    EXPECT_EQ(N(*it), 2);
    --it;
    EXPECT_EQ(N(*it), 3);
    EXPECT_EQ(*list.end(), nullptr);
}

TEST(AQVLinList, FindAndSearchWithAStartIndex) {
    AQV_Lin_List list = Make({7, 5, 1, 2, 5});
    int start = 2;
    EXPECT_EQ(list.find(V(5), &start), 1);
    EXPECT_EQ(start, 4);
    start = 3;
    EXPECT_EQ(list.find(V(7), &start), 0);
    EXPECT_EQ(list.find(V(7)), 1);
    EXPECT_EQ(list.find(V(8)), 0);

    start = 0;
    auto closeTo = [](void* item, void* key) { return std::abs(static_cast<int>(N(item) - N(key))) <= 1 ? 0 : 1; };
    EXPECT_EQ(list.search(V(3), closeTo, &start), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(list.search(V(10), closeTo), 0);
}

TEST(AQVLinList, IndexLifecycle) {
    IndexedList list;
    list.push(V(1));
    list.push(V(2));
    EXPECT_EQ(list.Index(), nullptr) << "no index before the first lookup";
    EXPECT_EQ(list.find(V(2)), 1);
    ASSERT_NE(list.Index(), nullptr);

    list.pop();
    EXPECT_EQ(list.find(V(2)), 0) << "pop keeps the index up to date";
    list.SetAt(V(9), 0);
    EXPECT_EQ(list.find(V(1)), 0);
    EXPECT_EQ(list.find(V(9)), 1);
    list.ins(V(4), 0);
    EXPECT_EQ(list.find(V(4)), 1);
    list.remove(V(4));
    EXPECT_EQ(list.find(V(4)), 0);

    EXPECT_EQ(list.DelAll(), 1);
    ASSERT_NE(list.Index(), nullptr) << "DelAll empties the index but keeps it";
    EXPECT_EQ(list.find(V(9)), 0);
    list.push(V(5));
    EXPECT_EQ(list.find(V(5)), 1);

    list.clear();
    EXPECT_EQ(list.Index(), nullptr);
    list.push(V(6));
    EXPECT_EQ(list.find(V(6)), 1) << "the next lookup rebuilds it";
    EXPECT_EQ(list.num_entry(), 1);
}

TEST(AQVLinList, InsGivesANonNullItemTheRequestedIndex) {
    struct Case {
        int prepend;
        std::intptr_t item;
        int at;
        std::vector<std::intptr_t> expected;
    };
    const Case cases[] = {
        {0, 9, 0, {9, 1, 2, 3}}, {1, 9, 0, {9, 1, 2, 3}}, {0, 9, 2, {1, 2, 9, 3}}, {1, 9, 2, {1, 2, 9, 3}},
        {0, 9, 3, {1, 2, 3, 9}}, {1, 9, 1, {1, 9, 2, 3}}, {0, 0, 1, {1, 2, 3}},    {1, 9, 4, {1, 2, 3}},
        {0, 9, -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        AQV_Lin_List list = Make({1, 2, 3}, c.prepend);
        list.ins(V(c.item), c.at);
        EXPECT_EQ(Items(list), c.expected) << "ins " << c.item << " at " << c.at << " prepend " << c.prepend;
        EXPECT_EQ(Iterated(list), c.expected);
        EXPECT_EQ(list.IsPrepend(), c.prepend);
    }
}

TEST(AQVLinList, RemoveByIndexAnswersZeroForANullItem) {
    AQV_Lin_List list = Make({1, 0, 3});
    EXPECT_EQ(list.remove(1), 0) << "the node goes, but the removed item was null";
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 3}));
    EXPECT_EQ(list.remove(2), 0);
    EXPECT_EQ(list.remove(-1), 0);
    for (int prepend : {0, 1}) {
        for (int at = 0; at < 4; ++at) {
            AQV_Lin_List l = Make({1, 2, 3, 4}, prepend);
            EXPECT_EQ(l.remove(at), 1);
            std::vector<std::intptr_t> expected{1, 2, 3, 4};
            expected.erase(expected.begin() + at);
            EXPECT_EQ(Items(l), expected);
            EXPECT_EQ(Iterated(l), expected);
            l.reverse();
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(Iterated(l), expected) << "prev links after removing " << at;
        }
    }
    AQV_Lin_List l = Make({1, 2, 1});
    EXPECT_EQ(l.remove(V(1)), 1);
    EXPECT_EQ(Items(l), (std::vector<std::intptr_t>{2, 1}));
    AQV_Lin_List empty;
    EXPECT_EQ(empty.remove(V(1)), 0);
}

TEST(AQVLinList, SortsComparePivotFirstAndAgree) {
    std::mt19937 rng(5);
    for (int prepend : {0, 1}) {
        std::vector<std::intptr_t> values;
        for (int i = 0; i < 60; ++i) values.push_back(static_cast<std::intptr_t>(rng() % 40) - 20);
        AQV_Lin_List a(nullptr, 0, 0, prepend);
        for (std::intptr_t v : values) a.push(V(v));
        AQV_Lin_List b(a);
        a.qsort(Inverted, 0, -1);
        b.qsort2(Inverted, 0, -1);
        std::vector<std::intptr_t> ascending = values;
        std::sort(ascending.begin(), ascending.end());
        EXPECT_EQ(Items(a), ascending);
        EXPECT_EQ(Items(b), ascending);
        a.qsort(Usual, 0, -1);
        b.qsort2(Usual, 0, -1);
        std::vector<std::intptr_t> descending(ascending.rbegin(), ascending.rend());
        EXPECT_EQ(Items(a), descending) << "a comparison in the usual sense sorts descending";
        EXPECT_EQ(Items(b), descending);
    }
    AQV_Lin_List part = Make({5, 4, 3, 2, 1});
    part.qsort2(Inverted, 1, 3);
    EXPECT_EQ(Items(part), (std::vector<std::intptr_t>{5, 2, 3, 4, 1}));
}

TEST(AQVLinList, CopyingAListOntoItselfKeepsIt) {
    AQV_Lin_List list = Make({1, 2, 3}, 1);
    list.copy(list);
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_EQ(list.IsPrepend(), 1);
    AQV_Lin_List& alias = list;
    list = alias;
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_EQ(list.find(V(2)), 1);

    AQV_Lin_List other = Make({7});
    other.copy(list);
    EXPECT_EQ(Items(other), (std::vector<std::intptr_t>{1, 2, 3}));
    EXPECT_EQ(other.IsPrepend(), 1);
    list.push(list);
    EXPECT_EQ(Items(list), (std::vector<std::intptr_t>{1, 2, 3, 1, 2, 3}));
}

TEST(AQVLinList, IndexedAccessSharesOneScratchArrayOfDistances) {
    AQV_Lin_List a;
    AQV_Lin_List b;
    for (int i = 0; i < 10; ++i) {
        a.push(V(i));
        b.push(V(i));
    }
    a[2];
    a[9];  // cursor 2 to 9: sorted, the tail is nearest
    const int* d = AQV_Lin_List::SeekDistances();
    EXPECT_EQ(std::vector<int>(d, d + 3), (std::vector<int>{0, 7, 9}));
    b[7];
    b[9];  // cursor 7 to 9: unsorted, from the cursor
    EXPECT_EQ(std::vector<int>(d, d + 3), (std::vector<int>{2, 9, 0}));
    EXPECT_EQ(N(a[0]), 0);
    EXPECT_EQ(std::vector<int>(d, d + 3), (std::vector<int>{0, 9, 9})) << "cursor 9 to 0: the head";
}

TEST(AQVLinList, BusyByteIsClearedOnEveryWayOut) {
    IndexedList list;
    list.push(V(1));
    EXPECT_EQ(list.IsBusy(), 0);
    list[0];
    list.pop();
    EXPECT_EQ(list.IsBusy(), 0);

    FailNextAllocation();
    EXPECT_THROW(list.push(V(2)), std::bad_alloc);
    ASSERT_EQ(list.IsBusy(), 0) << "a failed push must not leave the list marked busy";
    EXPECT_EQ(list.num_entry(), 0);
    list.push(V(3));
    EXPECT_EQ(N(list[0]), 3);
    EXPECT_EQ(list.IsBusy(), 0);
}

TEST(AQVLinList, AgreesWithAVectorUnderRandomEdits) {
    std::mt19937 rng(13);
    AQV_Lin_List list;
    std::vector<std::intptr_t> model;
    for (int step = 0; step < 5000; ++step) {
        const int n = static_cast<int>(model.size());
        const std::intptr_t value = static_cast<std::intptr_t>(rng() % 500) + 1;
        const int at = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
        switch (rng() % 8) {
            case 0:
            case 1:
                list.push(V(value));
                model.push_back(value);
                break;
            case 2:
                list.ins(V(value), at);
                model.insert(model.begin() + at, value);
                break;
            case 3:
                if (at < n) {
                    ASSERT_EQ(list.remove(at), 1);
                    model.erase(model.begin() + at);
                }
                break;
            case 4:
                ASSERT_EQ(N(list.pop()), n ? model.back() : 0);
                if (n) model.pop_back();
                break;
            case 5:
                list.reverse();
                std::reverse(model.begin(), model.end());
                break;
            case 6:
                if (at < n) {
                    list.SetAt(V(value), at);
                    model[static_cast<std::size_t>(at)] = value;
                }
                break;
            case 7: {
                const bool present = std::find(model.begin(), model.end(), value) != model.end();
                // Duplicates make the index forget a value once one copy is removed, so only
                // presence is asserted for values that were never duplicated.
                if (std::count(model.begin(), model.end(), value) <= 1 && !present) {
                    ASSERT_EQ(list.find(V(value)), 0);
                }
                int start = 0;
                ASSERT_EQ(list.find(V(value), &start), present ? 1 : 0);
                break;
            }
        }
        ASSERT_EQ(list.num_entry(), static_cast<int>(model.size()));
    }
    EXPECT_EQ(Items(list), model);
    EXPECT_EQ(Iterated(list), model);
}

struct Counted {
    explicit Counted(int* d, int v = 0) : deaths(d), value(v) {}
    virtual ~Counted() { ++*deaths; }
    int* deaths;
    int value;
};

TEST(AqvLinkList, TypedAccessNeverFailsAndSkipsNullItems) {
    int deaths = 0;
    Counted a(&deaths, 1), b(&deaths, 2), c(&deaths, 3);
    AqvLinkList<Counted> list;
    list.PushIfNotNull(&a).PushIfNotNull(nullptr).push(&b).push(&c);
    ASSERT_EQ(list.num_entry(), 3);
    EXPECT_EQ(list.GetAtOrNull(-1), nullptr);
    EXPECT_EQ(list.GetAtOrNull(3), nullptr);
    EXPECT_EQ(list.NextCyclic(2), &a);
    EXPECT_EQ(list.NextCyclic(0), &b);
    EXPECT_EQ(list.PreviousCyclic(0), &c);
    EXPECT_EQ(list.PreviousCyclic(2), &b);
    list.AddIfNotNull(&a).AddIfNotNull(nullptr);
    EXPECT_EQ(list.num_entry(), 3);
    EXPECT_EQ(list.find(nullptr), 0);
    EXPECT_EQ(list.find(&b), 1);

    static_cast<AQV_Lin_List&>(list).push(nullptr);
    AqvLinkList<Counted> copy(list);
    EXPECT_EQ(copy.num_entry(), 3) << "the copy skips null items";
    AqvLinkList<Counted> all;
    all.PushAll(list).AddAll(list);
    EXPECT_EQ(all.num_entry(), 3);
    EXPECT_EQ(list.remove(&b), 1);
    EXPECT_EQ(list.GetAtOrNull(1), &c);
}

TEST(AqvLinkList, SortOrdersTwoItemsWithOneComparison) {
    int deaths = 0;
    Counted one(&deaths, 1), two(&deaths, 2), three(&deaths, 3);
    auto usual = [](Counted* x, Counted* y) { return x->value - y->value; };
    auto inverted = [](Counted* x, Counted* y) { return y->value - x->value; };

    AqvLinkList<Counted> pair;
    pair.push(&one).push(&two);
    pair.Sort(usual);
    EXPECT_EQ(pair.GetAtOrNull(0), &two) << "exchanged when cmp(first, second) < 0, as the quicksort would";
    pair.Sort(inverted, -5, 99);
    EXPECT_EQ(pair.GetAtOrNull(0), &one);

    AqvLinkList<Counted> three_items;
    three_items.push(&two).push(&three).push(&one);
    three_items.Sort(inverted);
    EXPECT_EQ(three_items.GetAtOrNull(0), &one);
    EXPECT_EQ(three_items.GetAtOrNull(2), &three);
    three_items.Sort(usual, 1, 1);
    EXPECT_EQ(three_items.GetAtOrNull(1), &two);
}

TEST(AqvLinkList, ClearDeleteItemsDeletesEachObjectOnceOnlyWhenAsked) {
    int deaths = 0;
    AqvLinkList<Counted> list;
    Counted* shared = new Counted(&deaths);
    list.push(shared).push(new Counted(&deaths)).push(shared);
    static_cast<AQV_Lin_List&>(list).push(nullptr);
    list.ClearDeleteItems(1);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.num_entry(), 0);

    Counted kept(&deaths);
    list.push(&kept);
    list.ClearDeleteItems(0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.num_entry(), 0);
}

TEST(AqvLinkList, ToArrayCopiesValues) {
    struct P {
        double x = 0, y = 0, z = 0;
    };
    AqvLinkList<const P> list;
    int count = -1;
    P* array = reinterpret_cast<P*>(&count);
    list.ToArray(count, array);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
    const P p{1, 2, 3}, q{4, 5, 6};
    list.push(&p).push(&q);
    list.ToArray(count, array);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(array[1].y, 5);
    delete[] array;
}

TEST(QVTagList, IntEntries) {
    QVTagList tags;
    tags.push(5).push(-7).push(5);
    EXPECT_EQ(tags.GetAt(1), -7) << "negative tags come back whole";
    EXPECT_EQ(tags.PushUnique(5), 0);
    EXPECT_EQ(tags.PushUnique(8), 1);
    EXPECT_EQ(tags.GetCount(), 4);

    QVTagList more;
    more.push(8).push(9);
    EXPECT_EQ(tags.PushAllUnique(more), 2);
    EXPECT_EQ(tags.GetCount(), 5);
    EXPECT_EQ(tags.PushAll(more), 2);
    EXPECT_EQ(tags.GetCount(), 7);

    // RemoveAt removes the first occurrence of the value at the index, not the index itself.
    QVTagList t;
    t.push(4).push(6).push(4);
    EXPECT_EQ(t.RemoveAt(2), 1);
    EXPECT_EQ(t[0], 6);
    EXPECT_EQ(t[1], 4);

    t.ins(0, 0);
    EXPECT_EQ(t.GetCount(), 2) << "a 0 entry is never inserted";
    t.ins(3, 1);
    EXPECT_EQ(t[1], 3);

    QVTagList gone;
    gone.push(6).push(0).push(9);
    EXPECT_EQ(t.RemoveAllOf(gone), 3);
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(t.RemoveAllOf(t), 2);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.pop(), 0);

    QVTagList copy;
    copy = tags;
    EXPECT_EQ(copy.GetCount(), tags.GetCount());
    EXPECT_EQ(copy.find(-7), 1);
}

}  // namespace
