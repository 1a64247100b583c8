/*
 * Captures the pocket notifications raised during a test and lets the test choose the replies.
 * SetUp empties the shared event log and answer table, then registers Dispatch, which unpacks the
 * argument and hands it to Record. Both containers outlive a single test, so answers must be set
 * after SetUp has run.
 */
#include "ThroughTestSupport.h"

#include <algorithm>
#include <cstdarg>
#include <map>

namespace throughtest {

namespace {

std::vector<Event> g_events;
std::map<int, int> g_answers;

int Record(int code, void* data) {
    const int first = McPocketEventCode(QVMCPOCKET_FACE_PROCESSED);
    const int last = McPocketEventCode(QVMCPOCKET_END_VIRTUAL_BLIND_POCKET_RECOGNIZER);
    if (code < first || code > last)
        return 1;
    // The first code of the range becomes 500, so a code nine past it becomes 509 and its payload
    // is read as an int.
    const int index = code - first + 500;
    Event event{index, 0, nullptr};
    if ((index == 509 || index == 510) && data)
        event.value = *static_cast<int*>(data);
    if (index == 501)
        event.pocket = static_cast<QVMcPocketFeature*>(data);
    g_events.push_back(event);
    const auto it = g_answers.find(index);
    return it == g_answers.end() ? 1 : it->second;
}

int Dispatch(int code, ...) {
    va_list args;
    va_start(args, code);
    void* data = va_arg(args, void*);
    va_end(args);
    return Record(code, data);
}

} // namespace

std::vector<Event>& Events() {
    return g_events;
}

// The key is the 500-based number, not the raw notification code; a repeated call replaces the
// earlier answer.
void AnswerWith(int code, int answer) {
    g_answers[code] = answer;
}

void ThroughTest::SetUp() {
    ResetMcPocketPipelineState();
    g_events.clear();
    g_answers.clear();
    aqv_register_notifications(Dispatch, nullptr);
    aqv_mcpocket_initialize();
}

void ThroughTest::TearDown() {
    // Pockets are deleted while the module is still initialized and Dispatch still registered.
    pockets.DeleteAll();
    aqv_mcpocket_terminate(0);
    aqv_register_notifications(nullptr, nullptr);
    ResetMcPocketPipelineState();
}

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::vector<int> Sorted(const AQVList<int>& list) {
    std::vector<int> v;
    for (int i = 0; i < list.GetCount(); ++i)
        v.push_back(list[i]);
    return Sorted(v);
}

std::vector<int> HoleWalls(const Part& part) {
    // Each normal points into the hole: the wall at x = 7 faces +x, the one at x = 13 faces -x.
    return Sorted(std::vector<int>{PlanarFace(part, QVVector(1, 0, 0), QVPosition(7, 10, 2.5)),
                                   PlanarFace(part, QVVector(-1, 0, 0), QVPosition(13, 10, 2.5)),
                                   PlanarFace(part, QVVector(0, 1, 0), QVPosition(10, 6, 2.5)),
                                   PlanarFace(part, QVVector(0, -1, 0), QVPosition(10, 14, 2.5))});
}

AQVList<int> AllFaces(const Part& part) {
    AQVList<int> faces;
    for (int f : part.faces)
        faces.Add(f);
    return faces;
}

} // namespace throughtest
