/*
 * Checks pointer lists for structural damage and reports the first problem found as text, with an
 * empty string meaning none. The checks only read the lists; ending the program is left to
 * KivuInvariantFailed, which prints the text and aborts.
 */
#include "containers/Invariants.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

void KivuInvariantFailed(const char* where, const std::string& what) {
    std::fprintf(stderr, "invariant broken in %s: %s\n", where ? where : "?", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string CheckPtrListLinks(const CMfgPtrList& list) {
    const int count = list.GetCount();
    if (count < 0) return "negative count " + std::to_string(count);
    const CMfgPtrList::POSITION head = list.GetHeadPosition();
    const CMfgPtrList::POSITION tail = list.GetTailPosition();
    if ((head == nullptr) != (tail == nullptr)) return "one end set without the other";
    if (head && head->pPrev) return "the head has a previous node";
    if (tail && tail->pNext) return "the tail has a next node";
    int walked = 0;
    CMfgPtrList::POSITION previous = nullptr;
    for (CMfgPtrList::POSITION pos = head; pos; pos = pos->pNext) {
        // Tested before the node is counted, so with a count of 3 a fourth node ends the walk.
        if (walked == count) return "more nodes than the count " + std::to_string(count);
        if (pos->pPrev != previous) return "node " + std::to_string(walked) + " does not link back to its previous";
        previous = pos;
        ++walked;
    }
    // For an empty list both are null and the test passes.
    if (previous != tail) return "the last node is not the tail";
    if (walked != count)
        return std::to_string(walked) + " nodes for the count " + std::to_string(count);
    return "";
}

std::string CheckSubList(const CMfgPtrList& part, const CMfgPtrList& whole) {
    // A set ignores repeats, so an item held twice in part needs to occur only once in whole.
    std::unordered_set<const void*> items;
    for (CMfgPtrList::POSITION pos = whole.GetHeadPosition(); pos;) items.insert(whole.GetNext(pos));
    int index = 0;
    for (CMfgPtrList::POSITION pos = part.GetHeadPosition(); pos; ++index) {
        const void* item = part.GetNext(pos);
        // Null entries are skipped but still advance index, so the number reported is the
        // zero-based place in part.
        if (item && !items.count(item)) return "item " + std::to_string(index) + " is missing from the whole list";
    }
    return "";
}
