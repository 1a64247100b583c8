// The ordered list without virtual operations, for value-heavy work such as the pattern
// recognizer: append, indexed access with the cursor walk, pop, removal by index, clearing and
// the sort behave as in AQVList; beyond them it copies its items into a growable array.
// Its items are never deleted with it.
#pragma once

#include <vector>

#include "containers/AQVList.h"

// Keeps values in a doubly linked chain that can be read in either direction. m_reversed decides
// which end of the chain is the logical end, and Seek and remove translate logical indexes into
// positions counted from m_head. Indexed access goes through a cursor, so each edit has to leave
// m_cursor on a live node, or null when empty, with m_cursorIndex matching it. With B nonzero the
// hash index is kept in step with the chain; with B zero those calls are compiled out.
template <class T, int B = 1, class Key = aqv_default_key<T>>
class AQVObjList {
public:
    typedef AQVListNode<T> Node;

    AQVObjList() : m_count(0), m_reversed(0), m_head(nullptr), m_cursor(nullptr), m_tail(nullptr), m_cursorIndex(0) {}
    // The direction is taken over before the first Append, so the copy gets the source's physical
    // layout as well as its logical order.
    AQVObjList(const AQVObjList& other) : AQVObjList() {
        m_reversed = other.m_reversed;
        for (int i = 0; i < other.m_count; ++i) Append(other[i]);
    }
    AQVObjList& operator=(const AQVObjList& other) {
        // Without this test a self-assignment would empty the source before it is read.
        if (this != &other) {
            RemoveAll();
            for (int i = 0; i < other.m_count; ++i) Append(other[i]);
        }
        return *this;
    }
    ~AQVObjList() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int IsReversed() const { return m_reversed; }
    // Only the flag flips. The cursor stays valid because its index counts from m_head, not from
    // the logical start.
    AQVObjList& Reverse() {
        m_reversed = m_reversed == 0 ? 1 : 0;
        return *this;
    }
    static const int* SeekDistances() { return ms_seekDistances; }

    AQVObjList& Append(const T& item) {
        if (m_reversed == 0) {
            m_tail = new Node(item, m_tail, nullptr);
            m_cursor = m_tail;
            m_cursorIndex = m_count;
            if (!m_head) m_head = m_tail;
        } else {
            // In a reversed list the logical end is the physical head, so the new node goes in
            // front and takes position 0.
            m_head = new Node(item, nullptr, m_head);
            m_cursor = m_head;
            m_cursorIndex = 0;
            if (!m_tail) m_tail = m_head;
        }
        ++m_count;
        if constexpr (B != 0) m_index.add(m_cursor, m_key.key(item));
        return *this;
    }
    AQVObjList& Add(const T& item) { return Append(item); }

    // Item at logical index i (0 <= i < count, unchecked).
    T& operator[](int i) { return Seek(i)->item; }
    const T& operator[](int i) const { return Seek(i)->item; }

    T Pop() {
        // An empty list yields a value-initialised T, which looks the same as a stored item of
        // that value.
        if (m_count < 1) return T{};
        Node* node = m_reversed == 0 ? m_tail : m_head;
        T item = node->item;
        if constexpr (B != 0) m_index.remove(m_key.key(item));
        // The last node has no neighbour to become the new end, so this case resets all the links
        // itself.
        if (m_count == 1) {
            delete node;
            m_count = 0;
            m_cursor = m_head = m_tail = nullptr;
            m_cursorIndex = 0;
            return item;
        }
        if (m_reversed == 0) {
            m_tail = node->prev;
            m_tail->next = nullptr;
            m_cursor = m_tail;
            // m_count still includes the popped node: with 5 items the new tail is at position 3.
            m_cursorIndex = m_count - 2;
        } else {
            m_head = node->next;
            m_head->prev = nullptr;
            m_cursor = m_head;
            m_cursorIndex = 0;
        }
        delete node;
        --m_count;
        return item;
    }

    int remove(int n) {
        if (m_count < 1 || n < 0 || n > m_count - 1) return 0;
        if (m_count == 1) {
            Pop();
            return 1;
        }
        // Physical position of logical index n: in a reversed list of 5, n = 0 gives p = 4, the
        // tail.
        const int p = m_reversed == 0 ? n : m_count - 1 - n;
        Node* old;
        if (p == 0) {
            old = m_head;
            m_cursor = m_head = m_head->next;
            m_head->prev = nullptr;
            m_cursorIndex = 0;
        } else if (p == m_count - 1) {
            old = m_tail;
            m_cursor = m_tail = m_tail->prev;
            m_tail->next = nullptr;
            m_cursorIndex = m_count - 2;
        } else {
            old = Seek(n);
            old->prev->next = old->next;
            old->next->prev = old->prev;
            // The following node moves into the freed position, so m_cursorIndex is not touched
            // here; this relies on Seek having left it at p.
            m_cursor = old->next;
        }
        // The key is computed while the node still exists, since the item is destroyed with it.
        const std::uint64_t key = m_key.key(old->item);
        delete old;
        --m_count;
        if constexpr (B != 0) m_index.remove(key);
        return 1;
    }

    void RemoveAll() {
        while (m_tail) {
            Node* before = m_tail->prev;
            delete m_tail;
            m_tail = before;
        }
        // The index holds node pointers, so it must be emptied together with the chain.
        if constexpr (B != 0) m_index.clear();
        m_count = 0;
        m_head = m_cursor = m_tail = nullptr;
        m_cursorIndex = 0;
    }

    template <class Cmp>
    AQVObjList& Sort(Cmp cmp, int from = 0, int to = -1) {
        // The bounds are inclusive logical indexes, and -1 stands for the last item. With 5 items,
        // from = -3 and to = 9 become 0 and 4.
        if (to == -1 || to > m_count - 1) to = m_count - 1;
        if (from < 0) from = 0;
        if (m_count == 0) return *this;
        std::vector<T> items;
        items.reserve(static_cast<std::size_t>(m_count));
        for (const Node* node = First(); node; node = Step(node)) items.push_back(node->item);
        aqv_detail::QuickSort(items, from, to, cmp);
        // The chain is rebuilt from the sorted copy, so node pointers from before the sort are
        // dead. RemoveAll keeps m_reversed, and Append then restores the logical order in either
        // direction.
        RemoveAll();
        for (const T& item : items) Append(item);
        return *this;
    }

    // Copies the items, in logical order, to the end of the array.
    void CopyToArray(std::vector<T>& array) const {
        array.reserve(array.size() + static_cast<std::size_t>(m_count));
        for (const Node* node = First(); node; node = Step(node)) array.push_back(node->item);
    }

private:
    Node* Seek(int i) const {
        // In a reversed list of 5, logical index 1 is position 3 from the head.
        const int p = m_reversed == 0 ? i : m_count - 1 - i;
        return aqv_detail::SeekNode(p, m_count, m_head, m_tail, m_cursor, m_cursorIndex, ms_seekDistances);
    }
    const Node* First() const { return m_reversed == 0 ? m_head : m_tail; }
    const Node* Step(const Node* node) const { return m_reversed == 0 ? node->next : node->prev; }

    Key m_key;
    hash_table m_index;
    int m_count;
    int m_reversed;
    Node* m_head;
    mutable Node* m_cursor;
    Node* m_tail;
    mutable int m_cursorIndex;

    // One array per instantiation, shared by all its lists.
    inline static int ms_seekDistances[3] = {0, 0, 0};
};
