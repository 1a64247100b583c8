// Small helpers that the pocket recognizers, the pocket mappers and the parameterizers share.
#pragma once

#include "containers/AQVList.h"

// Adds to result, in the first list's logical order (its insertion order, also in reversed mode),
// each id of the first list that the second list holds, unless result holds it already. The
// result is not cleared first; an empty first or second list leaves it unchanged.
void IntersectIntLists(const AQVList<int>& first, const AQVList<int>& second, AQVList<int>& result);

// A stateless receiver of the milling-feature list operations (sorting, merging, grouping): made
// on the stack where one of them is called.
class ParamHelper {
public:
    ParamHelper() = default;
    ~ParamHelper() = default;
};
