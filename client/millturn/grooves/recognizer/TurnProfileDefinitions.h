// The turn profile definition file: named chains of line and arc segments that the user describes
// for the groove recognizer to look for besides its built-in templates.
//
//     START_PRF_DEFS
//     START_PRF_DEF
//       NAMES 2 SealGroove SealGroove2
//       LINE 10 5 10 3 TRIM_POINT_LOCATION_END 1
//       ARC 10 3 6 3 2 CONCAVE
//     END_PRF_DEF
//
// Words are separated by white space; block keywords are compared ignoring case, the trim and
// convexity words with case. Words before START_PRF_DEFS and unknown words are skipped.
#pragma once

#include <string>

#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

struct QVGenericProfileSegmentDef {
    QVPosition start;
    QVPosition end;
    int freeLength = 0;  // 1: the length of a line is not checked
    int kind = 8;        // 0 line, 1 arc, 8 not filled
    double radius = 0.0;
    int convexity = 1;  // arcs: 1 convex, 0 concave
    int trimLocation = 0;  // 0 none, 1 start vertex, 2 end vertex of the matched edge
};

class QVTurnProfileDef {
public:
    QVTurnProfileDef() = default;
    ~QVTurnProfileDef();
    QVTurnProfileDef(const QVTurnProfileDef&) = delete;
    QVTurnProfileDef& operator=(const QVTurnProfileDef&) = delete;

    // Replaces the names by copies of the given ones; a count of 0 leaves none.
    void SetNames(int count, const char* const* names);
    int GetNameCount() const { return m_nameCount; }
    const char* GetName(int i) const { return i >= 0 && i < m_nameCount ? m_names[i] : nullptr; }
    AQVList<QVGenericProfileSegmentDef*>& Segments() { return m_segments; }

private:
    void FreeNames();
    AQVList<QVGenericProfileSegmentDef*> m_segments;
    int m_nameCount = 0;
    char** m_names = nullptr;
};

namespace aaqv {

// Reads the definitions of the file into the list (appended; the caller owns them) and answers
// the list's count. No path or a file that cannot be opened gives 0 and no message. A malformed,
// truncated or hostile file (an unreadable number or count, an arc without CONVEX or CONCAVE, an
// over-long word, a block without its END_PRF_DEF, binary content, a file over 4 MB) adds none of
// its definitions and gives one line naming the file and the line in `message`; the recognizer
// then goes on with its built-in templates.
int ReadProfileDefinitions(const char* path, AQVList<QVTurnProfileDef*>& list, std::string& message);

}  // namespace aaqv
