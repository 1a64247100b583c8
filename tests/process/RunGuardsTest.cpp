// The guards of a run's steps: the mode switch comes back however the scope is left, and a stop
// request is asked for until it is seen, then held.
#include <gtest/gtest.h>

#include <stdexcept>

#include "featuremodel/AqvProgress.h"
#include "geometry/QVTolerance.h"
#include "process/CMfgRunGuards.h"

namespace {

int Mode(int kind) {
    int value = -1;
    GetQVGlobalMode(kind, &value);
    return value;
}

TEST(RunGuards, TheModeSwitchComesBackOnReturnAndOnThrow) {
    ASSERT_EQ(SetQVGlobalMode(3, 0), 1);
    {
        const CMfgGlobalModeScope scope(3, 1);
        EXPECT_EQ(Mode(3), 1);
    }
    EXPECT_EQ(Mode(3), 0);
    try {
        const CMfgGlobalModeScope scope(3, 1);
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Mode(3), 0);
    SetQVGlobalMode(3, 1);
    // A switch that does not exist is neither set nor written back.
    { const CMfgGlobalModeScope none(9, 1); }
    EXPECT_EQ(Mode(3), 1);
}

int g_asked = 0;
int StopOnSecondQuestion(CMfgProgressRecord*) { return ++g_asked >= 2 ? 0 : 1; }

TEST(RunGuards, AStopIsAskedForUntilSeenThenHeld) {
    g_asked = 0;
    aqv_set_progress_callback(StopOnSecondQuestion);
    CMfgAbortLatch stop;
    EXPECT_EQ(stop.seen(), 0);
    EXPECT_EQ(stop.aborted(), 0);
    EXPECT_EQ(stop.seen(), 0);
    EXPECT_EQ(stop.aborted(), 1);
    EXPECT_EQ(stop.aborted(), 1);
    EXPECT_EQ(stop.seen(), 1);
    EXPECT_EQ(g_asked, 2);
    aqv_set_progress_callback(nullptr);
}

}  // namespace
