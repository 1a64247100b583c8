/*
 * Checks that the feature model module links and reports its name.
 */
#include <gtest/gtest.h>
namespace kivu { const char* FeatureModelModuleName(); }
TEST(FeatureModelModule, Links) { EXPECT_STREQ(kivu::FeatureModelModuleName(), "featuremodel"); }
