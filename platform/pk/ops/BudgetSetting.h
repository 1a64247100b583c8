// The setting of the operation budget (see pk/ops/Budget.h), free of OCCT headers so that callers and
// their tests can set it: the budget in seconds is `kDefaultOperationBudgetSeconds`, changed by the
// environment variable KIVU_OPERATION_BUDGET (seconds, a positive number) or by
// `SetOperationBudgetSeconds`. A budget that fires is logged through the budget log (standard error
// unless a sink is set) and counted.
#pragma once

#include <functional>
#include <string>

namespace kivu::pk::ops {

inline constexpr double kDefaultOperationBudgetSeconds = 30.0;

// The message of an operation that failed because its budget fired.
inline constexpr const char* kBudgetSpentMessage = "the operation was stopped by its time budget";

// The budget of one operation in seconds: what `SetOperationBudgetSeconds` set, else what
// KIVU_OPERATION_BUDGET says, else the default.
double OperationBudgetSeconds();
// Sets the budget for every later operation; a value not above 0 goes back to the environment's
// (or the default).
void SetOperationBudgetSeconds(double seconds);

// Where the line of a budget that fired goes (standard error when unset); an empty function restores it.
void SetOperationBudgetLog(std::function<void(const std::string&)> sink);
// How many budgets fired in this process (tests and reports read it).
long OperationBudgetsFired();

// Sets the budget for its scope and restores the previous setting after.
class ScopedOperationBudget {
 public:
  explicit ScopedOperationBudget(double seconds);
  ~ScopedOperationBudget();
  ScopedOperationBudget(const ScopedOperationBudget&) = delete;
  ScopedOperationBudget& operator=(const ScopedOperationBudget&) = delete;

 private:
  double previous_;
};

}  // namespace kivu::pk::ops
