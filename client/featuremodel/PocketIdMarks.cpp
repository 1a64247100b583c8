/*
 * Keeps one mark for each pocket number in a single process-wide map.
 */
#include "featuremodel/PocketIdMarks.h"

#include <map>

namespace {

// Ordered by pocket number; owns nothing but its entries.
std::map<int, int>& PocketIdMarkMap() {
    static std::map<int, int> marks;
    return marks;
}

}  // namespace

void aqv_set_pocket_id_mark(int id, int mark) { PocketIdMarkMap()[id] = mark; }

int aqv_get_pocket_id_mark(int id) {
    // Uses find because operator[] would add an entry for an unmarked pocket and raise the count.
    const auto it = PocketIdMarkMap().find(id);
    return it == PocketIdMarkMap().end() ? 0 : it->second;
}

int aqv_count_pocket_id_marks() { return static_cast<int>(PocketIdMarkMap().size()); }

void aqv_clear_global_id_map() { PocketIdMarkMap().clear(); }
