// Small helpers of the pocket model tests: lists from initializer lists and the edge two faces
// of a part share.
#pragma once

#include <initializer_list>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "modelutil/TopologyAccessors.h"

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

// The edge shared by two faces (0 when they share none).
inline int SharedEdge(int a, int b) {
    const QVTagList coedges = GetSharedEdges(QVFace(a), QVFace(b));
    return coedges.num_entry() > 0 ? QVCoEdge(coedges[0]).GetEdge().GetTag() : 0;
}

} // namespace pockettest
