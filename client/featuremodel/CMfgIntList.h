// A doubly linked list of int values with positions, used for the relation codes that a feature
// keeps for its parent features.
#pragma once

class CMfgIntList {
public:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        int value;
    };
    typedef CNode* POSITION;

    CMfgIntList() = default;
    CMfgIntList(const CMfgIntList& other) { AddTailList(other); }
    CMfgIntList& operator=(const CMfgIntList& other);
    ~CMfgIntList() { RemoveAll(); }

    int GetCount() const { return m_nCount; }
    POSITION GetHeadPosition() const { return m_pHead; }
    POSITION GetTailPosition() const { return m_pTail; }
    // The value at pos; pos moves to the next node (null after the last).
    int GetNext(POSITION& pos) const {
        const CNode* node = pos;
        pos = node->pNext;
        return node->value;
    }
    int GetAt(POSITION pos) const { return pos->value; }

    POSITION AddHead(int value);
    POSITION AddTail(int value);
    // A new node right after pos, or at the head when pos is null.
    POSITION InsertAfter(POSITION pos, int value);
    // The node at index i, or null when i is negative or not below the count.
    POSITION FindIndex(int i) const;
    void RemoveAt(POSITION pos);
    void RemoveAll();
    // Appends every value of other in order; adding a list to itself appends one copy.
    void AddTailList(const CMfgIntList& other);

private:
    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    int m_nCount = 0;
};
