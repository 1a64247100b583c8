/*
 * Calls one function declared by hand, so a build without its definition fails to link.
 */
#include <gtest/gtest.h>
namespace kivu { const char* PkModuleName(); }
TEST(PkModule, Links) { EXPECT_STREQ(kivu::PkModuleName(), "pk"); }
