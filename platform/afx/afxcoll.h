// Collections of the class library: doubly linked lists walked by position (CList, CObList,
// CPtrList) and the hashed map CMap.
//
// A POSITION names one element of a list or one association of a map; it stays valid until that
// element is removed. Walking: POSITION pos = list.GetHeadPosition(); while (pos) { T& v =
// list.GetNext(pos); ... }. Removing the element that a walk's position names is allowed when the
// position was saved before GetNext moved on.
//
// CMap keeps its associations in a fixed table of buckets (17 unless InitHashTable chose another
// size), each bucket a chain with its newest association first; keys are hashed by HashKey, which
// for integers is the value shifted right by four bits. Iteration (GetStartPosition, GetNextAssoc)
// walks the buckets in index order and each chain from its head, so the order in which a map hands
// out its associations depends only on its keys and the order they were added.
#pragma once

#include <cstddef>

#include "afx/afx.h"

struct __POSITION {};
typedef __POSITION* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(int blockSize = 10) : m_nBlockSize(blockSize) {}
    ~CList() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }

    TYPE& GetHead() { return m_pHead->data; }
    const TYPE& GetHead() const { return m_pHead->data; }
    TYPE& GetTail() { return m_pTail->data; }
    const TYPE& GetTail() const { return m_pTail->data; }

    POSITION AddHead(ARG_TYPE value) {
        CNode* node = new CNode{m_pHead, nullptr, value};
        if (m_pHead)
            m_pHead->pPrev = node;
        else
            m_pTail = node;
        m_pHead = node;
        ++m_nCount;
        return Pos(node);
    }
    POSITION AddTail(ARG_TYPE value) {
        CNode* node = new CNode{nullptr, m_pTail, value};
        if (m_pTail)
            m_pTail->pNext = node;
        else
            m_pHead = node;
        m_pTail = node;
        ++m_nCount;
        return Pos(node);
    }
    // Appends every element of the other list, in order.
    void AddTail(const CList* other) {
        for (CNode* n = other ? other->m_pHead : nullptr; n; n = n->pNext)
            AddTail(n->data);
    }
    TYPE RemoveHead() {
        CNode* node = m_pHead;
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    TYPE RemoveTail() {
        CNode* node = m_pTail;
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    void RemoveAt(POSITION position) {
        if (position)
            Unlink(Node(position));
    }
    void RemoveAll() {
        while (m_pHead)
            Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return Pos(m_pHead); }
    POSITION GetTailPosition() const { return Pos(m_pTail); }
    TYPE& GetNext(POSITION& position) {
        CNode* node = Node(position);
        position = Pos(node->pNext);
        return node->data;
    }
    const TYPE& GetNext(POSITION& position) const {
        CNode* node = Node(position);
        position = Pos(node->pNext);
        return node->data;
    }
    TYPE& GetPrev(POSITION& position) {
        CNode* node = Node(position);
        position = Pos(node->pPrev);
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION position, ARG_TYPE value) { Node(position)->data = value; }

    POSITION InsertBefore(POSITION position, ARG_TYPE value) {
        if (!position)
            return AddHead(value);
        CNode* at = Node(position);
        CNode* node = new CNode{at, at->pPrev, value};
        if (at->pPrev)
            at->pPrev->pNext = node;
        else
            m_pHead = node;
        at->pPrev = node;
        ++m_nCount;
        return Pos(node);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE value) {
        if (!position)
            return AddTail(value);
        CNode* at = Node(position);
        CNode* node = new CNode{at->pNext, at, value};
        if (at->pNext)
            at->pNext->pPrev = node;
        else
            m_pTail = node;
        at->pNext = node;
        ++m_nCount;
        return Pos(node);
    }
    // The position of the first element equal to the value after startAfter (from the head when
    // null); null when none.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pHead;
        for (; n; n = n->pNext)
            if (n->data == value)
                return Pos(n);
        return nullptr;
    }
    // The position of the element at the index from the head; null outside the list.
    POSITION FindIndex(int index) const {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        CNode* n = m_pHead;
        while (index-- > 0)
            n = n->pNext;
        return Pos(n);
    }

private:
    static POSITION Pos(CNode* node) { return reinterpret_cast<POSITION>(node); }
    static CNode* Node(POSITION position) { return reinterpret_cast<CNode*>(position); }
    void Unlink(CNode* node) {
        if (node->pPrev)
            node->pPrev->pNext = node->pNext;
        else
            m_pHead = node->pNext;
        if (node->pNext)
            node->pNext->pPrev = node->pPrev;
        else
            m_pTail = node->pPrev;
        delete node;
        --m_nCount;
    }

    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    int m_nCount = 0;
    int m_nBlockSize;
};

// A list of object pointers; it does not own the objects.
class CObList : public CList<CObject*, CObject*> {
public:
    explicit CObList(int blockSize = 10) : CList<CObject*, CObject*>(blockSize) {}
};

// A list of untyped pointers; it does not own what they point to.
class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(int blockSize = 10) : CList<void*, void*>(blockSize) {}
};

// The hash of a key: integers and pointers shifted right by four bits.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
    return static_cast<UINT>(static_cast<DWORD>(static_cast<std::uintptr_t>(key)) >> 4);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct CAssoc {
        CAssoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int blockSize = 10) : m_nBlockSize(blockSize) {}
    ~CMap() override { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Chooses the number of buckets; only while the map is empty.
    void InitHashTable(UINT size) {
        if (m_nCount == 0 && size > 0) {
            delete[] m_pHashTable;
            m_pHashTable = nullptr;
            m_nHashTableSize = size;
        }
    }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const CAssoc* assoc = Find(key);
        if (!assoc)
            return FALSE;
        value = assoc->value;
        return TRUE;
    }
    // The value under the key, made (value-initialised) when there is none.
    VALUE& operator[](ARG_KEY key) {
        if (CAssoc* assoc = Find(key))
            return assoc->value;
        if (!m_pHashTable)
            m_pHashTable = new CAssoc*[m_nHashTableSize]();
        const UINT bucket = HashKey<ARG_KEY>(key) % m_nHashTableSize;
        CAssoc* assoc = new CAssoc{m_pHashTable[bucket], bucket, key, VALUE()};
        m_pHashTable[bucket] = assoc;
        ++m_nCount;
        return assoc->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key) {
        if (!m_pHashTable)
            return FALSE;
        CAssoc** link = &m_pHashTable[HashKey<ARG_KEY>(key) % m_nHashTableSize];
        for (; *link; link = &(*link)->pNext) {
            if ((*link)->key == key) {
                CAssoc* gone = *link;
                *link = gone->pNext;
                delete gone;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                CAssoc* assoc = m_pHashTable[i];
                while (assoc) {
                    CAssoc* next = assoc->pNext;
                    delete assoc;
                    assoc = next;
                }
            }
        }
        delete[] m_pHashTable;
        m_pHashTable = nullptr;
        m_nCount = 0;
    }

    POSITION GetStartPosition() const { return m_nCount == 0 ? nullptr : Pos(FirstFrom(0)); }
    void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const {
        CAssoc* assoc = reinterpret_cast<CAssoc*>(position);
        key = assoc->key;
        value = assoc->value;
        CAssoc* next = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue + 1);
        position = Pos(next);
    }

private:
    static POSITION Pos(CAssoc* assoc) { return reinterpret_cast<POSITION>(assoc); }
    CAssoc* FirstFrom(UINT bucket) const {
        if (!m_pHashTable)
            return nullptr;
        for (; bucket < m_nHashTableSize; ++bucket)
            if (m_pHashTable[bucket])
                return m_pHashTable[bucket];
        return nullptr;
    }
    CAssoc* Find(ARG_KEY key) const {
        if (!m_pHashTable)
            return nullptr;
        for (CAssoc* assoc = m_pHashTable[HashKey<ARG_KEY>(key) % m_nHashTableSize]; assoc; assoc = assoc->pNext)
            if (assoc->key == key)
                return assoc;
        return nullptr;
    }

    CAssoc** m_pHashTable = nullptr;
    UINT m_nHashTableSize = 17;
    int m_nCount = 0;
    int m_nBlockSize;
};
