// Doubly linked list of untyped pointer-sized items, with a cursor, a mirrored (prepend) mode,
// a membership index built on first use, stack operations and an iterator; and its typed faces
// AqvLinkList<T> (pointers to T) and AqvLinkList<int> (kernel tags, also named QVTagList).
//
// Logical index i addresses physical index i from the head in append mode and count - 1 - i in
// prepend mode; push always adds at the logical end and pop takes it, so the list is a stack in
// both modes and its logical order is the push order. The list never dereferences or deletes
// its items (only AqvLinkList<T>::ClearDeleteItems(1) does) and compares them for identity only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "containers/hash_table.h"

struct AQV_Lin_Node {
    // Links itself in: prev's next and next's prev become this node when they exist.
    AQV_Lin_Node(AQV_Lin_Node* p, void* d, AQV_Lin_Node* n) : data(d), prev(p), next(n) {
        if (prev) prev->next = this;
        if (next) next->prev = this;
    }
    void* data;
    AQV_Lin_Node* prev;
    AQV_Lin_Node* next;
};

class AQV_Lin_List {
public:
    // Compares two items; sorts place an item before the pivot when cmp(pivot, item) < 0, so
    // a comparison in the usual sense (negative when the first is smaller) sorts descending.
    typedef int (*CompareFn)(void*, void*);

    class iterator {
    public:
        iterator() : m_flag(0), m_node(nullptr) {}
        iterator(int flag, AQV_Lin_Node* node) : m_flag(flag), m_node(node) {}
        iterator(const iterator& other) = default;
        ~iterator() { m_node = nullptr; }
        iterator& operator=(const iterator& other) {
            m_flag = other.m_flag;
            m_node = other.m_node;
            return *this;
        }
        // Steps in logical order: towards prev when made from a prepend list.
        iterator& operator++() {
            if (m_node) m_node = m_flag == 1 ? m_node->prev : m_node->next;
            return *this;
        }
        iterator& operator--() {
            if (m_node) m_node = m_flag == 1 ? m_node->next : m_node->prev;
            return *this;
        }
        iterator operator++(int) {
            iterator was(*this);
            ++*this;
            return was;
        }
        iterator operator--(int) {
            iterator was(*this);
            --*this;
            return was;
        }
        bool operator==(const iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const iterator& other) const { return m_node != other.m_node; }
        void* operator*() const { return m_node ? m_node->data : nullptr; }

    private:
        int m_flag;
        AQV_Lin_Node* m_node;
    };

    // With data null: an empty list (n must be 0). Otherwise n items from the start: the
    // addresses data, data + stride, ... (stride in bytes), head to tail, cursor on the last.
    AQV_Lin_List(void* data = nullptr, int n = 0, int stride = 0, int prepend = 0);
    AQV_Lin_List(const AQV_Lin_List& other);
    AQV_Lin_List& operator=(const AQV_Lin_List& other);
    ~AQV_Lin_List();

    // Replaces the contents by a copy of other (items and prepend flag). Copying a list onto
    // itself leaves it as it is.
    AQV_Lin_List& copy(const AQV_Lin_List& other);
    // Drops every node and the index; the index is built again on the next lookup.
    void clear();
    // Drops every node; an existing index is emptied but kept. Returns 1.
    int DelAll();

    int num_entry() const { return m_count; }
    // Reference to item i (0 <= i < count, unchecked); the cursor moves there.
    void*& mloc(int i) const { return set_crnt_to_i(i)->data; }
    void*& operator[](int i) const { return set_crnt_to_i(i)->data; }
    void SetAt(void* item, int i);
    AQV_Lin_List& swap(int i, int j);
    AQV_Lin_List& reverse();
    // Inserts a non-null item at logical index n (0 to count); otherwise nothing.
    AQV_Lin_List& ins(void* item, int n);

    AQV_Lin_List& push(void* item);
    AQV_Lin_List& push(const AQV_Lin_List& other);
    AQV_Lin_List& add(void* item);
    AQV_Lin_List& add(const AQV_Lin_List& other);
    void* pop();

    // With a start index: linear identity scan from it, writing the hit's index back.
    // Without: membership through the index, which the first such call builds.
    int find(void* item, int* start = nullptr) const;
    // Linear scan from the start index (0 when none) for cmp(item, key) == 0.
    template <class Cmp>
    int search(void* key, Cmp cmp, int* start = nullptr) const;
    // Removes the first occurrence at or after the start index (not written back).
    int remove(void* item, int* start = nullptr);
    // Removes item n: 1 when the removed item was not null, 0 when n is out of range or it was.
    int remove(int n);

    // Sort the logical range from..to (to = -1: the last) in place. qsort exchanges items
    // through indexed access; qsort2 partitions on the nodes and gives the same order.
    template <class Cmp>
    AQV_Lin_List& qsort(Cmp cmp, int from, int to);
    template <class Cmp>
    AQV_Lin_List& qsort2(Cmp cmp, int from, int to);

    iterator begin() const { return iterator(m_prepend, m_prepend == 1 ? m_tail : m_head); }
    const iterator& end() const { return m_end; }

    int IsPrepend() const { return m_prepend; }
    // Physical index of the cursor node.
    int GetCursorIndex() const { return m_cursorIndex; }
    // Set while push, pop or an indexed access is under way.
    int IsBusy() const { return m_busy ? 1 : 0; }
    // The three cursor, head and tail distances of the last indexed access, shared by all lists.
    static const int* SeekDistances() { return ms_seekDistances; }

protected:
    AQV_Lin_Node* set_crnt_to_i(int i) const;
    UTILHashTable* GetHashTable() const { return m_index; }
    template <class Cmp>
    void iqsort(Cmp& cmp, int from, int to);
    template <class Cmp>
    void iqsort2(Cmp& cmp, int from, int to);

private:
    class BusyGuard {
    public:
        // The wait is out of line: the list is almost never busy on entry.
        explicit BusyGuard(const AQV_Lin_List& list) : m_list(list) {
            if (m_list.m_busy) WaitUntilFree();
            m_list.m_busy = 1;
        }
        ~BusyGuard() { m_list.m_busy = 0; }
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;

    private:
        void WaitUntilFree() const;

        const AQV_Lin_List& m_list;
    };

    static std::uint64_t KeyOf(void* item) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item));
    }
    // Deletes every node and the index.
    void release();
    void build_index() const;
    void index_add(AQV_Lin_Node* node, void* item) const;
    void index_remove(void* item) const;
    AQV_Lin_Node* step(AQV_Lin_Node* node) const { return m_prepend == 1 ? node->prev : node->next; }

    iterator m_end;
    // The membership index: null until a lookup needs it.
    mutable UTILHashTable* m_index;
    int m_count;
    int m_prepend;
    mutable AQV_Lin_Node* m_head;
    mutable AQV_Lin_Node* m_cursor;
    mutable AQV_Lin_Node* m_tail;
    mutable int m_cursorIndex;
    mutable volatile char m_busy;

    static int ms_seekDistances[3];
};

template <class Cmp>
int AQV_Lin_List::search(void* key, Cmp cmp, int* start) const {
    for (int i = start ? *start : 0; i < m_count; ++i) {
        if (cmp((*this)[i], key) == 0) {
            if (start) *start = i;
            return 1;
        }
    }
    return 0;
}

template <class Cmp>
AQV_Lin_List& AQV_Lin_List::qsort(Cmp cmp, int from, int to) {
    if (to == -1) to = m_count - 1;
    iqsort(cmp, from, to);
    return *this;
}

template <class Cmp>
AQV_Lin_List& AQV_Lin_List::qsort2(Cmp cmp, int from, int to) {
    if (to == -1) to = m_count - 1;
    iqsort2(cmp, from, to);
    return *this;
}

// Both sorts recurse into the smaller side and loop over the larger, which bounds the stack
// depth and leaves the result as the plain recursion gives it.
template <class Cmp>
void AQV_Lin_List::iqsort(Cmp& cmp, int from, int to) {
    while (from < to) {
        swap(from, (from + to) / 2);
        void* const pivot = (*this)[from];
        int last = from;
        for (int i = from + 1; i <= to; ++i) {
            if (cmp(pivot, (*this)[i]) < 0) swap(++last, i);
        }
        swap(from, last);
        if (last - from < to - last) {
            iqsort(cmp, from, last - 1);
            from = last + 1;
        } else {
            iqsort(cmp, last + 1, to);
            to = last - 1;
        }
    }
}

template <class Cmp>
void AQV_Lin_List::iqsort2(Cmp& cmp, int from, int to) {
    while (from < to) {
        AQV_Lin_Node* pivot = set_crnt_to_i(from);
        AQV_Lin_Node* middle = set_crnt_to_i((from + to) / 2);
        std::swap(pivot->data, middle->data);
        AQV_Lin_Node* lastNode = pivot;
        AQV_Lin_Node* scan = pivot;
        int last = from;
        for (int i = from + 1; i <= to; ++i) {
            scan = step(scan);
            if (cmp(pivot->data, scan->data) < 0) {
                lastNode = step(lastNode);
                ++last;
                std::swap(lastNode->data, scan->data);
            }
        }
        std::swap(pivot->data, lastNode->data);
        if (last - from < to - last) {
            iqsort2(cmp, from, last - 1);
            from = last + 1;
        } else {
            iqsort2(cmp, last + 1, to);
            to = last - 1;
        }
    }
}

// Typed face over pointers to T; the list does not own the objects unless asked to delete
// them through ClearDeleteItems(1).
template <class T>
class AqvLinkList {
public:
    typedef AQV_Lin_List::iterator iterator;

    AqvLinkList() = default;
    // Copies the other's items in index order, skipping null items.
    AqvLinkList(const AqvLinkList& other) : m_list() {
        for (int i = 0; i < other.num_entry(); ++i) PushIfNotNull(other.GetAtOrNull(i));
    }
    AqvLinkList& operator=(const AqvLinkList& other) {
        if (this != &other) m_list = other.m_list;
        return *this;
    }
    ~AqvLinkList() = default;

    int num_entry() const { return m_list.num_entry(); }
    int GetCount() const { return m_list.num_entry(); }
    iterator begin() const { return m_list.begin(); }
    const iterator& end() const { return m_list.end(); }

    // Item i, or null when i is out of range.
    T* GetAtOrNull(int i) const {
        if (i < 0 || i >= m_list.num_entry()) return nullptr;
        return static_cast<T*>(m_list[i]);
    }
    T* operator[](int i) const { return GetAtOrNull(i); }
    T* GetAt(int i) const { return GetAtOrNull(i); }

    AqvLinkList& PushIfNotNull(T* item) {
        if (item) m_list.push(ToItem(item));
        return *this;
    }
    AqvLinkList& push(T* item) { return PushIfNotNull(item); }
    AqvLinkList& AddIfNotNull(T* item) {
        if (item) m_list.add(ToItem(item));
        return *this;
    }
    AqvLinkList& add(T* item) { return AddIfNotNull(item); }
    AqvLinkList& PushAll(const AqvLinkList& other) {
        const int n = other.num_entry();
        for (int i = 0; i < n; ++i) PushIfNotNull(other.GetAtOrNull(i));
        return *this;
    }
    AqvLinkList& AddAll(const AqvLinkList& other) {
        const int n = other.num_entry();
        for (int i = 0; i < n; ++i) AddIfNotNull(other.GetAtOrNull(i));
        return *this;
    }
    int find(T* item, int* start = nullptr) const {
        if (!item) return 0;
        return m_list.find(ToItem(item), start);
    }
    T* pop() { return static_cast<T*>(m_list.pop()); }
    int remove(T* item) { return m_list.remove(ToItem(item), nullptr); }
    int remove(int n) { return m_list.remove(n); }
    AqvLinkList& ins(T* item, int n) {
        m_list.ins(ToItem(item), n);
        return *this;
    }
    AqvLinkList& swap(int i, int j) {
        m_list.swap(i, j);
        return *this;
    }
    AqvLinkList& reverse() {
        m_list.reverse();
        return *this;
    }
    void clear() { m_list.clear(); }

    // With flag 1 every non-null item is deleted first (each object once, also when it stands
    // in the list more than once); then, for any flag, the list is cleared.
    void ClearDeleteItems(int flag) {
        if (m_list.num_entry() == 0) return;
        if (flag == 1) {
            std::unordered_set<void*> deleted;
            for (iterator it = m_list.begin(); it != m_list.end(); ++it) {
                void* item = *it;
                if (item && deleted.insert(item).second) delete static_cast<T*>(item);
            }
        }
        m_list.clear();
    }

    // The item after i, wrapping to item 0 after the last.
    T* NextCyclic(int i) const {
        if (i == num_entry() - 1) return GetAtOrNull(0);
        return GetAtOrNull(i + 1);
    }
    // The item before i, wrapping to the last item before item 0.
    T* PreviousCyclic(int i) const {
        if (i == 0) return GetAtOrNull(num_entry() - 1);
        return GetAtOrNull(i - 1);
    }

    // Sorts from..to (to < 0 or past the end: the last; from < 0: 0). cmp is called with two
    // T pointers; an item goes before the pivot when cmp(pivot, item) < 0.
    template <class Cmp>
    AqvLinkList& Sort(Cmp cmp, int from = 0, int to = -1) {
        const int n = num_entry();
        if (to < 0 || to >= n) to = n - 1;
        if (from < 0) from = 0;
        auto typed = [&cmp](void* a, void* b) { return cmp(static_cast<T*>(a), static_cast<T*>(b)); };
        if (to - from + 1 > 2) {
            m_list.qsort2(typed, from, to);
        } else if (to - from + 1 == 2) {
            if (typed(m_list[from], m_list[to]) < 0) m_list.swap(from, to);
        }
        return *this;
    }

    // Copies the items into a new array of values that the caller frees with delete[];
    // null and nothing allocated when the list is empty.
    void ToArray(int& count, std::remove_const_t<T>*& array) const {
        count = num_entry();
        array = nullptr;
        if (count == 0) return;
        array = new std::remove_const_t<T>[count];
        for (int i = 0; i < count; ++i) array[i] = *GetAtOrNull(i);
    }

    operator AQV_Lin_List&() { return m_list; }
    operator const AQV_Lin_List&() const { return m_list; }
    AQV_Lin_List& List() { return m_list; }
    const AQV_Lin_List& List() const { return m_list; }

private:
    static void* ToItem(T* item) { return const_cast<void*>(static_cast<const void*>(item)); }

    AQV_Lin_List m_list;
};

// Int form: the int is held in the item word, sign-extended, and read back as an int.
// A 0 entry is never inserted by ins (a null item).
template <>
class AqvLinkList<int> {
public:
    typedef AQV_Lin_List::iterator iterator;

    AqvLinkList() = default;
    AqvLinkList(const AqvLinkList& other) = default;
    AqvLinkList& operator=(const AqvLinkList& other) {
        if (this != &other) m_list = other.m_list;
        return *this;
    }
    ~AqvLinkList() = default;

    static void* ToItem(int v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); }
    static int FromItem(void* item) { return static_cast<int>(reinterpret_cast<std::intptr_t>(item)); }

    int num_entry() const { return m_list.num_entry(); }
    int GetCount() const { return m_list.num_entry(); }
    int operator[](int i) const { return FromItem(m_list[i]); }
    int GetAt(int i) const { return FromItem(m_list[i]); }
    iterator begin() const { return m_list.begin(); }
    const iterator& end() const { return m_list.end(); }

    AqvLinkList& push(int v) {
        m_list.push(ToItem(v));
        return *this;
    }
    // Pushes every entry of other; returns other's count.
    int PushAll(const AqvLinkList& other) {
        const int n = other.num_entry();
        for (int i = 0; i < n; ++i) push(other[i]);
        return n;
    }
    // 0 when v is already present; else pushes it and returns 1.
    int PushUnique(int v) {
        if (m_list.find(ToItem(v), nullptr)) return 0;
        m_list.push(ToItem(v));
        return 1;
    }
    int PushAllUnique(const AqvLinkList& other) {
        const int n = other.num_entry();
        for (int i = 0; i < n; ++i) PushUnique(other[i]);
        return n;
    }
    AqvLinkList& ins(int v, int n) {
        m_list.ins(ToItem(v), n);
        return *this;
    }
    int find(int v, int* start = nullptr) const { return m_list.find(ToItem(v), start); }
    int remove(int v) { return m_list.remove(ToItem(v), nullptr); }
    // Removes the first occurrence of the value found at index i (not necessarily index i).
    int RemoveAt(int i) { return remove((*this)[i]); }
    // Removes the first occurrence of each non-zero entry of other; returns other's count.
    int RemoveAllOf(const AqvLinkList& other) {
        if (&other == this) {
            const AqvLinkList snapshot(other);
            return RemoveAllOf(snapshot);
        }
        const int n = other.num_entry();
        for (int i = 0; i < n; ++i) {
            const int v = other[i];
            if (v != 0) remove(v);
        }
        return n;
    }
    void clear() { m_list.clear(); }
    int pop() { return FromItem(m_list.pop()); }
    AqvLinkList& reverse() {
        m_list.reverse();
        return *this;
    }

    operator AQV_Lin_List&() { return m_list; }
    operator const AQV_Lin_List&() const { return m_list; }
    AQV_Lin_List& List() { return m_list; }
    const AQV_Lin_List& List() const { return m_list; }

private:
    AQV_Lin_List m_list;
};

// The list of kernel tags that the kernel-layer queries fill.
typedef AqvLinkList<int> QVTagList;
