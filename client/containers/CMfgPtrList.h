// The feature model's list of untyped pointers: a plain doubly linked list with positions.
// Features keep their child, parent and member features in it and the mappers return their new
// features in it. The list never owns the pointed-to objects.
//
// A position is a node pointer; null means no position (before the first or after the last).
#pragma once

class CMfgPtrList {
public:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        void* data;
    };
    typedef CNode* POSITION;

    CMfgPtrList() : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0) {}
    // Copies hold their own nodes over the same items.
    CMfgPtrList(const CMfgPtrList& other) : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0) {
        AddTailList(&other);
    }
    CMfgPtrList& operator=(const CMfgPtrList& other) {
        if (this != &other) {
            RemoveAll();
            AddTailList(&other);
        }
        return *this;
    }
    ~CMfgPtrList() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    int IsEmpty() const { return m_nCount == 0 ? 1 : 0; }

    POSITION GetHeadPosition() const { return m_pNodeHead; }
    POSITION GetTailPosition() const { return m_pNodeTail; }

    // The item at pos; pos moves to the next node (null after the last). pos must not be null.
    void*& GetNext(POSITION& pos) {
        CNode* node = pos;
        pos = node->pNext;
        return node->data;
    }
    void* GetNext(POSITION& pos) const {
        const CNode* node = pos;
        pos = node->pNext;
        return node->data;
    }
    // The item at pos; pos moves to the previous node (null before the first).
    void* GetPrev(POSITION& pos) const {
        const CNode* node = pos;
        pos = node->pPrev;
        return node->data;
    }
    void*& GetAt(POSITION pos) { return pos->data; }
    void* GetAt(POSITION pos) const { return pos->data; }
    void* GetItem(POSITION pos) const { return pos->data; }

    // The item at index i counted from the head; 0 <= i < count.
    void*& ElementAt(int i);
    // The node at index i from the head, or null when i is out of range.
    POSITION FindIndex(int i) const;
    // The first node from start (inclusive; the head when null) whose item is item, or null.
    POSITION Find(const void* item, POSITION start = nullptr) const;

    POSITION AddHead(void* item);
    POSITION AddTail(void* item);
    // A new node right after pos, or at the tail when pos is null.
    POSITION InsertAfter(POSITION pos, void* item);
    // Appends the items of other, head to tail; nothing for null. Adding a list to itself
    // appends one copy of its items.
    void AddTailList(const CMfgPtrList* other);
    // Puts the items of other, in their own order, in front of the existing ones.
    void AddHeadList(const CMfgPtrList* other);

    // pos must be a node of this list.
    void RemoveAt(POSITION pos);
    // The list must not be empty.
    void* RemoveHead();
    // Deletes every node; items are not deleted.
    void RemoveAll();
    void DeleteNodes() { RemoveAll(); }

private:
    CNode* NewNode(CNode* prev, CNode* next);

    CNode* m_pNodeHead;
    CNode* m_pNodeTail;
    int m_nCount;
};
