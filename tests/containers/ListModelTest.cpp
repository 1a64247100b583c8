// The lists and the map against plain models over long random operation sequences: items in a
// vector, the cursor as an index, and the membership index as a bare hash_table fed with the same
// keys in the same order, so that every answer (items, counts, cursor, walk distances, lookups,
// results of removals) must agree with the documented behaviour step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/BlockCache.h"
#include "containers/hash_table.h"

namespace list_model {

// Gives one non-null address that serves as the value of every index entry. The models only ask
// whether a key is present, and hash_table does not store null values.
void* Mark() {
    static int mark = 0;
    return &mark;
}

// The walk of an indexed access, on a cursor index alone; writes the three distances as the
// lists leave them in their scratch arrays.
int Walk(int p, int count, int cursor, int* distances) {
    // With 10 items and the cursor at 2, target 8 gives the distances 6, 8 and 1; as 6 is more
    // than 4 they are left sorted as 1, 6, 8. Target 5 gives 3, 5, 4, which stay in the order
    // cursor, head, tail. The return value is the target itself, ready to be stored as the new
    // cursor.
    const int dc = std::abs(p - cursor);
    const int dh = p;
    const int dt = count - 1 - p;
    distances[0] = dc;
    distances[1] = dh;
    distances[2] = dt;
    if (dc > 4) std::sort(distances, distances + 3);
    return p;
}

// Copies the three distances into a vector so that ASSERT_EQ compares the numbers and not two
// addresses.
std::vector<int> Three(const int* d) { return std::vector<int>(d, d + 3); }

// Model of AQVList<int>: physical items head to tail, the reversed flag, the cursor index.
struct OrderedModel {
    std::vector<int> items;
    int reversed = 0;
    int cursor = 0;
    int distances[3] = {0, 0, 0};
    // A real hash_table and not a set, because answers depend on its entry rules. Adding 5 twice
    // to a new table leaves one live entry, so once one of the two items is removed Find(5) gives
    // 0 although the other is still in the list.
    hash_table index;

    int Count() const { return static_cast<int>(items.size()); }
    // Turns a logical index into a physical one. With 5 items and the flag set, logical 0 is
    // physical 4. The index is not checked here.
    int Phys(int i) const { return reversed == 0 ? i : Count() - 1 - i; }
    // Negative values wrap modulo 2 to the power 64, so -2 becomes 18446744073709551614.
    static std::uint64_t Key(int v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v)); }

    // Reading moves the cursor. Each indexed read of the list therefore needs a matching call
    // here, or the two cursors drift apart. The caller keeps i in range.
    int At(int i) {
        cursor = Walk(Phys(i), Count(), cursor, distances);
        return items[static_cast<std::size_t>(cursor)];
    }
    // The logical end is the physical tail, or the physical head when the flag is set. Either way
    // the cursor is left on the new item.
    void Add(int v) {
        if (reversed == 0) {
            items.push_back(v);
            cursor = Count() - 1;
        } else {
            items.insert(items.begin(), v);
            cursor = 0;
        }
        index.add(Mark(), Key(v));
    }
    int Find(int v) const { return index.get(Key(v)) != nullptr ? 1 : 0; }
    // Searches by indexed reads and not through the index, so each item looked at moves the
    // cursor, and *start changes only on a hit.
    int FindFrom(int v, int* start) {
        for (int i = *start; i < Count(); ++i) {
            if (At(i) == v) {
                *start = i;
                return 1;
            }
        }
        return 0;
    }
    // Presence is decided by the index alone, so an item whose key has left the index can be added
    // a second time.
    int AddUnique(int v) {
        if (Find(v)) return 0;
        Add(v);
        return 1;
    }
    // The result 0 stands for an empty list as well as for a popped item of 0. The cursor is
    // worked out after the erase, from the new count, and lands on the new logical end.
    int Pop() {
        if (Count() < 1) return 0;
        const std::size_t at = reversed == 0 ? items.size() - 1 : 0;
        const int v = items[at];
        index.remove(Key(v));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        cursor = Count() == 0 ? 0 : (reversed == 0 ? Count() - 1 : 0);
        return v;
    }
    // Only an inner item goes through Walk. Removing the physical head or tail sets the cursor
    // directly and leaves the recorded distances as they were.
    int RemoveAt(int n) {
        if (Count() < 1 || n < 0 || n > Count() - 1) return 0;
        if (Count() == 1) {
            Pop();
            return 1;
        }
        const int p = Phys(n);
        if (p == 0) {
            cursor = 0;
        } else if (p == Count() - 1) {
            // The item is still counted at this point: with 5 items the tail is 4, and the new
            // tail will be 3.
            cursor = Count() - 2;
        } else {
            // After the erase below, this index belongs to the item that followed the removed one.
            cursor = Walk(p, Count(), cursor, distances);
        }
        const int v = items[static_cast<std::size_t>(p)];
        items.erase(items.begin() + p);
        index.remove(Key(v));
        return 1;
    }
    int RemoveItem(int v, int start) {
        if (Count() < 1) return 0;
        for (int i = start; i < Count(); ++i) {
            // At has just put the cursor on this item, so removing an inner item records a cursor
            // distance of 0.
            if (At(i) == v) return RemoveAt(i);
        }
        return 0;
    }
    void InsertAt(int v, int n) {
        if (n < 0 || n > Count()) return;
        if (n == Count()) {
            Add(v);
            return;
        }
        if (n == 0) {
            // Flipping the flag makes Add work at the logical front, and the second flip restores
            // it. With the flag clear, items 1, 2 become v, 1, 2 and the cursor is 0.
            reversed ^= 1;
            Add(v);
            reversed ^= 1;
            return;
        }
        const int p = Walk(Phys(n), Count(), cursor, distances);
        cursor = p;
        if (reversed == 0) {
            items.insert(items.begin() + p, v);
            // The old item moved up by one, and the cursor follows it.
            ++cursor;
        } else {
            // With the flag set, logically before means physically after. Physical a, b, c reads
            // c, b, a; inserting v at 1 finds p = 1 and gives a, b, v, c, which reads c, v, b, a.
            // The cursor stays on b.
            items.insert(items.begin() + p + 1, v);
        }
        index.add(Mark(), Key(v));
    }
    // The reversed flag survives, so the next Add still follows it.
    void RemoveAll() {
        items.clear();
        index.clear();
        cursor = 0;
    }
};

// Reads both sides by the same sequence of indexed accesses, which moves both cursors alike and
// lets the run continue afterwards. A failed ASSERT here leaves only this function, not the test
// that called it.
template <class List>
void ExpectSameItems(List& list, OrderedModel& model, int step) {
    ASSERT_EQ(list.GetCount(), model.Count()) << "step " << step;
    for (int i = 0; i < model.Count(); ++i) ASSERT_EQ(list[i], model.At(i)) << "step " << step << " item " << i;
    ASSERT_EQ(list.GetCursorIndex(), model.cursor) << "step " << step;
}

TEST(ListModel, OrderedListAgreesWithItsModelInEveryAnswer) {
    // Small value ranges give duplicates and keys that share home slots (key / 10), so removals
    // of one of two equal items and deletion marks on probe sequences come up often.
    struct Case {
        unsigned seed;
        int values;
        int steps;
    };
    // The second number is the size of the value range: 12 gives items from -2 to 9, and 3 gives
    // only -2, -1 and 0.
    const Case cases[] = {{1, 12, 6000}, {2, 60, 6000}, {3, 400, 6000}, {4, 3, 3000}};
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        // Held in optionals so that the copy step below can destroy and rebuild both sides in
        // place.
        std::optional<AQVList<int>> list(std::in_place);
        std::optional<OrderedModel> model(std::in_place);
        for (int step = 0; step < c.steps; ++step) {
            const int n = model->Count();
            const int value = static_cast<int>(rng() % static_cast<unsigned>(c.values)) - 2;
            // Runs from -1 to n, so with 5 items it covers -1 and 5 as well, the positions just
            // outside the list.
            const int at = static_cast<int>(rng() % static_cast<unsigned>(n + 2)) - 1;
            switch (rng() % 15) {
                case 0:
                case 1:
                    list->Add(value);
                    model->Add(value);
                    break;
                case 2:
                    ASSERT_EQ(list->AddUnique(value), model->AddUnique(value)) << "step " << step;
                    break;
                case 3:
                    list->InsertAt(value, at);
                    model->InsertAt(value, at);
                    break;
                case 4:
                    ASSERT_EQ(list->remove(at), model->RemoveAt(at)) << "step " << step;
                    break;
                case 5: {
                    int start = std::max(at, 0);
                    ASSERT_EQ(list->remove(value, &start), model->RemoveItem(value, std::max(at, 0))) << "step " << step;
                    break;
                }
                case 6:
                    ASSERT_EQ(list->Pop(), model->Pop()) << "step " << step;
                    break;
                case 7:
                    list->Reverse();
                    // Reversing only flips the flag; the items, the cursor and the index stay as
                    // they are.
                    model->reversed ^= 1;
                    break;
                case 8:
                    ASSERT_EQ(list->Find(value, nullptr), model->Find(value)) << "step " << step << " value " << value;
                    break;
                case 9: {
                    // Each side gets its own start, since both write the position they found, and
                    // the two are compared afterwards.
                    int a = std::max(at, 0);
                    int b = a;
                    ASSERT_EQ(list->Find(value, &a), model->FindFrom(value, &b)) << "step " << step;
                    ASSERT_EQ(a, b);
                    break;
                }
                case 10:
                    // The model does not check the range of an indexed read, so it is checked here
                    // for both sides.
                    if (n > 0 && at >= 0 && at < n) {
                        ASSERT_EQ((*list)[at], model->At(at)) << "step " << step;
                        ASSERT_EQ(Three(AQVList<int>::SeekDistances()), Three(model->distances)) << "step " << step;
                    }
                    break;
                case 11:
                    // The extra draw keeps clearing rare, about once in 300 steps, so that the
                    // lists have time to grow.
                    if (rng() % 20 == 0) {
                        list->RemoveAll();
                        model->RemoveAll();
                    }
                    break;
                case 12:
                    if (rng() % 10 == 0) {
                        // A copy has the same logical order and flag and its own index, built
                        // by adding every item in that order.
                        AQVList<int> copy(*list);
                        // The copy is a separate list because emplace destroys the held one before
                        // it builds the new one.
                        list.emplace(copy);
                        std::vector<int> logical;
                        // The items are read out before the model is replaced, and the flag is set
                        // before they are added again. With the flag set each Add goes to the
                        // front, so logical c, b, a rebuilds the same physical a, b, c.
                        for (int i = 0; i < n; ++i) logical.push_back(model->At(i));
                        const int flag = model->reversed;
                        model.emplace();
                        model->reversed = flag;
                        for (int v : logical) model->Add(v);
                    }
                    break;
                case 13:
                    ASSERT_EQ(list->GetCursorIndex(), model->cursor) << "step " << step;
                    break;
                case 14:
                    // Writing an item in place leaves the index with the key it was entered under.
                    if (n > 0 && at >= 0 && at < n) {
                        (*list)[at] = value;
                        // Moves the model's cursor to the item first; the write then goes through
                        // that cursor.
                        model->At(at);
                        model->items[static_cast<std::size_t>(model->cursor)] = value;
                    }
                    break;
            }
            ASSERT_EQ(list->GetCount(), model->Count()) << "step " << step;
            ASSERT_EQ(list->IsReversed(), model->reversed);
            if (step % 97 == 0) ExpectSameItems(*list, *model, step);
        }
        ExpectSameItems(*list, *model, c.steps);
    }
}

// Model of AQV_Lin_List: physical items, the prepend flag, the cursor index and the index that
// the first lookup builds.
struct LinkedModel {
    std::vector<std::intptr_t> items;
    int prepend = 0;
    int cursor = 0;
    int distances[3] = {0, 0, 0};
    // Absent until the first Find. The other operations update it only once it exists.
    std::optional<UTILHashTable> index;

    int Count() const { return static_cast<int>(items.size()); }
    int Phys(int i) const { return prepend == 1 ? Count() - 1 - i : i; }
    static std::uint64_t Key(std::intptr_t v) { return static_cast<std::uint64_t>(v); }

    std::intptr_t At(int i) {
        cursor = Walk(Phys(i), Count(), cursor, distances);
        return items[static_cast<std::size_t>(cursor)];
    }
    // Stores any value, 0 included, whereas Ins ignores 0.
    void Push(std::intptr_t v) {
        if (prepend == 1) {
            items.insert(items.begin(), v);
            cursor = 0;
        } else {
            items.push_back(v);
            cursor = Count() - 1;
        }
        if (index) index->add(Mark(), Key(v));
    }
    std::intptr_t Pop() {
        if (Count() < 1) return 0;
        const std::size_t at = prepend == 1 ? 0 : items.size() - 1;
        const std::intptr_t v = items[at];
        if (index) index->remove(Key(v));
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        cursor = Count() == 0 ? 0 : (prepend == 1 ? 0 : Count() - 1);
        return v;
    }
    // The first call sizes the index by the current count and fills it through At in logical
    // order. That leaves the cursor on the logical last item, a side effect the list must show
    // too. Later calls do not move the cursor.
    int Find(std::intptr_t v) {
        if (!index) {
            index.emplace(static_cast<std::uint64_t>(Count()));
            for (int i = 0; i < Count(); ++i) index->add(Mark(), Key(At(i)));
        }
        return index->get(Key(v)) != nullptr ? 1 : 0;
    }
    int RemoveAt(int n) {
        if (n < 0 || n >= Count()) return 0;
        if (Count() == 1) {
            Pop();
            return 1;
        }
        const int p = Phys(n);
        if (p == 0) {
            cursor = 0;
        } else if (p == Count() - 1) {
            cursor = Count() - 2;
        } else {
            cursor = Walk(p, Count(), cursor, distances);
        }
        const std::intptr_t v = items[static_cast<std::size_t>(p)];
        items.erase(items.begin() + p);
        // An inner or end item of 0 is taken out, but the answer is 0 and the index is not
        // touched. A sole item of 0 goes through Pop above and answers 1.
        if (v == 0) return 0;
        if (index) index->remove(Key(v));
        return 1;
    }
    int RemoveItem(std::intptr_t v) {
        for (int i = 0; i < Count(); ++i) {
            if (At(i) == v) return RemoveAt(i);
        }
        return 0;
    }
    void Ins(std::intptr_t v, int n) {
        if (v == 0 || n < 0 || n > Count()) return;
        if (n == Count()) {
            Push(v);
            return;
        }
        if (n == 0) {
            // The same double flip as in the other model: Push works at the logical front and the
            // flag ends as it was.
            prepend ^= 1;
            Push(v);
            prepend ^= 1;
            return;
        }
        const int p = Walk(Phys(n), Count(), cursor, distances);
        cursor = p;
        // In both branches the cursor ends on the item that was at position n before the
        // insertion.
        if (prepend == 1) {
            items.insert(items.begin() + p + 1, v);
        } else {
            items.insert(items.begin() + p, v);
            ++cursor;
        }
        if (index) index->add(Mark(), Key(v));
    }
    // Replaces the key in the index along with the item. The old key has to go first: if both
    // values are equal, removing after adding would drop the entry just made.
    void SetAt(std::intptr_t v, int i) {
        const std::intptr_t old = At(i);
        if (index) {
            index->remove(Key(old));
            index->add(Mark(), Key(v));
        }
        items[static_cast<std::size_t>(cursor)] = v;
    }
};

// P and N convert between the list's pointers and the integers the model keeps. The test never
// follows these pointers.
void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t N(void* p) { return reinterpret_cast<std::intptr_t>(p); }

TEST(ListModel, LinkedListAgreesWithItsModelInEveryAnswer) {
    struct Case {
        unsigned seed;
        int values;
        int steps;
    };
    const Case cases[] = {{5, 10, 6000}, {6, 80, 6000}, {7, 600, 6000}};
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        AQV_Lin_List list;
        LinkedModel model;
        for (int step = 0; step < c.steps; ++step) {
            const int n = model.Count();
            // Values are multiples of 8, as item words that are addresses would be, and include 0.
            const std::intptr_t value = static_cast<std::intptr_t>(rng() % static_cast<unsigned>(c.values)) * 8;
            const int at = static_cast<int>(rng() % static_cast<unsigned>(n + 2)) - 1;
            switch (rng() % 13) {
                case 0:
                case 1:
                    list.push(P(value));
                    model.Push(value);
                    break;
                case 2: {
                    // Looked up before the add and on each such step, because a first lookup
                    // builds the index and moves the cursor, and the list's own lookup inside add
                    // is expected to do the same.
                    const int had = model.Find(value);
                    list.add(P(value));
                    if (!had) model.Push(value);
                    break;
                }
                case 3:
                    list.ins(P(value), at);
                    model.Ins(value, at);
                    break;
                case 4:
                    ASSERT_EQ(list.remove(at), model.RemoveAt(at)) << "step " << step;
                    break;
                case 5:
                    // The pointer overload removes the first item equal to the value, while the
                    // int overload above removes by position.
                    ASSERT_EQ(list.remove(P(value)), model.RemoveItem(value)) << "step " << step;
                    break;
                case 6:
                    ASSERT_EQ(N(list.pop()), model.Pop()) << "step " << step;
                    break;
                case 7:
                    list.reverse();
                    model.prepend ^= 1;
                    break;
                case 8:
                    ASSERT_EQ(list.find(P(value)), model.Find(value)) << "step " << step;
                    break;
                case 9:
                    if (at >= 0 && at < n) {
                        list.SetAt(P(value), at);
                        model.SetAt(value, at);
                    }
                    break;
                case 10:
                    if (at >= 0 && at < n) {
                        ASSERT_EQ(N(list[at]), model.At(at)) << "step " << step;
                        ASSERT_EQ(Three(AQV_Lin_List::SeekDistances()), Three(model.distances)) << "step " << step;
                    }
                    break;
                case 11:
                    if (rng() % 25 == 0) {
                        // After clear the model has no index and the next lookup builds one; after
                        // DelAll an index that exists stays, emptied, and later additions feed it.
                        // The prepend flag outlives both.
                        if (rng() % 2) {
                            list.clear();
                            model.index.reset();
                        } else {
                            list.DelAll();
                            if (model.index) model.index->clear();
                        }
                        model.items.clear();
                        model.cursor = 0;
                    }
                    break;
                case 12: {
                    std::vector<std::intptr_t> walked;
                    // Iteration must leave the cursor alone: the model's cursor is not moved in
                    // this step, and the check after the switch compares the two.
                    for (AQV_Lin_List::iterator it = list.begin(); it != list.end(); ++it) walked.push_back(N(*it));
                    std::vector<std::intptr_t> logical = model.items;
                    if (model.prepend == 1) std::reverse(logical.begin(), logical.end());
                    ASSERT_EQ(walked, logical) << "step " << step;
                    break;
                }
            }
            ASSERT_EQ(list.num_entry(), model.Count()) << "step " << step;
            ASSERT_EQ(list.GetCursorIndex(), model.cursor) << "step " << step;
        }
        for (int i = 0; i < model.Count(); ++i) ASSERT_EQ(N(list[i]), model.At(i));
    }
}

TEST(ListModel, OrderedMapAgreesWithAnInsertionOrderedModel) {
    for (unsigned seed : {8u, 9u}) {
        std::mt19937 rng(seed);
        AQVOrderedMap<int, int> map;
        std::vector<std::pair<int, int>> model;
        // Finds a key by linear search in the vector of pairs, which is kept in order of first
        // insertion. Callers search again after an edit, since adding or erasing can invalidate
        // the iterator.
        auto slot = [&model](int k) {
            return std::find_if(model.begin(), model.end(), [k](const auto& p) { return p.first == k; });
        };
        for (int step = 0; step < 8000; ++step) {
            const int key = static_cast<int>(rng() % 90) - 30;
            const int value = static_cast<int>(rng() % 1000);
            switch (rng() % 6) {
                case 0:
                case 1: {
                    map.SetAt(key, value);
                    auto it = slot(key);
                    if (it == model.end()) {
                        model.emplace_back(key, value);
                    } else {
                        // A key already present keeps its place and only its value changes.
                        it->second = value;
                    }
                    break;
                }
                case 2:
                    // The removal is compared before the model is edited, because the expected
                    // answer is whether the key was there.
                    ASSERT_EQ(map.RemoveKey(key), slot(key) != model.end() ? 1 : 0) << "step " << step;
                    if (slot(key) != model.end()) model.erase(slot(key));
                    break;
                case 3: {
                    int out = -1;
                    auto it = slot(key);
                    ASSERT_EQ(map.Lookup(key, out), it != model.end() ? 1 : 0) << "step " << step;
                    // A miss must leave the -1 in place.
                    ASSERT_EQ(out, it != model.end() ? it->second : -1);
                    break;
                }
                case 4:
                    if (rng() % 40 == 0) {
                        AQVOrderedMap<int, int> copy(map);
                        // Clearing the source before assigning back shows that the copy owns its
                        // entries; contents and order must survive both copies, since the model is
                        // left unchanged.
                        map.RemoveAll();
                        ASSERT_EQ(map.GetCount(), 0);
                        map = copy;
                    }
                    break;
                case 5: {
                    std::vector<std::pair<int, int>> pairs;
                    int k = 0;
                    int v = 0;
                    auto pos = map.GetStartPosition();
                    while (pos) {
                        map.GetNextAssoc(pos, k, v);
                        pairs.emplace_back(k, v);
                    }
                    // Comparing whole vectors checks keys, values and order at once.
                    ASSERT_EQ(pairs, model) << "step " << step;
                    break;
                }
            }
            ASSERT_EQ(map.GetCount(), static_cast<int>(model.size())) << "step " << step;
        }
    }
}

TEST(ListModel, ListsAndMapsOutliveTheEndOfTheirThreadsCaches) {
    // A list made on a thread before its caches were first used is destroyed after they ended;
    // its index array then goes straight back to the allocator. A list handed across threads
    // frees its memory on the thread that destroys it.
    std::optional<AQVList<int>> handed;
    std::thread worker([&handed] {
        // Objects local to a thread are destroyed in the reverse order of their construction, so
        // this one, built before the containers below are used, goes last.
        thread_local AQVList<int> early;
        early.Add(1);
        for (int round = 0; round < 3; ++round) {
            AQVList<int> scratch;
            for (int i = 0; i < 100; ++i) scratch.Add(i);
            AQVOrderedMap<int, int> map;
            map[round] = round;
        }
        early.Add(2);
        // The list is built here but lives in the test's own frame, so it outlasts the worker and
        // its memory is given back by the other thread.
        handed.emplace();
        for (int i = 0; i < 50; ++i) handed->Add(i * 10);
    });
    // join returns only after the worker's own thread-local objects are gone, so the checks below
    // read a list whose original thread has fully ended.
    worker.join();
    ASSERT_EQ(handed->GetCount(), 50);
    EXPECT_EQ(handed->Find(490, nullptr), 1);
    EXPECT_EQ((*handed)[49], 490);
    handed.reset();
    // A new list must still work on this thread after it has taken back memory obtained on another
    // one.
    AQVList<int> after;
    after.Add(7);
    EXPECT_EQ(after[0], 7);
}

#if KIVU_BLOCK_CACHE
TEST(ListModel, BlockCacheHandsBackTheLastBlockAndKeepsNoMoreThanItsLimit) {
    using Cache = aqv_detail::BlockCache<40, 2>;
    // The second template argument, 2, is the limit. Giving a, b and c keeps a and b, and they
    // come back last in, first out: b, then a. The cache is then empty, so the next Take has to
    // get a new block.
    void* a = Cache::Take();
    void* b = Cache::Take();
    void* c = Cache::Take();
    Cache::Give(a);
    Cache::Give(b);
    Cache::Give(c);  // over the limit: freed
    EXPECT_EQ(Cache::Take(), b);
    EXPECT_EQ(Cache::Take(), a);
    void* fresh = Cache::Take();
    EXPECT_NE(fresh, nullptr);
    Cache::Give(nullptr);
    Cache::Give(fresh);
    void* other = nullptr;
    // The short-lived thread starts with an empty cache, while fresh lies in the cache of this
    // thread and is still in use as an address, so the two blocks must differ.
    std::thread([&other] { other = Cache::Take(); }).join();
    EXPECT_NE(other, fresh) << "each thread takes from its own cache";
    ::operator delete(other);
    EXPECT_EQ(Cache::Take(), fresh);
    ::operator delete(fresh);
}
#endif

}  // namespace list_model
