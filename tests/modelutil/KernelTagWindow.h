// Tag windows: the kernel hands out tags in increasing order, so the entities an operation made are
// those with tags between two probes taken before and after it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "pk/api/pk.h"

namespace modelutiltest {

// The tag the kernel hands out next.
inline int NextTag() {
    PK_POINT_sf_t sf;
    sf.position = {{0.0, 0.0, 0.0}};
    PK_POINT_t probe = PK_ENTITY_null;
    EXPECT_EQ(PK_POINT_create(&sf, &probe), PK_ERROR_no_errors);
    PK_ENTITY_delete(1, &probe);
    return probe;
}

// The live entities with tags strictly between first and last, with their classes.
inline std::vector<std::pair<int, PK_CLASS_t>> LiveEntitiesBetween(int first, int last) {
    std::vector<std::pair<int, PK_CLASS_t>> live;
    for (int t = first + 1; t < last; ++t) {
        PK_CLASS_t cls = PK_CLASS_null;
        if (PK_ENTITY_ask_class(t, &cls) == PK_ERROR_no_errors && cls != PK_CLASS_null) live.emplace_back(t, cls);
    }
    return live;
}

}  // namespace modelutiltest
