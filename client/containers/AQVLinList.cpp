#include "containers/AQVLinList.h"

#include <cstddef>
#include <cstdlib>
#include <thread>

int AQV_Lin_List::ms_seekDistances[3] = {0, 0, 0};

namespace {

// Sorts three ints ascending in place: the order the run-time library's qsort gives them.
void SortThree(int* d) {
    if (d[1] < d[0]) std::swap(d[0], d[1]);
    if (d[2] < d[1]) std::swap(d[1], d[2]);
    if (d[1] < d[0]) std::swap(d[0], d[1]);
}

}  // namespace

// The byte is an ordinary field, not an atomic: the list belongs to one thread, and the wait
// only guards against re-entry from within that thread's own call chain.
void AQV_Lin_List::BusyGuard::WaitUntilFree() const {
    while (m_list.m_busy) std::this_thread::yield();
}

AQV_Lin_List::AQV_Lin_List(void* data, int n, int stride, int prepend)
    : m_end(),
      m_index(nullptr),
      m_count(0),
      m_prepend(prepend),
      m_head(nullptr),
      m_cursor(nullptr),
      m_tail(nullptr),
      m_cursorIndex(0),
      m_busy(0) {
    if (!data || n < 1) return;
    char* address = static_cast<char*>(data);
    for (int i = 0; i < n; ++i) {
        m_tail = new AQV_Lin_Node(m_tail, address + static_cast<std::ptrdiff_t>(i) * stride, nullptr);
        if (!m_head) m_head = m_tail;
        ++m_count;
    }
    m_cursor = m_tail;
    m_cursorIndex = n - 1;
}

AQV_Lin_List::AQV_Lin_List(const AQV_Lin_List& other)
    : m_end(),
      m_index(nullptr),
      m_count(0),
      m_prepend(other.m_prepend),
      m_head(nullptr),
      m_cursor(nullptr),
      m_tail(nullptr),
      m_cursorIndex(0),
      m_busy(0) {
    push(other);
}

AQV_Lin_List& AQV_Lin_List::operator=(const AQV_Lin_List& other) {
    if (this == &other) return *this;
    return copy(other);
}

AQV_Lin_List::~AQV_Lin_List() { release(); }

void AQV_Lin_List::release() {
    while (m_tail) {
        AQV_Lin_Node* before = m_tail->prev;
        delete m_tail;
        m_tail = before;
    }
    if (m_index) {
        m_index->clear();
        delete m_index;
    }
    m_index = nullptr;
    m_count = 0;
    m_head = m_cursor = m_tail = nullptr;
    m_cursorIndex = 0;
}

AQV_Lin_List& AQV_Lin_List::copy(const AQV_Lin_List& other) {
    // Releasing first would empty the source when it is this list.
    if (this == &other) return *this;
    release();
    m_prepend = other.m_prepend;
    push(other);
    return *this;
}

void AQV_Lin_List::clear() { release(); }

int AQV_Lin_List::DelAll() {
    while (m_tail) {
        AQV_Lin_Node* before = m_tail->prev;
        delete m_tail;
        m_tail = before;
    }
    if (UTILHashTable* index = GetHashTable()) index->clear();
    m_count = 0;
    m_head = m_cursor = m_tail = nullptr;
    m_cursorIndex = 0;
    return 1;
}

AQV_Lin_Node* AQV_Lin_List::set_crnt_to_i(int i) const {
    BusyGuard guard(*this);
    const int p = m_prepend == 1 ? m_count - 1 - i : i;
    const int dc = std::abs(p - m_cursorIndex);
    const int dh = p;
    const int dt = m_count - 1 - p;
    ms_seekDistances[0] = dc;
    ms_seekDistances[1] = dh;
    ms_seekDistances[2] = dt;
    if (dc > 4) SortThree(ms_seekDistances);
    if (ms_seekDistances[0] == dh) {
        m_cursor = m_head;
        m_cursorIndex = 0;
    }
    if (ms_seekDistances[0] == dt) {
        m_cursor = m_tail;
        m_cursorIndex = m_count - 1;
    }
    while (m_cursorIndex < p) {
        m_cursor = m_cursor->next;
        ++m_cursorIndex;
    }
    while (m_cursorIndex > p && m_cursor->prev) {
        m_cursor = m_cursor->prev;
        --m_cursorIndex;
    }
    return m_cursor;
}

void AQV_Lin_List::index_add(AQV_Lin_Node* node, void* item) const {
    if (UTILHashTable* index = GetHashTable()) index->add(node, KeyOf(item));
}

void AQV_Lin_List::index_remove(void* item) const {
    if (UTILHashTable* index = GetHashTable()) index->remove(KeyOf(item));
}

void AQV_Lin_List::build_index() const {
    UTILHashTable* index = new UTILHashTable(static_cast<std::uint64_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        AQV_Lin_Node* node = set_crnt_to_i(i);
        index->add(node, KeyOf(node->data));
    }
    m_index = index;
}

void AQV_Lin_List::SetAt(void* item, int i) {
    AQV_Lin_Node* node = set_crnt_to_i(i);
    if (GetHashTable()) {
        index_remove(node->data);
        index_add(node, item);
    }
    node->data = item;
}

AQV_Lin_List& AQV_Lin_List::swap(int i, int j) {
    void* a = mloc(i);
    void*& b = mloc(j);
    void* bValue = b;
    b = a;
    mloc(i) = bValue;
    return *this;
}

AQV_Lin_List& AQV_Lin_List::reverse() {
    m_prepend = m_prepend == 1 ? 0 : 1;
    return *this;
}

AQV_Lin_List& AQV_Lin_List::ins(void* item, int n) {
    if (!item || n < 0 || n > m_count) return *this;
    if (n == m_count) return push(item);
    if (n == 0) {
        reverse();
        push(item);
        return reverse();
    }
    AQV_Lin_Node* at = set_crnt_to_i(n);
    AQV_Lin_Node* node;
    if (m_prepend == 1) {
        node = new AQV_Lin_Node(at, item, at->next);
    } else {
        node = new AQV_Lin_Node(at->prev, item, at);
        ++m_cursorIndex;
    }
    ++m_count;
    index_add(node, item);
    return *this;
}

AQV_Lin_List& AQV_Lin_List::push(void* item) {
    BusyGuard guard(*this);
    if (m_prepend == 1) {
        m_head = new AQV_Lin_Node(nullptr, item, m_head);
        m_cursor = m_head;
        m_cursorIndex = 0;
        if (!m_tail) m_tail = m_head;
    } else {
        m_tail = new AQV_Lin_Node(m_tail, item, nullptr);
        m_cursor = m_tail;
        m_cursorIndex = m_count;
        if (!m_head) m_head = m_tail;
    }
    ++m_count;
    index_add(m_cursor, item);
    return *this;
}

AQV_Lin_List& AQV_Lin_List::push(const AQV_Lin_List& other) {
    // The count is taken once, so that pushing a list onto itself doubles it.
    const int n = other.m_count;
    for (int i = 0; i < n; ++i) push(other[i]);
    return *this;
}

AQV_Lin_List& AQV_Lin_List::add(void* item) {
    if (!find(item, nullptr)) push(item);
    return *this;
}

AQV_Lin_List& AQV_Lin_List::add(const AQV_Lin_List& other) {
    const int n = other.m_count;
    for (int i = 0; i < n; ++i) add(other[i]);
    return *this;
}

void* AQV_Lin_List::pop() {
    BusyGuard guard(*this);
    if (m_count < 1) return nullptr;
    AQV_Lin_Node* node = m_prepend == 1 ? m_head : m_tail;
    void* item = node->data;
    index_remove(item);
    if (m_count == 1) {
        delete node;
        m_head = m_cursor = m_tail = nullptr;
        m_cursorIndex = 0;
        m_count = 0;
        return item;
    }
    if (m_prepend == 1) {
        m_head = node->next;
        m_head->prev = nullptr;
        m_cursor = m_head;
        m_cursorIndex = 0;
    } else {
        m_tail = node->prev;
        m_tail->next = nullptr;
        m_cursor = m_tail;
        m_cursorIndex = m_count - 2;
    }
    delete node;
    --m_count;
    return item;
}

int AQV_Lin_List::find(void* item, int* start) const {
    if (start) {
        for (int i = *start; i < m_count; ++i) {
            if ((*this)[i] == item) {
                *start = i;
                return 1;
            }
        }
        return 0;
    }
    if (!GetHashTable()) build_index();
    return GetHashTable()->get(KeyOf(item)) != nullptr ? 1 : 0;
}

int AQV_Lin_List::remove(void* item, int* start) {
    if (m_count < 1) return 0;
    for (int i = start ? *start : 0; i < m_count; ++i) {
        if ((*this)[i] == item) return remove(i);
    }
    return 0;
}

int AQV_Lin_List::remove(int n) {
    if (n < 0 || n >= m_count) return 0;
    if (m_count == 1) {
        pop();
        return 1;
    }
    const int p = m_prepend == 1 ? m_count - 1 - n : n;
    void* item;
    if (p == 0) {
        AQV_Lin_Node* old = m_head;
        item = old->data;
        m_cursor = old->next;
        delete old;
        m_head = m_cursor;
        m_head->prev = nullptr;
        m_cursorIndex = 0;
    } else if (p == m_count - 1) {
        AQV_Lin_Node* old = m_tail;
        item = old->data;
        m_cursor = old->prev;
        delete old;
        m_tail = m_cursor;
        m_tail->next = nullptr;
        m_cursorIndex = m_count - 2;
    } else {
        AQV_Lin_Node* node = set_crnt_to_i(n);
        item = node->data;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        m_cursor = node->next;
        delete node;
    }
    --m_count;
    if (!item) return 0;
    index_remove(item);
    return 1;
}
