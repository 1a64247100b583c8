/*
 * Checks the numbered control switches through their get and set calls. The int calls return 1 for
 * a number they know and 0 for one they refuse. The values are global and shared by the tests, so
 * the first test must run before any write, and the tests that change 403 and 410 put them back
 * before they end.
 */
#include <gtest/gtest.h>

#include "ffeature/control/AqvControls.h"

namespace {

// Control 410 is left out because it holds a double and has its own calls.
const int kIntControls[] = {0,   1,   2,   3,   4,   5,   100, 101, 102, 103, 104, 105, 106, 107,
                            150, 151, 152, 153, 154, 200, 201, 202, 300, 301, 302, 303, 304, 305,
                            306, 400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 411, 412, 413};

// The first test reads the load-time values before any other test writes.
TEST(Controls, DefaultsAfterLoad) {
    for (int control : kIntControls) {
        // Starting from -5, a getter that returned 1 without writing would fail the comparison
        // below.
        int value = -5;
        ASSERT_EQ(aqv_get_control_state(control, value), 1) << control;
        const bool on = control == 0 || control == 1 || control == 401 || control == 404 || control == 407 ||
                        control == 408 || control == 412;
        EXPECT_EQ(value, on ? 1 : 0) << control;
    }
    double factor = 0.0;
    EXPECT_EQ(aqv_get_control_value(410, factor), 1);
    EXPECT_DOUBLE_EQ(factor, 0.01);
    EXPECT_EQ(aqv_controls::getBreakChain(), 1);
    EXPECT_EQ(aqv_controls::getAdvanceRecognitionPhase(), 0);
}

TEST(Controls, UnknownNumbersAndTheDoubleControlAreNotIntSwitches) {
    // These numbers sit in the gaps or just past the ends of the known ranges; 77 must survive a
    // refused read.
    for (int control : {6, 99, 108, 155, 203, 307, 399, 414, 410, -1}) {
        int value = 77;
        EXPECT_EQ(aqv_get_control_state(control, value), 0) << control;
        EXPECT_EQ(value, 77) << control;
        EXPECT_EQ(aqv_set_control_state(control, 1), 0) << control;
    }
}

TEST(Controls, SetStateOnlyWhenSetIsExactlyOne) {
    int old = -1;
    // The third argument is 2, so the new value 1 is ignored and the call only reads.
    ASSERT_EQ(aqv_controls::aqv_ctrl_get_set_state(403, old, 2, 1), 1);
    EXPECT_EQ(aqv_controls::getFilletedFeature(), old);
    const int before = old;
    ASSERT_EQ(aqv_set_control_state(403, before ? 0 : 1), 1);
    // One call both hands back the flipped value and restores the former one.
    ASSERT_EQ(aqv_controls::aqv_ctrl_get_set_state(403, old, 1, before), 1);
    EXPECT_EQ(old, before ? 0 : 1);
    EXPECT_EQ(aqv_controls::getFilletedFeature(), before);
}

TEST(Controls, DoubleValueOnlyForItsOwnNumber) {
    ASSERT_EQ(aqv_set_control_value(410, 0.25), 1);
    double out = 0.0;
    aqv_get_control_value(410, out);
    EXPECT_DOUBLE_EQ(out, 0.25);
    // Another number is refused and leaves both that control and 410 alone.
    int breakChain = -1;
    aqv_get_control_state(0, breakChain);
    EXPECT_EQ(aqv_set_control_value(0, 3.0), 0);
    aqv_controls::aqv_ctrl_set_value(5, 9.0);
    aqv_get_control_value(410, out);
    EXPECT_DOUBLE_EQ(out, 0.25);
    int after = -1;
    aqv_get_control_state(0, after);
    EXPECT_EQ(after, breakChain);
    // Unlike a refused set, reading another number returns 1 and overwrites the 5.0 with 0.0.
    out = 5.0;
    EXPECT_EQ(aqv_get_control_value(1, out), 1);
    EXPECT_EQ(out, 0.0);
    aqv_set_control_value(410, 0.01);
}

}  // namespace
