/*
 * Keeps the marks in one function-local static map, built on first use and shared by all callers
 * until it is cleared.
 */
#include "pockets/model/McPocketCompletionMarks.h"

#include "containers/AQVOrderedMap.h"

namespace {

AQVOrderedMap<int, int>& Marks() {
    static AQVOrderedMap<int, int> marks;
    return marks;
}

} // namespace

void McPocketCompletionMarks::Set(int number, int mark) {
    Marks().SetAt(number, mark);
}

int McPocketCompletionMarks::Get(int number) {
    int mark = 0;
    return Marks().Lookup(number, mark) ? mark : 0;
}

// Tells a stored mark of 0 from a missing one, which Get cannot.
int McPocketCompletionMarks::Contains(int number) {
    int mark = 0;
    return Marks().Lookup(number, mark) ? 1 : 0;
}

int McPocketCompletionMarks::GetCount() {
    return Marks().GetCount();
}

void McPocketCompletionMarks::Clear() {
    Marks().RemoveAll();
}
