// Open-addressing hash table from one 64-bit key word to one pointer-sized value.
//
// The table is the membership index of the ordered list, the ordered map and the linked list.
// Keys and values are opaque words: keys are compared for equality only and neither keys nor
// values are ever dereferenced. A null value marks an empty entry, so null cannot be stored.
//
// Growth happens at the start of every add once the number of adds since the last clear reaches
// half the capacity (removals and replacements still count), by a factor of eight. Removed
// entries stay on their probe sequences as deletion marks until the next growth drops them.
#pragma once

#include <cstdint>

class hash_table {
public:
    hash_table();
    // Copies are always empty: the entries of the source are never copied.
    hash_table(const hash_table& other);
    hash_table& operator=(const hash_table& other);
    ~hash_table();

    // Frees the entry array; capacity and the add count become 0.
    void clear();
    // Inserts (value, key), replacing the entry of the same key unless a deletion mark lies
    // earlier on the key's probe sequence. A null value is not stored (the call does nothing).
    void add(void* value, std::uint64_t key);
    // The value of the first live entry with the key on its probe sequence, or null.
    void* get(std::uint64_t key) const;
    // Marks one live entry with the key deleted: 1 when it did, 0 when there was none.
    int remove(std::uint64_t key);
    // Iteration: start pos at 0 and call while pos < capacity; a null answer is a deleted
    // entry or the end, not necessarily the end.
    void* getnext(std::uint64_t& pos) const;

    std::uint64_t capacity() const { return m_capacity; }
    // Number of adds since construction or the last clear.
    std::uint64_t used() const { return m_used; }

protected:
    struct entry {
        void* value;
        std::uint64_t key;
        int deleted;
    };

    void init();
    int correct_size();
    // The home slot of a key: (key / 10) modulo the capacity (fitting that into the size again
    // would change nothing, so it is done once). A grown table's capacity is a power of two (8,
    // 64, ...), where the remainder is the low bits; only a table sized from a hint divides.
    std::uint64_t hash_function(std::uint64_t key) const {
        const std::uint64_t home = key / 10;
        if ((m_capacity & (m_capacity - 1)) == 0) return home & (m_capacity - 1);
        return home % m_capacity;
    }
    std::uint64_t fit_in_size(std::uint64_t i) const;
    // The stride of the probe sequences: capacity / 8 - 1, or capacity - 1 for a capacity below
    // 16. Each next slot is i + stride modulo the capacity; as both i (a slot) and the stride lie
    // below the capacity, one subtraction takes the sum back into the table. Probes are the hot
    // path of every add and lookup: the stride is taken once per probe sequence and no step
    // divides.
    std::uint64_t probe_stride() const {
        const std::uint64_t stride = m_capacity / 8 - 1;
        return stride == 0 ? m_capacity - 1 : stride;
    }
    // The slot after i in a probe sequence of the given stride.
    std::uint64_t next_slot(std::uint64_t i, std::uint64_t stride) const {
        i += stride;
        return i >= m_capacity ? i - m_capacity : i;
    }
    std::uint64_t get_free_index(std::uint64_t key);
    // An array of capacity empty entries, and its release.
    static entry* new_entries(std::uint64_t capacity);
    static void delete_entries(entry* entries, std::uint64_t capacity);

    std::uint64_t m_capacity;
    std::uint64_t m_used;
    entry* m_entries;
};

// The same table under its second name, with a capacity hint.
class UTILHashTable : public hash_table {
public:
    UTILHashTable() = default;
    // For n >= 1 the table starts with capacity 16n and an add count of n, so that it grows
    // only after about 7n further additions.
    explicit UTILHashTable(std::uint64_t n);
    UTILHashTable(const UTILHashTable& other) : hash_table(other) {}
    UTILHashTable& operator=(const UTILHashTable& other) {
        hash_table::operator=(other);
        return *this;
    }
};
