// The face-list union of the pocket records: the target becomes the first list, then gets the
// items of the others that it lacks.
#pragma once

#include "containers/AQVList.h"

inline void McPocketListUnion(AQVList<int>& target, const AQVList<int>& first, const AQVList<int>* second,
                              const AQVList<int>* third) {
    if (&target != &first)
        target = first;
    if (second)
        target.AddAllUnique(*second);
    if (third)
        target.AddAllUnique(*third);
}
