// The operation budget: every modelling operation the kernel layer hands to OCCT (defeaturing,
// booleans, sewing, offsets, sections, imprints, the projections inside checks and mass properties,
// STEP transfer) runs under a time limit, so that no call runs unbounded on a difficult real part.
//
// An `OperationBudget` lives for one OCCT call. Its `Range()` is the progress range to hand to the
// algorithm; the indicator behind it answers "break" once the budget is spent, and algorithms that
// take no progress range poll `Expired()` between their steps. When the budget fired the operation
// fails with the kernel's failure code and the caller rolls back to its mark, as for any failure.
//
// The budget in seconds is a setting of the kernel layer (pk/ops/BudgetSetting.h, free of OCCT, for
// callers and tests that set it).
#pragma once

#include "pk/ops/BudgetSetting.h"

#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>
#include <Standard_Handle.hxx>

#include <atomic>
#include <chrono>
#include <string>

namespace kivu::pk::ops {

class OperationBudget {
 public:
  // `what` names the operation in the log line; the budget is OperationBudgetSeconds() × scale
  // (a scale for operations known to be long on large bodies).
  explicit OperationBudget(const char* what, double scale = 1.0);
  ~OperationBudget();
  OperationBudget(const OperationBudget&) = delete;
  OperationBudget& operator=(const OperationBudget&) = delete;

  // The progress range to give the algorithm (one per budget: later calls give sub-ranges of nothing).
  Message_ProgressRange Range();
  // True once the time is spent; the first time it is found spent the firing is logged. Cheap enough
  // to poll in loops, and safe to call from the threads of a parallel algorithm.
  bool Expired();
  // True when the budget fired (by the indicator or by a poll of Expired).
  bool Fired() const { return fired_.load(); }
  double Seconds() const { return seconds_; }

 private:
  class Indicator;
  std::string what_;
  double seconds_;
  std::chrono::steady_clock::time_point start_;
  std::atomic<bool> fired_{false};
  Handle(Message_ProgressIndicator) indicator_;
  friend class Indicator;
};

}  // namespace kivu::pk::ops
