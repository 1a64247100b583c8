// The library's ordered list: items of type T kept by value in insertion order, positional
// access by a logical int index through a cursor walk, a reversed mode that mirrors the logical
// order at no cost, a hash index on the key of each item for membership questions, and a sort
// with the caller's comparison.
//
// Logical index i addresses physical index i from the head in forward mode and count - 1 - i in
// reversed mode; Append always extends the logical end, so the logical order is the insertion
// order in both modes and Reverse turns it round at once.
//
// The list never owns what its pointer items point to; only DeleteAll deletes them, on request.
//
// Sorting places an item before the pivot when cmp(pivot, item) < 0: a comparison in the usual
// sense (negative when its first argument is the smaller) therefore sorts in descending order;
// callers that want ascending order pass one that is positive when its first argument is smaller.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVListKeys.h"
#include "containers/hash_table.h"

// Two words that the list zeroes on construction and clears on destruction; no list operation
// reads them.
struct AQVListBase {
    AQVListBase() : m_words{nullptr, nullptr} {}
    AQVListBase(const AQVListBase&) : m_words{nullptr, nullptr} {}
    AQVListBase& operator=(const AQVListBase&) { return *this; }
    ~AQVListBase() { m_words[0] = m_words[1] = nullptr; }
    void* m_words[2];
};

template <class T>
struct AQVListNode {
    // Links itself in between prev and next, either of which may be null.
    AQVListNode(const T& value, AQVListNode* p, AQVListNode* n) : item(value), prev(p), next(n) {
        if (prev) prev->next = this;
        if (next) next->prev = this;
    }
    T item;
    AQVListNode* prev;
    AQVListNode* next;
};

namespace aqv_detail {

// Sorts three ints ascending in place: the order the run-time library's qsort gives them.
inline void SortThree(int* d) {
    if (d[1] < d[0]) std::swap(d[0], d[1]);
    if (d[2] < d[1]) std::swap(d[1], d[2]);
    if (d[1] < d[0]) std::swap(d[0], d[1]);
}

// The walk of an indexed access: from the cursor, the head or the tail, whichever the three
// distances (kept in the caller's static scratch array) choose. On equal distances the tail wins
// over the head and both win over the cursor; up to a cursor distance of 4 the distances are not
// sorted, so the walk starts at the cursor unless the head or the tail is exactly as far.
template <class Node>
Node* SeekNode(int p, int count, Node* head, Node* tail, Node*& cursor, int& cursorIndex, int* distances) {
    const int dc = std::abs(p - cursorIndex);
    const int dh = p;
    const int dt = count - 1 - p;
    distances[0] = dc;
    distances[1] = dh;
    distances[2] = dt;
    if (dc > 4) SortThree(distances);
    if (distances[0] == dh) {
        cursor = head;
        cursorIndex = 0;
    }
    if (distances[0] == dt) {
        cursor = tail;
        cursorIndex = count - 1;
    }
    while (cursorIndex < p) {
        cursor = cursor->next;
        ++cursorIndex;
    }
    while (cursorIndex > p) {
        cursor = cursor->prev;
        --cursorIndex;
    }
    return cursor;
}

// Quicksort with the middle element as pivot, moved to the front; elements with
// cmp(pivot, element) < 0 are gathered before it. The smaller side is recursed into and the
// larger one looped over, which keeps the result and bounds the stack depth.
template <class Vec, class Cmp>
void QuickSort(Vec& a, int lo, int hi, Cmp& cmp) {
    while (lo < hi) {
        std::swap(a[lo], a[(lo + hi) / 2]);
        int last = lo;
        for (int i = lo + 1; i <= hi; ++i) {
            if (cmp(a[lo], a[i]) < 0) {
                ++last;
                std::swap(a[last], a[i]);
            }
        }
        std::swap(a[lo], a[last]);
        if (last - lo < hi - last) {
            QuickSort(a, lo, last - 1, cmp);
            lo = last + 1;
        } else {
            QuickSort(a, last + 1, hi, cmp);
            hi = last - 1;
        }
    }
}

// The quicksort above for items that fall into classes of full ties: tied(x, y) is an equivalence,
// and two tied items answer cmp >= 0 asked either way round (the item stays after the pivot), with
// no effect of the asking. Tied pairs are not asked, and a range whose items are all tied with its
// pivot is finished as the quicksort would finish it, each first item swapped with the middle one
// of the rest and nothing gathered before it. The permutation is therefore the quicksort's, and
// cmp is asked the quicksort's questions in the same order less the tied ones: a class of m alike
// items, whose partitions are one-sided, costs O(m) steps instead of m^2 / 2 comparisons.
template <class Vec, class Cmp, class Tied>
void QuickSortTies(Vec& a, int lo, int hi, Cmp& cmp, Tied& tied) {
    while (lo < hi) {
        std::swap(a[lo], a[(lo + hi) / 2]);
        int last = lo;
        bool allTied = true;
        for (int i = lo + 1; i <= hi; ++i) {
            if (tied(a[lo], a[i]))
                continue;
            allTied = false;
            if (cmp(a[lo], a[i]) < 0) {
                ++last;
                std::swap(a[last], a[i]);
            }
        }
        if (allTied) {
            // The pivot stays first and lo + 1..hi, one class, is looped over in the same way.
            for (++lo; lo < hi; ++lo)
                std::swap(a[lo], a[(lo + hi) / 2]);
            return;
        }
        std::swap(a[lo], a[last]);
        if (last - lo < hi - last) {
            QuickSortTies(a, lo, last - 1, cmp, tied);
            lo = last + 1;
        } else {
            QuickSortTies(a, last + 1, hi, cmp, tied);
            hi = last - 1;
        }
    }
}

}  // namespace aqv_detail

// A and B are the two switches of the template: B = 1 keeps the hash index up to date on every
// insertion, removal and clearing; A changes nothing. Every list of the library uses 0 and 1.
template <class T, int A = 0, int B = 1, class Key = aqv_default_key<T>>
class AQVList : public AQVListBase {
public:
    typedef AQVListNode<T> Node;
    typedef T value_type;

    AQVList() : m_count(0), m_reversed(0), m_head(nullptr), m_cursor(nullptr), m_tail(nullptr), m_cursorIndex(0) {}
    // Same logical order and the same reversed flag as other.
    AQVList(const AQVList& other)
        : AQVListBase(), m_count(0), m_reversed(other.m_reversed), m_head(nullptr), m_cursor(nullptr), m_tail(nullptr),
          m_cursorIndex(0) {
        const int n = other.m_count;
        for (int i = 0; i < n; ++i) Add(other[i]);
    }
    // The items of other in its logical order; the reversed flag of this list stays.
    AQVList& operator=(const AQVList& other) {
        if (this != &other) {
            RemoveAll();
            AddAll(other);
        }
        return *this;
    }
    // Items are not deleted.
    virtual ~AQVList() { RemoveAll(); }

    // Inserts the item at the logical end.
    virtual AQVList& Append(const T& item) {
        Node*& cursor = m_cursor;
        if (m_reversed == 0) {
            m_tail = new Node(item, m_tail, nullptr);
            cursor = m_tail;
            m_cursorIndex = m_count;
            if (!m_head) m_head = m_tail;
        } else {
            m_head = new Node(item, nullptr, m_head);
            cursor = m_head;
            m_cursorIndex = 0;
            if (!m_tail) m_tail = m_head;
        }
        ++m_count;
        IndexAdd(cursor, item);
        return *this;
    }
    // Adds every item of other in its logical order. The count is taken once, so that adding
    // a list to itself doubles it.
    virtual AQVList& AddAll(const AQVList& other) {
        const int n = other.m_count;
        for (int i = 0; i < n; ++i) Add(other[i]);
        return *this;
    }
    virtual AQVList& Add(const T& item) {
        Append(item);
        return *this;
    }

    int GetCount() const { return m_count; }
    int IsReversed() const { return m_reversed; }
    // Physical index of the cursor node.
    int GetCursorIndex() const { return m_cursorIndex; }
    // The cursor, head and tail distances of the last indexed access of lists of this type.
    static const int* SeekDistances() { return ms_seekDistances; }

    // Item at logical index i (0 <= i < count, unchecked); the cursor moves there.
    T& operator[](int i) { return Seek(i)->item; }
    const T& operator[](int i) const { return Seek(i)->item; }

    Node* Seek(int i) const {
        const int p = m_reversed == 0 ? i : m_count - 1 - i;
        return aqv_detail::SeekNode(p, m_count, m_head, m_tail, m_cursor, m_cursorIndex, ms_seekDistances);
    }

    // With a start index: a scan comparing items from the index it points to, writing the
    // hit's index back. Without: whether the hash index holds an entry for the item's key.
    int Find(const T& item, int* start) const {
        if (start) {
            for (int i = *start; i < m_count; ++i) {
                if ((*this)[i] == item) {
                    *start = i;
                    return 1;
                }
            }
            return 0;
        }
        return m_index.get(m_key.key(item)) != nullptr ? 1 : 0;
    }
    int Find(const T& item) const { return Find(item, nullptr); }

    int AddUnique(const T& item) {
        if (Find(item, nullptr)) return 0;
        Add(item);
        return 1;
    }
    AQVList& AddAllUnique(const AQVList& other) {
        const int n = other.m_count;
        for (int i = 0; i < n; ++i) AddUnique(other[i]);
        return *this;
    }

    // Removes the first item equal to item at or after the start index (0 when none; never
    // written back). The scan never consults the hash index.
    int remove(const T& item, int* start) {
        if (m_count < 1) return 0;
        for (int i = start ? *start : 0; i < m_count; ++i) {
            if ((*this)[i] == item) return remove(i);
        }
        return 0;
    }
    int Remove(const T& item, int* start = nullptr) { return remove(item, start); }

    // Removes the item at logical index n: 1 when removed, 0 when empty or n is out of range.
    int remove(int n) {
        if (m_count < 1 || n < 0 || n > m_count - 1) return 0;
        if (m_count == 1) {
            Pop();
            return 1;
        }
        Node*& cursor = m_cursor;
        const int p = m_reversed == 0 ? n : m_count - 1 - n;
        Node* old;
        if (p == 0) {
            old = m_head;
            cursor = m_head->next;
            m_head = cursor;
            m_head->prev = nullptr;
            m_cursorIndex = 0;
        } else if (p == m_count - 1) {
            old = m_tail;
            cursor = m_tail->prev;
            m_tail = cursor;
            m_tail->next = nullptr;
            m_cursorIndex = m_count - 2;
        } else {
            old = Seek(n);
            old->prev->next = old->next;
            old->next->prev = old->prev;
            cursor = old->next;
        }
        const std::uint64_t key = m_key.key(old->item);
        delete old;
        --m_count;
        IndexRemove(key);
        return 1;
    }

    AQVList& RemoveList(const AQVList& other) {
        if (&other == this) {
            const AQVList snapshot(other);
            return RemoveList(snapshot);
        }
        const int n = other.m_count;
        for (int i = 0; i < n; ++i) remove(other[i], nullptr);
        return *this;
    }

    // Removes and returns the logically last item; a value-initialised item (0, null) when empty.
    T Pop() {
        if (m_count < 1) return T{};
        Node*& cursor = m_cursor;
        Node* node = m_reversed == 0 ? m_tail : m_head;
        T item = node->item;
        IndexRemove(m_key.key(item));
        if (m_count == 1) {
            delete node;
            m_count = 0;
            cursor = m_head = m_tail = nullptr;
            m_cursorIndex = 0;
            return item;
        }
        if (m_reversed == 0) {
            m_tail = node->prev;
            m_tail->next = nullptr;
            cursor = m_tail;
            m_cursorIndex = m_count - 2;
        } else {
            m_head = node->next;
            m_head->prev = nullptr;
            cursor = m_head;
            m_cursorIndex = 0;
        }
        delete node;
        --m_count;
        return item;
    }

    // Deletes every node and clears the hash index; items are not deleted.
    void RemoveAll() {
        while (m_tail) {
            Node* before = m_tail->prev;
            delete m_tail;
            m_tail = before;
        }
        if constexpr (B != 0) m_index.clear();
        m_count = 0;
        m_head = m_tail = nullptr;
        m_cursor = nullptr;
        m_cursorIndex = 0;
    }

    // Pointer lists: deletes every non-null item in logical order (an object that stands in the
    // list more than once is deleted once), then RemoveAll.
    void DeleteAll() {
        static_assert(std::is_pointer_v<T>, "DeleteAll deletes pointer items");
        std::unordered_set<const void*> deleted;
        for (int i = 0; i < m_count; ++i) {
            T item = (*this)[i];
            if (item && deleted.insert(static_cast<const void*>(item)).second) delete item;
        }
        RemoveAll();
    }

    // Sorts the logical range from..to (to = -1: the last index) with cmp and rebuilds the
    // nodes; items outside the range keep their places, the reversed flag stays.
    template <class Cmp>
    AQVList& Sort(Cmp cmp, int from = 0, int to = -1) {
        if (to == -1 || to > m_count - 1) to = m_count - 1;
        if (from < 0) from = 0;
        if (m_count == 0) return *this;
        std::vector<T> items;
        items.reserve(static_cast<std::size_t>(m_count));
        for (int i = 0; i < m_count; ++i) items.push_back((*this)[i]);
        aqv_detail::QuickSort(items, from, to, cmp);
        RemoveAll();
        for (const T& item : items) Append(item);
        return *this;
    }

    AQVList& Reverse() {
        m_reversed = m_reversed == 0 ? 1 : 0;
        return *this;
    }

    // Inserts the item at logical index n (0 to count); any other n changes nothing.
    AQVList& InsertAt(const T& item, int n) {
        if (n < 0 || n > m_count) return *this;
        if (n == m_count) {
            Add(item);
            return *this;
        }
        if (n == 0) {
            Reverse();
            Add(item);
            Reverse();
            return *this;
        }
        Node* at = Seek(n);
        Node* node;
        if (m_reversed == 0) {
            node = new Node(item, at->prev, at);
            ++m_cursorIndex;
        } else {
            node = new Node(item, at, at->next);
        }
        ++m_count;
        IndexAdd(node, item);
        return *this;
    }

    int ContainsAll(const AQVList& other) const {
        if (other.m_count > m_count) return 0;
        for (int i = 0; i < other.m_count; ++i) {
            if (!Find(other[i], nullptr)) return 0;
        }
        return 1;
    }

    // The items of other, in its order and each once, that this list holds.
    AQVList Intersection(const AQVList& other) const {
        AQVList result;
        Intersection(result, other);
        return result;
    }
    void Intersection(AQVList& result, const AQVList& other) const {
        const int n = other.m_count;
        for (int i = 0; i < n; ++i) {
            const T item = other[i];
            if (Find(item, nullptr)) result.AddUnique(item);
        }
    }

    T FirstOrZero() const { return m_count > 0 ? (*this)[0] : T{}; }

    // Int lists: pushes every item, in order and with duplicates, onto the tag list.
    int CopyToTagList(QVTagList& tags) const {
        for (int i = 0; i < m_count; ++i) tags.push((*this)[i]);
        return m_count;
    }

    // Makes target a copy of this list (same items, same reversed flag) and returns it.
    AQVList& CopyTo(AQVList& target) const {
        if (&target != this) {
            target.RemoveAll();
            target.m_reversed = m_reversed;
            for (int i = 0; i < m_count; ++i) target.Add((*this)[i]);
        }
        return target;
    }

private:
    void IndexAdd(Node* node, const T& item) {
        if constexpr (B != 0) m_index.add(node, m_key.key(item));
    }
    void IndexRemove(std::uint64_t key) {
        if constexpr (B != 0) m_index.remove(key);
    }

    Key m_key;
    hash_table m_index;
    int m_count;
    int m_reversed;
    Node* m_head;
    // The cursor and its physical index move on indexed access, also of a const list.
    mutable Node* m_cursor;
    Node* m_tail;
    mutable int m_cursorIndex;

    inline static int ms_seekDistances[3] = {0, 0, 0};
};

// Adds each tag, in order, to the int list; returns the tag count.
inline int CopyTagListToIntList(const QVTagList& tags, AQVList<int>& list) {
    const int n = tags.num_entry();
    for (int i = 0; i < n; ++i) list.Add(tags[i]);
    return n;
}
