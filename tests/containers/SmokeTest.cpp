/*
 * Calls one function of the containers library, so a missing library already fails the link.
 */
#include <gtest/gtest.h>
namespace kivu { const char* ContainersModuleName(); }
TEST(ContainersModule, Links) { EXPECT_STREQ(kivu::ContainersModuleName(), "containers"); }
