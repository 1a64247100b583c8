// The message hook and the failure texts of the wrappers.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/MDL.h"

namespace {

// One recorded hook call. The text is a copy that stays readable after the call; the raw pointer
// is kept to compare addresses.
struct Call {
    int code;
    std::string text;
    void* data;
};
std::vector<Call> g_first;
std::vector<Call> g_second;
// Both hooks return this value, so a test can choose the reply before it triggers a call.
int g_reply = 0;

int FirstHook(int code, void* data) {
    // Only code 0 passes characters. With other codes the pointer leads to something else, such as
    // a face handle, and must not be read as a string.
    g_first.push_back({code, code == 0 ? static_cast<const char*>(data) : "", data});
    return g_reply;
}

int SecondHook(int code, void* data) {
    g_second.push_back({code, code == 0 ? static_cast<const char*>(data) : "", data});
    return g_reply;
}

class MILMessageHook : public ::testing::Test {
protected:
    // The records and the registered hook are global and outlive a test, so each test starts with
    // empty lists, reply 0 and no hook.
    void SetUp() override {
        g_first.clear();
        g_second.clear();
        g_reply = 0;
        SetMessageHook(nullptr, nullptr);
    }
    void TearDown() override { SetMessageHook(nullptr, nullptr); }
};

TEST_F(MILMessageHook, AFailureReachesTheHookOnceInTheLayersFormat) {
    int userData = 0;
    SetMessageHook(&FirstHook, &userData);
    EXPECT_EQ(GetMessageHookData(), &userData);

    const MILResult<MDLBody> body = MDLFace(mdltest::kDeadTag).GetBody();
    EXPECT_EQ(body.GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_EQ(body.GetValue().IsNull(), 1);

    ASSERT_EQ(g_first.size(), 1u);
    EXPECT_EQ(g_first[0].code, 0);
    // The folder before the file name and the line number are left open, while the rest must match
    // exactly. The whole text has to match, including the final newline.
    const std::regex format("MIL : Not an Entity\n\t\\[ File <[^>]*MDLFace\\.cpp>  Line <([0-9]+)> \\]\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(g_first[0].text, match, format)) << g_first[0].text;
    EXPECT_GT(std::stoi(match[1]), 0);
}

TEST_F(MILMessageHook, ASecondRegistrationReplacesTheFirst) {
    SetMessageHook(&FirstHook, nullptr);
    SetMessageHook(&SecondHook, nullptr);
    g_reply = 7;  // the reply to a failure text changes nothing
    EXPECT_EQ(MDLEdge(mdltest::kDeadTag).GetSense().GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_TRUE(g_first.empty());
    // Exactly one call in the second list and none in the first shows that registration replaces
    // the hook and does not chain it.
    ASSERT_EQ(g_second.size(), 1u);
    EXPECT_NE(g_second[0].text.find("MDLEdge.cpp>"), std::string::npos);
}

TEST_F(MILMessageHook, WithoutAHookFailuresGoToStandardError) {
    ::testing::internal::CaptureStderr();
    // SetUp has removed any hook, so this failure takes the fallback route to the captured stream.
    const MILResult<int> sense = MDLCoEdge(mdltest::kDeadTag).GetSense();
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(sense.GetStatus(), MIL_NOT_AN_ENTITY);
    EXPECT_NE(logged.find("MIL : Not an Entity\n\t[ File <"), std::string::npos) << logged;
    EXPECT_NE(logged.find("MDLCoEdge.cpp>  Line <"), std::string::npos) << logged;

    // A question to a missing hook is answered 1.
    int data = 0;
    EXPECT_EQ(CallMessageHook(MIL_MESSAGE_HIGHLIGHT_FACE, &data), 1);
}

TEST_F(MILMessageHook, ALongMessageIsCutToTheBuffer) {
    SetMessageHook(&FirstHook, nullptr);
    // The message alone is three times the buffer, so the location part cannot fit either.
    const std::string message(3 * MIL_MESSAGE_BUFFER_SIZE, 'x');
    ReportMILFailure(message.c_str(), "Src\\MIL\\para\\MDL\\MDLFace.cpp", 12);
    ASSERT_EQ(g_first.size(), 1u);
    // One place of the buffer goes to the terminating null, which leaves size minus one
    // characters. The kept part is the beginning: 6 characters of prefix, then the x's.
    EXPECT_EQ(g_first[0].text.size(), static_cast<std::size_t>(MIL_MESSAGE_BUFFER_SIZE - 1));
    EXPECT_EQ(g_first[0].text.compare(0, 8, "MIL : xx"), 0);
}

TEST_F(MILMessageHook, HighlightHandsTheFaceToTheHookAndTakesItsReply) {
    const int body = mdltest::ReceiveBody("xt/nut.x_t");
    ASSERT_NE(body, 0);
    const MDLFace face(mdltest::FacesOf(body).at(0));

    EXPECT_EQ(face.Highlight(4).GetValue(), 1);  // no hook

    SetMessageHook(&FirstHook, nullptr);
    // A reply of 5 differs from the 1 given without a hook, so the value below can only come from
    // the hook.
    g_reply = 5;
    const MILResult<int> answered = face.Highlight(0);
    EXPECT_EQ(answered.GetStatus(), MIL_OK);
    EXPECT_EQ(answered.GetValue(), 5);
    ASSERT_EQ(g_first.size(), 1u);
    EXPECT_EQ(g_first[0].code, MIL_MESSAGE_HIGHLIGHT_FACE);
    // The hook gets the address of the very handle on which Highlight was called, not of a copy.
    EXPECT_EQ(g_first[0].data, static_cast<const void*>(&face));
}

}  // namespace
