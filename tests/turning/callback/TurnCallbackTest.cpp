// The turn callback slot, its nesting, the template library's replies and the mapper's callback.
#include <gtest/gtest.h>

#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "containers/AQVLinList.h"
#include "featuremodel/AqvProgress.h"
#include "turning/callback/AqvTurnCallback.h"

namespace {

// The replies 0 and 2 both differ from the 1 that comes back with no callback installed, so a
// reply alone tells which callback is in the slot.
int ReplyZero(int, void*) { return 0; }
int ReplyTwo(int, void*) { return 2; }

TEST(TurnCallback, WithoutACallbackEveryRequestGoesOn) {
    // Installing returns the previous callback, so this also checks that the slot was empty
    // beforehand.
    ASSERT_EQ(aqv_set_turn_callback(nullptr), nullptr);
    for (int request = 0; request <= 26; ++request) EXPECT_EQ(aqv_call_turn_callback(request, nullptr), 1);
}

TEST(TurnCallback, InstallationsNestAndAreUndoneOnEveryWayOut) {
    const AqvTurnCallback before = aqv_set_turn_callback(&ReplyTwo);
    EXPECT_EQ(before, nullptr);
    const AqvTurnCallback saved = aqv_set_turn_callback(&ReplyZero);
    EXPECT_EQ(saved, &ReplyTwo);
    aqv_restore_turn_callback(saved);
    EXPECT_EQ(aqv_call_turn_callback(17, nullptr), 2);
    try {
        TurnCallbackScope scope(&ReplyZero);
        EXPECT_EQ(aqv_call_turn_callback(17, nullptr), 0);
        // Leaving by an exception makes the scope's destructor put ReplyTwo back during unwinding;
        // otherwise the next call would still reply 0.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(aqv_call_turn_callback(17, nullptr), 2);
    aqv_restore_turn_callback(nullptr);
}

struct CountedSignature : AaqvSignature {
    explicit CountedSignature(int& count) : count(count) { ++count; }
    ~CountedSignature() override { --count; }
    // A reference to the test's counter, which must outlive the list's objects so that it can be
    // read after they are deleted.
    int& count;
};

TEST(TurnCallback, TheTemplateLibraryDeletesTemplatesOnRequestFourAndRepliesOne) {
    int alive = 0;
    AQV_Lin_List templates;
    templates.add(new CountedSignature(alive));
    templates.add(new CountedSignature(alive));
    // Request 4 has to come after these, because it empties the list whose two entries are checked
    // next.
    for (int request : {0, 1, 2, 3, 5, 7, 12, 26}) EXPECT_EQ(aqv_get_groove_templates(request, &templates), 1);
    EXPECT_EQ(templates.num_entry(), 2);
    EXPECT_EQ(aqv_get_groove_templates(4, &templates), 1);
    EXPECT_EQ(templates.num_entry(), 0);
    // An empty list alone would not show that the objects were deleted; the counter does.
    EXPECT_EQ(alive, 0);
}

std::vector<int> g_events;
int g_stopAt = -1;

int Progress(CMfgProgressRecord* record) {
    g_events.push_back(record->GetEvent());
    return record->GetEvent() == g_stopAt ? 0 : 1;
}

// A run that reports the groove stages in order and stops at the first zero reply.
int RunGrooveStages(std::vector<int>& reached) {
    for (int request : {13, 14, 12, 15}) {
        // Recorded before the call, so the request that stops the run is the last one in the list.
        reached.push_back(request);
        if (aqv_call_turn_callback(request, nullptr) == 0) return 0;
    }
    return 1;
}

TEST(TurnCallback, TheMappersCallbackTurnsGrooveStagesIntoProgressAndStopsOnCancel) {
    aqv_set_progress_callback(&Progress);
    // 27 "Groove Feature Recognized", 28 "End Profile Faces Found", 29 "OD Feature Created",
    // 30 "ID Feature Created".
    struct Case {
        int stopAt;
        int result;
        std::vector<int> reached;
    };
    // Each stop event shows which request reports it: stopping at 28 ends the run at 13, 29 at 14,
    // 27 at 12 and 30 at 15. No request reports -1, so that run completes.
    const Case cases[] = {{28, 0, {13}}, {29, 0, {13, 14}}, {27, 0, {13, 14, 12}}, {30, 0, {13, 14, 12, 15}},
                          {-1, 1, {13, 14, 12, 15}}};
    for (const Case& c : cases) {
        g_events.clear();
        g_stopAt = c.stopAt;
        // Set anew for each case, so that a cancelled run cannot affect the next one.
        aqv_set_continue_flag(1);
        std::vector<int> reached;
        int result = 0;
        {
            // The inner block ends this scope before the check below that the slot is empty.
            TurnCallbackScope scope(&TurnFeatureMapperCallback);
            result = RunGrooveStages(reached);
        }
        EXPECT_EQ(result, c.result) << c.stopAt;
        EXPECT_EQ(reached, c.reached) << c.stopAt;
        // No callback is left installed after a stopped run.
        EXPECT_EQ(aqv_call_turn_callback(12, nullptr), 1);
        // Template and profile requests go on under the mapper's callback.
        TurnCallbackScope again(&TurnFeatureMapperCallback);
        aqv_set_continue_flag(1);
        for (int request : {0, 16, 19, 21, 26}) EXPECT_EQ(aqv_call_turn_callback(request, nullptr), 1);
    }
    // The progress callback and the flag outlive the test, so both are put back for later tests.
    aqv_set_progress_callback(nullptr);
    aqv_set_continue_flag(1);
}

}  // namespace
