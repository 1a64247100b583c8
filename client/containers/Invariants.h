// Debug-only structure checks. Where a corrupt list or link would be read much later, far from the
// edit that broke it, the edit checks the structure right away and a broken one ends the program
// with what is wrong. The checks are on where NDEBUG is not defined (debug and sanitizer builds)
// or where KIVU_CHECK_INVARIANTS is defined; elsewhere they compile to nothing.
#pragma once

#include <initializer_list>
#include <string>

#include "containers/CMfgPtrList.h"

#if !defined(NDEBUG) || defined(KIVU_CHECK_INVARIANTS)
#define KIVU_INVARIANTS_ON 1
#else
#define KIVU_INVARIANTS_ON 0
#endif

// Writes "invariant broken in <where>: <what>" to standard error and aborts.
[[noreturn]] void KivuInvariantFailed(const char* where, const std::string& what);

// Aborts through KivuInvariantFailed when the check found something (what is not empty).
inline void KivuRequire(const char* where, const std::string& what) {
    if (!what.empty()) KivuInvariantFailed(where, what);
}

// "" when the list's nodes link both ways from head to tail and their number is the count; else
// what is wrong. Ends on a ring of nodes too: no more nodes are walked than the count allows.
std::string CheckPtrListLinks(const CMfgPtrList& list);
// "" when every non-null item of `part` is also an item of `whole`.
std::string CheckSubList(const CMfgPtrList& part, const CMfgPtrList& whole);
