/*
 * Links only if the geometry module supplies the declared function.
 */
#include <gtest/gtest.h>
namespace kivu { const char* GeometryModuleName(); }
TEST(GeometryModule, Links) { EXPECT_STREQ(kivu::GeometryModuleName(), "geometry"); }
