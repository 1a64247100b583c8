// Old-style lists for the implementation of the old-style routines (not for client code): routines
// that answer with lists (SCRIBE, SWEENT, MASSPR, ...) make them here; GTTGLI and GTRLLI read them.
#pragma once

#include <vector>

namespace kivu::pk::oldstyle {

// A new list holding the tags (or the reals), under a fresh tag of the session.
int NewTagList(std::vector<int> tags);
int NewRealList(std::vector<double> reals);
// The tags of a list; false when `list` is no list.
bool ListTags(int list, std::vector<int>& tags);

}  // namespace kivu::pk::oldstyle
