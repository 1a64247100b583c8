/*
 * Hangs heap-allocated stamps on entity tags through one process-wide table that owns them until
 * ClearAllStamps, while the InteractionStamp constructor also threads each such stamp, newest
 * first, on a global list.
 */
#include "ffeature/topology/StampRecords.h"

#include <unordered_map>

namespace {

struct EntityStampList {
    QVStamp* first = nullptr;
    QVStamp* last = nullptr;
};

std::unordered_map<int, EntityStampList>& StampTable() {
    static std::unordered_map<int, EntityStampList> table;
    return table;
}

}  // namespace

InteractionStamp* InteractionStamp::head = nullptr;

InteractionStamp::InteractionStamp(int c, int h, int oc, int oh, int s, int os, int a, int b, int t)
    : QVStamp(10), chain(c), hole(h), otherChain(oc), otherHole(oh), side(s), otherSide(os), fieldA(a), fieldB(b),
      type(t) {
    nextInteraction = head;
    head = this;
}

void AttachStamp(int entity, QVStamp* stamp) {
    if (!stamp) return;
    EntityStampList& list = StampTable()[entity];
    // Clears any old link, as the stamp becomes the end of this list.
    stamp->next = nullptr;
    if (list.last)
        list.last->next = stamp;
    else
        list.first = stamp;
    list.last = stamp;
}

QVStamp* GetEntityStamps(int entity) {
    const auto found = StampTable().find(entity);
    return found == StampTable().end() ? nullptr : found->second.first;
}

void ClearAllStamps() {
    for (auto& [entity, list] : StampTable()) {
        for (QVStamp* stamp = list.first; stamp;) {
            // Read before the delete, which takes the link with it.
            QVStamp* next = stamp->next;
            delete stamp;
            stamp = next;
        }
    }
    StampTable().clear();
    // The global list runs through stamps just deleted, so its head must not survive them.
    InteractionStamp::head = nullptr;
}
