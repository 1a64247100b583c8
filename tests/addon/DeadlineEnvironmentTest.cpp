// The add-on loaded by a host whose process starts with KIVU_RECOGNITION_DEADLINE set: the library
// reads the variable once, at its first read, so this binary sets it before anything else runs and
// holds only runs that are to see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestHost.h"

namespace kivu::test {
namespace {

namespace fs = std::filesystem;

TEST(AddOnDeadlineEnvironment, ARunPastTheEnvironmentsDeadlineSaysWhatItSkipped) {
    TestHost host;
    ASSERT_TRUE(host.Load()) << host.m_loadError;
    TakeMessageBoxes();
    const std::string part = (fs::path(KIVU_SOURCE_DIR) / "tests" / "data" / "pk" / "block_holes.x_t").string();
    ASSERT_NE(host.OpenFile(part.c_str()), nullptr);
    ASSERT_TRUE(host.SendCommand(14637));
    const std::string over = "Feature Recognition Over. Number of features recognized ";
    std::string said;
    for (const std::string& m : host.m_messages)
        if (m.rfind(over, 0) == 0)
            said = m;
    ASSERT_FALSE(said.empty());
    EXPECT_GT(std::atoi(said.c_str() + over.size()), 0) << said;
    EXPECT_NE(said.find(" - incomplete: "), std::string::npos) << said;
    EXPECT_NE(said.find("hole suppression"), std::string::npos) << said;
    EXPECT_NE(said.find("the run's deadline of 1e-09 s passed"), std::string::npos) << said;
    SetModalAnswer(nullptr);
    host.Unload();
}

} // namespace
} // namespace kivu::test

int main(int argc, char** argv) {
    // A deadline already past when any run starts.
    ::setenv("KIVU_RECOGNITION_DEADLINE", "1e-9", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
