#include "parameterizers/ParamHelper.h"

void IntersectIntLists(const AQVList<int>& first, const AQVList<int>& second, AQVList<int>& result) {
    // The count is taken once: when result is one of the inputs, it only gains ids it holds.
    const int n = first.GetCount();
    if (n == 0 || second.GetCount() == 0)
        return;
    for (int i = 0; i < n; ++i) {
        const int id = first[i];
        if (second.Find(id))
            result.AddUnique(id);
    }
}
