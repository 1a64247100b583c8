/*
 * Links against the module and checks the name it reports.
 */
#include <gtest/gtest.h>
namespace kivu { const char* FfeatureControlModuleName(); }
TEST(FfeatureControlModule, Links) { EXPECT_STREQ(kivu::FfeatureControlModuleName(), "ffeature/control"); }
