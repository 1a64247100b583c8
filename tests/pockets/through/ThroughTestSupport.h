// The set-up shared by the through and corner-through recognizer tests: the pocket marks defined,
// the pocket events recorded (with the count and index payloads and the pockets posted), and the
// pockets a test made deleted at its end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "ThroughFixtures.h"
#include "containers/AQVList.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace throughtest {

struct Event {
    int code; // 500 + the event's index
    int value; // the int payload of the count and index events, else 0
    QVMcPocketFeature* pocket; // the payload of the post-recognition event, else null
};

// The events of the current test, and the answer given to the event of that code (1 otherwise).
std::vector<Event>& Events();
void AnswerWith(int code, int answer);

class ThroughTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override;
    void TearDown() override;
    bool BSurfaces() const { return GetParam(); }
    Part Make(Shape shape) const { return MakePart(shape, BSurfaces()); }

    AQVList<QVMcPocketFeature*> pockets; // deleted at the end of the test
};

std::vector<int> Sorted(std::vector<int> v);
// Every face of the part, in the body's order.
AQVList<int> AllFaces(const Part& part);
// The four walls of the hole [7, 13] x [6, 14] of the plates with a rectangular hole, sorted.
std::vector<int> HoleWalls(const Part& part);
std::vector<int> Sorted(const AQVList<int>& list);

} // namespace throughtest
