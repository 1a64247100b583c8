// Hash map enumerated in the order in which its keys were first inserted.
//
// Keys are ints or pointers, turned into the 64-bit word of the hash index by the key class;
// values are held in the nodes (ints, pointers, lists, geometry values, records) and are
// constructed, copied and destroyed with them. Enumeration follows the node links:
//
//     POSITION pos = map.GetStartPosition();
//     while (pos) map.GetNextAssoc(pos, key, value);
//
// A key removed and inserted again goes to the end of the order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "containers/AQVListKeys.h"
#include "containers/BlockCache.h"
#include "containers/hash_table.h"

template <class K, class V, class Key = voidkey<K>>
class AQVOrderedMap {
public:
    struct Node {
        Node* next;
        Node* prev;
        std::uint64_t keyWord;
        K key;
        V value;

        // Nodes come from and go back to the per-thread cache of blocks of their size.
        static void* operator new(std::size_t size) {
            if (size != sizeof(Node)) return ::operator new(size);
            return aqv_detail::BlockCache<sizeof(Node), 1024>::Take();
        }
        static void operator delete(void* p, std::size_t size) noexcept {
            if (size != sizeof(Node)) {
                ::operator delete(p);
                return;
            }
            aqv_detail::BlockCache<sizeof(Node), 1024>::Give(p);
        }
        static_assert(alignof(V) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && alignof(K) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "cached blocks have the default alignment");
    };
    // A position: -1 stands for the first pair, 0 for none, anything else for a node.
    typedef std::intptr_t POSITION;

    AQVOrderedMap() : m_head(nullptr), m_tail(nullptr), m_count(0) {}
    AQVOrderedMap(const AQVOrderedMap& other) : m_head(nullptr), m_tail(nullptr), m_count(0) { AppendAll(other); }
    AQVOrderedMap& operator=(const AQVOrderedMap& other) {
        if (this == &other) return *this;
        RemoveAll();
        AppendAll(other);
        return *this;
    }
    ~AQVOrderedMap() { RemoveAll(); }

    void RemoveAll() {
        m_index.clear();
        Node* node = m_head;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    AQVOrderedMap& CopyTo(AQVOrderedMap& target) const {
        if (&target != this) target = *this;
        return target;
    }

    // The value stored under key; an absent key is appended first with a value-initialised value.
    V& operator[](const K& key) {
        if (Node* node = FindNode(key)) return node->value;
        Node* node = new Node{nullptr, nullptr, m_key.key(key), key, {}};
        ++m_count;
        m_index.add(node, node->keyWord);
        node->prev = m_tail;
        if (m_tail) {
            m_tail->next = node;
        } else {
            m_head = node;
        }
        m_tail = node;
        return node->value;
    }

    V& SetAt(const K& key, const V& value) {
        V& slot = (*this)[key];
        Assign(slot, value);
        return slot;
    }

    // 1 and the value copied out when the key is present; else 0 with out untouched.
    int Lookup(const K& key, V& out) const {
        const Node* node = FindNode(key);
        if (!node) return 0;
        Assign(out, node->value);
        return 1;
    }

    int Contains(const K& key) const { return FindNode(key) ? 1 : 0; }

    int RemoveKey(const K& key) {
        Node* node = FindNode(key);
        if (!node) return 0;
        if (node->prev) node->prev->next = node->next;
        if (node->next) node->next->prev = node->prev;
        if (node == m_head) m_head = node->next;
        if (node == m_tail) m_tail = node->prev;
        m_index.remove(node->keyWord);
        delete node;
        --m_count;
        return 1;
    }

    int GetCount() const { return m_count; }
    int IsEmpty() const { return m_count == 0 ? 1 : 0; }

    POSITION GetStartPosition() const { return m_count > 0 ? POSITION(-1) : POSITION(0); }

    void GetNextAssoc(POSITION& pos, K& key, V& value) const {
        if (pos == 0) return;
        const Node* node = pos == -1 ? m_head : reinterpret_cast<const Node*>(pos);
        if (!node) {
            pos = 0;
            return;
        }
        pos = reinterpret_cast<POSITION>(node->next);
        key = node->key;
        Assign(value, node->value);
    }

private:
    Node* FindNode(const K& key) const {
        return static_cast<Node*>(m_index.get(m_key.key(key)));
    }

    void AppendAll(const AQVOrderedMap& other) {
        for (const Node* node = other.m_head; node; node = node->next) Assign((*this)[node->key], node->value);
    }

    // Values that are fixed-size texts (char[16] reasons) are copied whole.
    template <class U>
    static void Assign(U& target, const U& source) {
        if constexpr (std::is_array_v<U>) {
            std::copy(std::begin(source), std::end(source), std::begin(target));
        } else {
            target = source;
        }
    }

    Key m_key;
    // Empty (no entry array) until the first insertion: lookups then find nothing, as they must.
    hash_table m_index;
    Node* m_head;
    Node* m_tail;
    int m_count;
};
