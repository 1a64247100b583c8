/*
 * Implements the list's node handling: lookups walk pNext from the head, and edits relink
 * neighbours, ends and count together. NewNode sets only the new node's own links and raises the
 * count, so each inserting method must still fill in the data and point the neighbours or the ends
 * at the node. An empty list has both ends null, which is why insertions and removals treat the
 * ends separately.
 */
#include "containers/CMfgPtrList.h"

CMfgPtrList::CNode* CMfgPtrList::NewNode(CNode* prev, CNode* next) {
    CNode* node = new CNode{next, prev, nullptr};
    ++m_nCount;
    return node;
}

void*& CMfgPtrList::ElementAt(int i) {
    CNode* node = m_pNodeHead;
    while (i-- > 0) node = node->pNext;
    return node->data;
}

CMfgPtrList::POSITION CMfgPtrList::FindIndex(int i) const {
    if (i < 0 || i >= m_nCount) return nullptr;
    CNode* node = m_pNodeHead;
    while (i-- > 0) node = node->pNext;
    return node;
}

CMfgPtrList::POSITION CMfgPtrList::Find(const void* item, POSITION start) const {
    // A null start means the head, so a caller continuing a search must stop at a null position
    // itself or it begins again.
    for (CNode* node = start ? start : m_pNodeHead; node; node = node->pNext) {
        if (node->data == item) return node;
    }
    return nullptr;
}

CMfgPtrList::POSITION CMfgPtrList::AddHead(void* item) {
    CNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = item;
    if (m_pNodeHead) {
        m_pNodeHead->pPrev = node;
    } else {
        m_pNodeTail = node;
    }
    m_pNodeHead = node;
    return node;
}

CMfgPtrList::POSITION CMfgPtrList::AddTail(void* item) {
    CNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = item;
    if (m_pNodeTail) {
        m_pNodeTail->pNext = node;
    } else {
        m_pNodeHead = node;
    }
    m_pNodeTail = node;
    return node;
}

CMfgPtrList::POSITION CMfgPtrList::InsertAfter(POSITION pos, void* item) {
    if (!pos) return AddTail(item);
    CNode* node = NewNode(pos, pos->pNext);
    node->data = item;
    if (pos->pNext) {
        pos->pNext->pPrev = node;
    } else {
        m_pNodeTail = node;
    }
    pos->pNext = node;
    return node;
}

void CMfgPtrList::AddTailList(const CMfgPtrList* other) {
    if (!other) return;
    // The count is taken first: walking a list that is being appended to would never end.
    int n = other->m_nCount;
    for (const CNode* node = other->m_pNodeHead; node && n > 0; node = node->pNext, --n) AddTail(node->data);
}

void CMfgPtrList::AddHeadList(const CMfgPtrList* other) {
    if (!other) return;
    int n = other->m_nCount;
    // Walking from the tail while adding at the head keeps the order: a, b put before c adds b,
    // then a, giving a, b, c. The count taken beforehand ends the walk when a list is added to
    // itself, as the new nodes lie ahead of it.
    POSITION pos = other->m_pNodeTail;
    while (pos && n-- > 0) AddHead(other->GetPrev(pos));
}

// A sole node passes both end tests and leaves both ends null. The node is freed, so a loop must
// step its position on before calling this.
void CMfgPtrList::RemoveAt(POSITION pos) {
    if (pos == m_pNodeHead) {
        m_pNodeHead = pos->pNext;
    } else {
        pos->pPrev->pNext = pos->pNext;
    }
    if (pos == m_pNodeTail) {
        m_pNodeTail = pos->pPrev;
    } else {
        pos->pNext->pPrev = pos->pPrev;
    }
    delete pos;
    --m_nCount;
}

void* CMfgPtrList::RemoveHead() {
    CNode* old = m_pNodeHead;
    void* item = old->data;
    m_pNodeHead = old->pNext;
    if (m_pNodeHead) {
        m_pNodeHead->pPrev = nullptr;
    } else {
        m_pNodeTail = nullptr;
    }
    delete old;
    --m_nCount;
    return item;
}

void CMfgPtrList::RemoveAll() {
    // Stops at the last node, or at once when both ends are null; the delete below then frees that
    // node or does nothing.
    while (m_pNodeHead != m_pNodeTail) {
        CNode* next = m_pNodeHead->pNext;
        delete m_pNodeHead;
        m_pNodeHead = next;
    }
    delete m_pNodeHead;
    m_pNodeHead = m_pNodeTail = nullptr;
    m_nCount = 0;
}
