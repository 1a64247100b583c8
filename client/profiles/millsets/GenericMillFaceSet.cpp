#include "profiles/millsets/GenericMillFaceSet.h"

void GenericMillFaceSet::GetList(int n, AQVList<int>& out) const {
    out.RemoveAll();
    if (n < 1 || n > 8)
        return;
    out.AddAll(m_lists[n - 1]);
}

void GenericMillFaceSet::SetList(int n, const AQVList<int>& in) {
    if (n < 1 || n > 8)
        return;
    // A copy first: the argument may be a list of this record.
    const AQVList<int> items(in);
    AQVList<int>& list = m_lists[n - 1];
    list.RemoveAll();
    list.AddAllUnique(items);
}
