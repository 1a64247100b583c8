/*
 * Implements the list with a head, a tail and a stored count that are updated together. A position
 * is the address of its node, so it stays valid until that node is removed.
 */
#include "featuremodel/CMfgIntList.h"

CMfgIntList& CMfgIntList::operator=(const CMfgIntList& other) {
    // Self-assignment would otherwise free the nodes before copying them.
    if (this != &other) {
        RemoveAll();
        AddTailList(other);
    }
    return *this;
}

CMfgIntList::POSITION CMfgIntList::AddHead(int value) {
    CNode* node = new CNode{m_pHead, nullptr, value};
    if (m_pHead) m_pHead->pPrev = node; else m_pTail = node;
    m_pHead = node;
    ++m_nCount;
    return node;
}

CMfgIntList::POSITION CMfgIntList::AddTail(int value) {
    CNode* node = new CNode{nullptr, m_pTail, value};
    if (m_pTail) m_pTail->pNext = node; else m_pHead = node;
    m_pTail = node;
    ++m_nCount;
    return node;
}

CMfgIntList::POSITION CMfgIntList::InsertAfter(POSITION pos, int value) {
    if (!pos) return AddHead(value);
    // Sending the tail case to AddTail guarantees that pos->pNext is not null below.
    if (pos == m_pTail) return AddTail(value);
    CNode* node = new CNode{pos->pNext, pos, value};
    pos->pNext->pPrev = node;
    pos->pNext = node;
    ++m_nCount;
    return node;
}

CMfgIntList::POSITION CMfgIntList::FindIndex(int i) const {
    if (i < 0 || i >= m_nCount) return nullptr;
    CNode* node = m_pHead;
    while (i-- > 0) node = node->pNext;
    return node;
}

void CMfgIntList::RemoveAt(POSITION pos) {
    if (!pos) return;
    // A missing neighbour means that pos is an end, so the head or tail moves instead; removing
    // the only node nulls both.
    if (pos->pPrev) pos->pPrev->pNext = pos->pNext; else m_pHead = pos->pNext;
    if (pos->pNext) pos->pNext->pPrev = pos->pPrev; else m_pTail = pos->pPrev;
    delete pos;
    --m_nCount;
}

void CMfgIntList::RemoveAll() {
    CNode* node = m_pHead;
    while (node) {
        CNode* next = node->pNext;
        delete node;
        node = next;
    }
    m_pHead = m_pTail = nullptr;
    m_nCount = 0;
}

void CMfgIntList::AddTailList(const CMfgIntList& other) {
    // The count is fixed before appending, so adding the list 1, 2 to itself gives 1, 2, 1, 2 and
    // stops.
    const int n = other.m_nCount;
    CNode* node = other.m_pHead;
    for (int i = 0; i < n && node; ++i) {
        const int v = node->value;
        node = node->pNext;
        AddTail(v);
    }
}
