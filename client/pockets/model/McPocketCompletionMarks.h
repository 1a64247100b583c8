// The library-wide table of completion marks: pocket number -> mark. The blind recognizer's
// completion step marks the pockets it builds with their own profile sheet (1); the pocket mapper
// copies a pocket's mark into its record (0 when absent) and the profiler leaves a cluster whose
// first pocket is marked 1 out of its per-cluster sheet step. The module's tear-down empties it.
#pragma once

class McPocketCompletionMarks {
public:
    // Stores the mark under the pocket number (replacing the one held before).
    static void Set(int number, int mark);
    // The mark of the pocket number, 0 when none is stored.
    static int Get(int number);
    static int Contains(int number);
    static int GetCount();
    // Empties the table.
    static void Clear();
};
