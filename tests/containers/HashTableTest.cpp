#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "containers/hash_table.h"

namespace {

void* V(std::uintptr_t n) { return reinterpret_cast<void*>(n); }

// Values in entry order, nulls (deleted entries) included, as a caller iterating getnext sees them.
std::vector<void*> Walk(const hash_table& t) {
    std::vector<void*> out;
    std::uint64_t pos = 0;
    while (pos < t.capacity()) out.push_back(t.getnext(pos));
    return out;
}

TEST(HashTable, EmptyTableAnswersNothing) {
    hash_table t;
    EXPECT_EQ(t.get(0), nullptr);
    EXPECT_EQ(t.get(12345), nullptr);
    EXPECT_EQ(t.remove(7), 0);
    std::uint64_t pos = 0;
    EXPECT_EQ(t.getnext(pos), nullptr);
    EXPECT_EQ(t.capacity(), 0u);
}

TEST(HashTable, GrowsByEightWhenAddsReachHalfTheCapacity) {
    // (adds so far, capacity after them). Removals do not lower the add count, so removing
    // every key after adding it still grows the table.
    struct Case {
        int adds;
        std::uint64_t capacity;
    };
    const Case cases[] = {{1, 8}, {4, 8}, {5, 64}, {32, 64}, {33, 512}};
    for (const Case& c : cases) {
        hash_table t;
        for (int i = 0; i < c.adds; ++i) {
            t.add(V(1), static_cast<std::uint64_t>(i) * 10);
            t.remove(static_cast<std::uint64_t>(i) * 10);
        }
        EXPECT_EQ(t.capacity(), c.capacity) << c.adds << " adds";
        EXPECT_EQ(t.used(), static_cast<std::uint64_t>(c.adds));
    }
}

TEST(HashTable, SameKeyReplacesAndStillCountsAsAnAdd) {
    hash_table t;
    t.add(V(1), 42);
    t.add(V(2), 42);
    EXPECT_EQ(t.get(42), V(2));
    EXPECT_EQ(t.used(), 2u);
    EXPECT_EQ(t.remove(42), 1);
    EXPECT_EQ(t.get(42), nullptr) << "a replaced key has one live entry only";
    t.add(V(3), 42);
    EXPECT_EQ(t.get(42), V(3));
}

TEST(HashTable, CollidingKeysProbeOneStepBackwardsInTheSmallTable) {
    hash_table t;
    t.add(V(1), 10);  // key / 10 = 1: position 1
    t.add(V(2), 19);  // also position 1, placed 7 on: position 0
    EXPECT_EQ(t.get(10), V(1));
    EXPECT_EQ(t.get(19), V(2));
    const std::vector<void*> walk = Walk(t);
    ASSERT_GE(walk.size(), 2u);
    EXPECT_EQ(walk[0], V(2));
    EXPECT_EQ(walk[1], V(1));
}

TEST(HashTable, ASizedTableOfAnyCapacityPlacesKeysByTheRemainderAndWrapsItsProbes) {
    // A hint of 3 gives capacity 48 and probe step 48 / 8 - 1 = 5. Each case adds two keys of one
    // home slot (key / 10 modulo 48) and finds the second one step on, modulo 48.
    struct Case {
        std::uint64_t first, second;
        std::uint64_t home, next;
    };
    const Case cases[] = {
        {500, 505, 2, 7},   // home 50 mod 48
        {470, 479, 47, 4},  // the step past the last slot wraps to the start
    };
    for (const Case& c : cases) {
        UTILHashTable t(3);
        ASSERT_EQ(t.capacity(), 48u);
        t.add(V(1), c.first);
        t.add(V(2), c.second);
        EXPECT_EQ(t.get(c.first), V(1));
        EXPECT_EQ(t.get(c.second), V(2));
        // The slot of each live entry, as iteration passes it.
        std::map<void*, std::uint64_t> slots;
        for (std::uint64_t pos = 0; pos < t.capacity();)
            if (void* v = t.getnext(pos)) slots[v] = pos - 1;
        EXPECT_EQ(slots[V(1)], c.home) << "key " << c.first;
        EXPECT_EQ(slots[V(2)], c.next) << "key " << c.second;
    }
}

TEST(HashTable, AddOverADeletionMarkLeavesTheOlderEntryOfTheKeyLive) {
    // Key 19 lives at position 0 because 10 held its home position 1. Once 10 is removed, a new
    // add of 19 stops at the deletion mark in position 1, and the older entry at position 0
    // stays live behind it: removing 19 once brings the old value back.
    hash_table t;
    t.add(V(1), 10);
    t.add(V(2), 19);
    EXPECT_EQ(t.remove(10), 1);
    t.add(V(3), 19);
    EXPECT_EQ(t.get(19), V(3));
    EXPECT_EQ(t.remove(19), 1);
    EXPECT_EQ(t.get(19), V(2));
    EXPECT_EQ(t.remove(19), 1);
    EXPECT_EQ(t.get(19), nullptr);
    EXPECT_EQ(t.remove(19), 0);
}

TEST(HashTable, NullValueIsNotStoredAndLosesNoOtherKey) {
    hash_table t;
    t.add(V(1), 10);
    t.add(V(2), 19);  // probes through the entry of 10
    t.add(nullptr, 10);
    EXPECT_EQ(t.get(19), V(2));
    EXPECT_EQ(t.get(10), V(1));
    EXPECT_EQ(t.used(), 2u);
}

TEST(HashTable, IterationGivesNullForDeletedEntriesWithoutEnding) {
    hash_table t;
    t.add(V(1), 0);
    t.add(V(2), 10);
    t.add(V(3), 20);
    t.remove(10);
    // Positions 0, 1, 2 hold the three entries; position 1 is deleted.
    std::uint64_t pos = 0;
    EXPECT_EQ(t.getnext(pos), V(1));
    EXPECT_EQ(pos, 1u);
    EXPECT_EQ(t.getnext(pos), nullptr);
    EXPECT_EQ(pos, 2u) << "a deleted entry answers null and is passed";
    EXPECT_EQ(t.getnext(pos), V(3));
    EXPECT_EQ(t.getnext(pos), nullptr);
    EXPECT_EQ(pos, t.capacity()) << "trailing empty entries are skipped to the end";
    EXPECT_EQ(t.getnext(pos), nullptr);
}

TEST(HashTable, SizedTableStartsLargeWithItsHintCountedAsAdds) {
    UTILHashTable t(4);
    EXPECT_EQ(t.capacity(), 64u);
    EXPECT_EQ(t.used(), 4u);
    for (int i = 0; i < 28; ++i) t.add(V(1), static_cast<std::uint64_t>(i));
    EXPECT_EQ(t.capacity(), 64u);
    t.add(V(1), 1000);
    EXPECT_EQ(t.capacity(), 512u);
    for (int i = 0; i < 28; ++i) EXPECT_EQ(t.get(static_cast<std::uint64_t>(i)), V(1));

    UTILHashTable none(0);
    EXPECT_EQ(none.capacity(), 0u);
    EXPECT_EQ(none.used(), 0u);
}

TEST(HashTable, CopiesAreEmpty) {
    hash_table t;
    t.add(V(5), 50);
    hash_table copy(t);
    EXPECT_EQ(copy.capacity(), 0u);
    EXPECT_EQ(copy.get(50), nullptr);
    hash_table assigned;
    assigned.add(V(6), 60);
    assigned = t;
    EXPECT_EQ(assigned.capacity(), 0u);
    EXPECT_EQ(assigned.get(60), nullptr);
    EXPECT_EQ(t.get(50), V(5)) << "the source keeps its entries";
    UTILHashTable u(2);
    u.add(V(7), 70);
    UTILHashTable ucopy(u);
    EXPECT_EQ(ucopy.capacity(), 0u);
}

TEST(HashTable, AgreesWithAMapOverManyAddsAndRemovals) {
    // A table grown from empty has a power-of-two capacity all along; one sized from a hint of 3 or
    // 5 starts at 48 or 80 and keeps a capacity of that kind through its growth, so that both ways
    // of finding a key's home slot and both ends of a probe sequence's wrap are taken.
    struct Case {
        const char* name;
        std::uint64_t hint;  // 0: grown from empty
    };
    const Case cases[] = {{"grown", 0}, {"hint 3", 3}, {"hint 5", 5}};
    for (const Case& c : cases) {
        UTILHashTable t(c.hint);
        std::mt19937 rng(7);
        std::map<std::uint64_t, std::uintptr_t> model;
        for (int step = 0; step < 20000; ++step) {
            const std::uint64_t key = rng() % 3000;
            if (rng() % 3 == 0) {
                const int expected = model.erase(key) ? 1 : 0;
                ASSERT_EQ(t.remove(key), expected) << c.name << ", step " << step;
            } else if (model.count(key) == 0) {
                // Adding only absent keys keeps one live entry per key.
                const std::uintptr_t value = static_cast<std::uintptr_t>(step) + 1;
                t.add(V(value), key);
                model[key] = value;
            }
        }
        for (std::uint64_t key = 0; key < 3000; ++key) {
            auto it = model.find(key);
            ASSERT_EQ(t.get(key), it == model.end() ? nullptr : V(it->second)) << c.name << ", key " << key;
        }
        if (c.hint != 0) {
            EXPECT_NE(t.capacity() & (t.capacity() - 1), 0u) << c.name << ": not a power of two";
        }
    }
}

}  // namespace
