// Small helpers of the pocket model tests: lists from initializer lists and the faces of
// hand-made parts.
#pragma once

#include <initializer_list>
#include <vector>

#include "containers/AQVList.h"

namespace pockettest {

inline AQVList<int> Ints(std::initializer_list<int> values) {
    AQVList<int> list;
    for (int v : values)
        list.Add(v);
    return list;
}

inline AQVList<int> Ints(const std::vector<int>& values) {
    AQVList<int> list;
    for (int v : values)
        list.Add(v);
    return list;
}

inline std::vector<int> Items(const AQVList<int>& list) {
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i)
        items.push_back(list[i]);
    return items;
}

} // namespace pockettest
