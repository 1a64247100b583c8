#include "containers/hash_table.h"

#include "containers/BlockCache.h"

hash_table::hash_table() { init(); }

hash_table::hash_table(const hash_table&) { init(); }

// Assignment releases the target's entries and copies none, also when assigning to itself.
hash_table& hash_table::operator=(const hash_table&) {
    clear();
    return *this;
}

hash_table::~hash_table() { clear(); }

void hash_table::init() {
    m_capacity = 0;
    m_used = 0;
    m_entries = nullptr;
}

// The arrays of the first two sizes that growth gives (8 and 64 entries) are by far the most
// made and dropped, by every small list; they are kept in per-thread caches.
hash_table::entry* hash_table::new_entries(std::uint64_t capacity) {
    void* block;
    if (capacity == 8) {
        block = aqv_detail::BlockCache<8 * sizeof(entry), 512>::Take();
    } else if (capacity == 64) {
        block = aqv_detail::BlockCache<64 * sizeof(entry), 64>::Take();
    } else {
        block = ::operator new(capacity * sizeof(entry));
    }
    // A null value alone makes an entry empty: no lookup, insertion or growth reads the key or
    // the deletion mark of an empty entry, and storing into one writes all three fields.
    entry* entries = static_cast<entry*>(block);
    for (std::uint64_t i = 0; i < capacity; ++i) entries[i].value = nullptr;
    return entries;
}

void hash_table::delete_entries(entry* entries, std::uint64_t capacity) {
    if (!entries) return;
    if (capacity == 8) {
        aqv_detail::BlockCache<8 * sizeof(entry), 512>::Give(entries);
    } else if (capacity == 64) {
        aqv_detail::BlockCache<64 * sizeof(entry), 64>::Give(entries);
    } else {
        ::operator delete(entries);
    }
}

void hash_table::clear() {
    delete_entries(m_entries, m_capacity);
    init();
}

std::uint64_t hash_table::fit_in_size(std::uint64_t i) const { return i % m_capacity; }

std::uint64_t hash_table::get_free_index(std::uint64_t key) {
    std::uint64_t i = hash_function(key);
    const std::uint64_t stride = probe_stride();
    for (std::uint64_t probes = 0; probes < m_capacity; ++probes) {
        entry& e = m_entries[i];
        if (e.value == nullptr) break;
        if (e.key == key) e.deleted = 1;
        if (e.deleted) break;
        i = next_slot(i, stride);
    }
    return i;
}

// Grows the table once the add count reaches half the capacity (compared in integers: both
// stay far below the range where doubling the count could overflow).
int hash_table::correct_size() {
    if (2 * m_used < m_capacity) return 1;
    const std::uint64_t newCapacity = m_capacity == 0 ? 8 : m_capacity * 8;
    entry* fresh = new_entries(newCapacity);

    entry* old = m_entries;
    const std::uint64_t oldCapacity = m_capacity;
    m_entries = fresh;
    m_capacity = newCapacity;
    for (std::uint64_t i = 0; i < oldCapacity; ++i) {
        const entry& e = old[i];
        if (e.value == nullptr || e.deleted) continue;
        const std::uint64_t at = get_free_index(e.key);
        m_entries[at] = entry{e.value, e.key, 0};
    }
    delete_entries(old, oldCapacity);
    return 1;
}

void hash_table::add(void* value, std::uint64_t key) {
    // A null value would read as an empty entry and cut the probe sequences that run through
    // it, losing the keys placed beyond; it is not stored.
    if (!value) return;
    if (2 * m_used >= m_capacity) correct_size();
    if (m_used >= m_capacity) return;
    const std::uint64_t at = get_free_index(key);
    m_entries[at] = entry{value, key, 0};
    ++m_used;
}

void* hash_table::get(std::uint64_t key) const {
    if (m_capacity == 0) return nullptr;
    std::uint64_t i = hash_function(key);
    const std::uint64_t stride = probe_stride();
    for (std::uint64_t probes = 0; probes < m_capacity; ++probes) {
        const entry& e = m_entries[i];
        if (e.value == nullptr) return nullptr;
        if (e.key == key && !e.deleted) return e.value;
        i = next_slot(i, stride);
    }
    return nullptr;
}

int hash_table::remove(std::uint64_t key) {
    if (m_capacity == 0) return 0;
    std::uint64_t i = hash_function(key);
    const std::uint64_t stride = probe_stride();
    for (std::uint64_t probes = 0; probes < m_capacity; ++probes) {
        entry& e = m_entries[i];
        if (e.value == nullptr) return 0;
        if (e.key == key && !e.deleted) {
            e.deleted = 1;
            return 1;
        }
        i = next_slot(i, stride);
    }
    return 0;
}

void* hash_table::getnext(std::uint64_t& pos) const {
    if (pos >= m_capacity) return nullptr;
    while (pos < m_capacity && m_entries[pos].value == nullptr) ++pos;
    if (pos >= m_capacity) return nullptr;
    const entry& e = m_entries[pos];
    ++pos;
    return e.deleted ? nullptr : e.value;
}

UTILHashTable::UTILHashTable(std::uint64_t n) {
    if (n < 1) return;
    const std::uint64_t capacity = static_cast<std::uint64_t>(static_cast<double>(n) / 0.5) * 8;
    m_entries = new_entries(capacity);
    m_capacity = capacity;
    m_used = n;
}
