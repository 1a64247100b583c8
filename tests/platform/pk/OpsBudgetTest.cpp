// The operation budget: its setting, its indicator breaking an OCCT algorithm, and its log.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Message_ProgressScope.hxx>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "pk/ops/Budget.h"

namespace kivu::pk::ops {
namespace {

// The starting budget is read, not assumed, so the test holds whatever positive value the process
// begins with.
TEST(OpsBudget, TheScopedSettingHoldsInItsScopeAndTheEnvironmentsAfter) {
  const double before = OperationBudgetSeconds();
  EXPECT_GT(before, 0.0);
  {
    ScopedOperationBudget scoped(0.25);
    EXPECT_DOUBLE_EQ(OperationBudgetSeconds(), 0.25);
    // The second argument multiplies the setting: 0.25 s times 4.0 gives the 1.0 s expected below.
    OperationBudget budget("scaled", 4.0);
    EXPECT_DOUBLE_EQ(budget.Seconds(), 1.0);
  }
  EXPECT_DOUBLE_EQ(OperationBudgetSeconds(), before);
}

TEST(OpsBudget, ASpentBudgetBreaksTheAlgorithmAndIsLoggedOnce) {
  std::vector<std::string> lines;
  // The log function holds a reference to the local vector, so it has to be replaced by an empty
  // one before this test returns.
  SetOperationBudgetLog([&](const std::string& l) { lines.push_back(l); });
  // The count runs on across tests of the process, so only its growth is compared.
  const long fired = OperationBudgetsFired();
  {
    ScopedOperationBudget scoped(1e-9);
    OperationBudget budget("test fuse");
    // Sleeping 2 ms outlasts the budget of one nanosecond, so it is spent before the fuse starts,
    // however fast the machine is.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), BRepPrimAPI_MakeSphere(0.8).Shape(),
                          budget.Range());
    EXPECT_FALSE(fuse.IsDone());
    EXPECT_TRUE(budget.Fired());
    EXPECT_TRUE(budget.Expired());
  }
  SetOperationBudgetLog({});
  EXPECT_EQ(OperationBudgetsFired(), fired + 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("test fuse"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("operation budget"), std::string::npos) << lines[0];
}

// The threads of a parallel algorithm ask the indicator at once: the firing is counted and logged once.
TEST(OpsBudget, ASpentBudgetPolledFromManyThreadsFiresOnce) {
  std::vector<std::string> lines;
  SetOperationBudgetLog([&](const std::string& l) { lines.push_back(l); });
  const long fired = OperationBudgetsFired();
  {
    ScopedOperationBudget scoped(1e-9);
    OperationBudget budget("parallel poll");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::vector<std::thread> threads;
    // Eight threads add to this at once, hence the atomic. With 100 polls each the sum must be
    // 800: every poll reports the expiry, not just the one that fires.
    std::atomic<int> expired{0};
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 100; ++i) expired += budget.Expired() ? 1 : 0;
      });
    // The threads use the budget and the counter by reference, so they are joined before either is
    // read or destroyed.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(expired.load(), 800);
    EXPECT_TRUE(budget.Fired());
  }
  SetOperationBudgetLog({});
  EXPECT_EQ(OperationBudgetsFired(), fired + 1);
  EXPECT_EQ(lines.size(), 1u);
}

TEST(OpsBudget, AnAmpleBudgetLetsTheAlgorithmFinish) {
  // No scoped setting here: the budget in force by default must be enough for this small fuse.
  OperationBudget budget("fuse");
  BRepAlgoAPI_Fuse fuse(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), BRepPrimAPI_MakeSphere(0.8).Shape(),
                        budget.Range());
  EXPECT_TRUE(fuse.IsDone());
  EXPECT_FALSE(budget.Fired());
  // A second range from the same budget is a null range: the budget is for one call.
  Message_ProgressRange second = budget.Range();
  Message_ProgressScope scope(second, "", 1);
  EXPECT_FALSE(scope.UserBreak());
}

}  // namespace
}  // namespace kivu::pk::ops
