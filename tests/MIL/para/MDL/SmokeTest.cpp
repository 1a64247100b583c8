/*
 * Checks that the MIL module links and reports its name.
 */
#include <gtest/gtest.h>
namespace kivu { const char* MilModuleName(); }
TEST(MilModule, Links) { EXPECT_STREQ(kivu::MilModuleName(), "MIL"); }
