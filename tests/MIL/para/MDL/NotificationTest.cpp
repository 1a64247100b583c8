/*
 * Follows a notification code from aqv_notify_application to a registered callback object and then
 * to a registered function, and checks which answer returns to the caller. The object is asked
 * first: its answers 0 and 2 end the matter, while 1 lets the function decide. With nothing
 * registered, or while notifications are stopped, the caller gets 1. Registrations outlive a
 * single test, so the fixture clears them before and after each one. The last tests cover the
 * records that carry a code and its data.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <sstream>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"

namespace {

// A plain function pointer carries no state of its own, so the recording function keeps what it
// saw, and finds its answer, in these globals. SetUp resets them.
std::vector<int> g_codes;
std::vector<void*> g_data;
int g_answer = 1;

// Takes exactly one argument after the code and reads it as void*, so the notifier has to pass a
// single pointer there.
int RecordingFunction(int code, ...) {
    va_list args;
    va_start(args, code);
    g_data.push_back(va_arg(args, void*));
    va_end(args);
    g_codes.push_back(code);
    return g_answer;
}

class Answering : public CQVCallBackFunc {
public:
    explicit Answering(int answer) : answer(answer) {}
    int OnNotify(QVCallBackRecord* record) override {
        heard.push_back(record->code);
        // The info may be null; a null is then stored, which keeps data and heard the same length.
        data.push_back(record->info ? record->info->GetData() : nullptr);
        return answer;
    }
    int answer;
    std::vector<int> heard;
    std::vector<void*> data;
};

class Notifications : public ::testing::Test {
protected:
    // Stops are not undone here, so a test must pair each stop with a restart or it silences the
    // tests after it.
    void SetUp() override {
        aqv_register_notifications(nullptr, nullptr);
        aqv_register_callback_object(nullptr);
        g_codes.clear();
        g_data.clear();
        g_answer = 1;
    }
    // The tests register objects that live on their own stack, so the pointer must be dropped
    // before the next test runs.
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        aqv_register_callback_object(nullptr);
    }
};

TEST_F(Notifications, WithoutRegistrationEveryCodeAnswersOne) {
    for (int code : {0, 5, 203, -1}) EXPECT_EQ(aqv_notify_application(code, nullptr), 1);
}

TEST_F(Notifications, FunctionAnswerIsReturnedAndDataPassedThrough) {
    aqv_register_notifications(&RecordingFunction, nullptr);
    int count = 7;
    for (int answer : {0, 1, 2}) {
        g_answer = answer;
        EXPECT_EQ(aqv_notify_application(42, &count), answer);
    }
    ASSERT_EQ(g_codes.size(), 3u);
    EXPECT_EQ(g_data[0], &count);
}

TEST_F(Notifications, CallbackObjectGatesTheFunctionAndHearsEvenWhenStopped) {
    aqv_register_notifications(&RecordingFunction, nullptr);
    int payload = 3;
    for (int answer : {0, 2}) {
        // Each object lives for one pass only; the next registration replaces it before another
        // code is sent.
        Answering object(answer);
        aqv_register_callback_object(&object);
        EXPECT_EQ(aqv_notify_application(9, &payload), answer);
        EXPECT_TRUE(g_codes.empty());
        ASSERT_EQ(object.heard.size(), 1u);
        EXPECT_EQ(object.data[0], &payload);
    }
    Answering yes(1);
    aqv_register_callback_object(&yes);
    // The object still hears code 11 while stopped. The function would also have answered 1 here,
    // so it is the empty g_codes that proves it was skipped.
    aqv_stop_notify_application();
    EXPECT_EQ(aqv_notify_application(11, nullptr), 1);
    aqv_restart_notify_application();
    EXPECT_EQ(yes.heard.size(), 1u);
    EXPECT_TRUE(g_codes.empty());
    g_answer = 0;
    EXPECT_EQ(aqv_notify_application(12, nullptr), 0);
    EXPECT_EQ(g_codes.size(), 1u);
}

TEST_F(Notifications, NestedStopKeepsOuterSuppressionUntilItsRestart) {
    aqv_register_notifications(&RecordingFunction, nullptr);
    // An answer of 0 tells delivery apart from suppression, which gives 1.
    g_answer = 0;
    aqv_stop_notify_application();    // outer
    aqv_stop_notify_application();    // inner
    aqv_restart_notify_application(); // inner ends
    EXPECT_EQ(aqv_notify_application(1, nullptr), 1) << "outer stop must still hold";
    EXPECT_TRUE(g_codes.empty());
    aqv_restart_notify_application(); // outer ends
    EXPECT_EQ(aqv_notify_application(2, nullptr), 0);
    // A restart without a stop leaves notifications on.
    aqv_restart_notify_application();
    // A stray restart must not be saved up against a later stop: after one more pair, delivery
    // works as before.
    aqv_stop_notify_application();
    aqv_restart_notify_application();
    EXPECT_EQ(aqv_notify_application(3, nullptr), 0);
    // Codes 2 and 3 arrived; code 1 was held back.
    EXPECT_EQ(g_codes.size(), 2u);
}

TEST(CallBackRecords, PrintAndEntry) {
    std::ostringstream ok, error;
    QVCallBackRecord(0, nullptr).Print(ok);
    QVCallBackRecord(203, nullptr).Print(error);
    EXPECT_EQ(ok.str(), "CallBack: ok\n");
    EXPECT_EQ(error.str(), "CallBack: error number 203\n");
    QVCallBackRecord success(0, nullptr);
    EXPECT_STREQ(success.GetEntry().name, "SUCCESS");
    EXPECT_EQ(success.GetCategoryName(), nullptr);
    QVCallBackRecord unknown(99999, nullptr);
    // An unknown code yields an entry with null strings, so its texts need a check before use.
    EXPECT_EQ(unknown.GetEntry().name, nullptr);
    EXPECT_EQ(unknown.GetEntry().description, nullptr);
}

TEST(CallBackRecords, ProgressRecordOwnsItsInfo) {
    CMfgProgressRecord record(13, nullptr);
    // Deleting when there is no info is allowed.
    record.DeleteInfo();
    EXPECT_EQ(record.GetInfo(), nullptr);
    CMfgCallBackInfo* info = new CMfgCallBackInfo;
    EXPECT_EQ(info->GetProgress(), 0.0);
    info->SetProgress(40.0);
    // The record takes over the info here; the test never deletes it itself but leaves that to
    // DeleteInfo.
    record.SetInfo(info);
    EXPECT_EQ(record.GetInfo()->GetProgress(), 40.0);
    record.DeleteInfo();
    EXPECT_EQ(record.GetInfo(), nullptr);
}

}  // namespace
