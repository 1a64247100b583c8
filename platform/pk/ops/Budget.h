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
// callers and tests that set it), cut to the time left to the deadline of the recognition run under
// way (pk/api/pk_deadline.h): a budget the deadline cut that fires notes its operation among the
// run's stopped steps. OCCT's algorithms do not ask the indicator everywhere (inside one edge-face
// intersection, say); the calls that may run long there go through pk/ops/GuardedCall.h, which stops
// waiting for them a second after their budget.
#pragma once

#include "pk/ops/BudgetSetting.h"

#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressRange.hxx>
#include <Standard_Handle.hxx>

#include <memory>

namespace kivu::pk::ops {

class OperationBudget {
 public:
  // `what` names the operation in the log line; the budget is OperationBudgetSeconds() × scale
  // (a scale for operations known to be long on large bodies).
  explicit OperationBudget(const char* what, double scale = 1.0);
  // A budget of its own length, not the setting's (a whole read, bounded by the run's deadline); cut
  // to the time left to the run's deadline all the same.
  struct Lasting {
    double seconds;
  };
  OperationBudget(const char* what, Lasting lasting);
  ~OperationBudget();
  OperationBudget(const OperationBudget&) = delete;
  OperationBudget& operator=(const OperationBudget&) = delete;

  // The progress range to give the algorithm (one per budget: later calls give sub-ranges of nothing).
  Message_ProgressRange Range();
  // True once the time is spent; the first time it is found spent the firing is logged. Cheap enough
  // to poll in loops, and safe to call from the threads of a parallel algorithm.
  bool Expired();
  // True when the budget fired (by the indicator or by a poll of Expired).
  bool Fired() const;
  double Seconds() const;
  // Seconds since the budget started.
  double Elapsed() const;
  // The budget fired from outside the operation: the call was given up `elapsed` seconds after its
  // start while it still ran (`how` says so in the log line). Counted and logged as a firing, once;
  // the indicator answers "break" from then on.
  void CutOff(const char* how);

  // The indicator behind Range(), for a caller that runs the operation on another thread and keeps it
  // alive there; its state outlives this budget.
  Handle(Message_ProgressIndicator) SharedIndicator();

  struct State;

 private:
  class Indicator;
  std::shared_ptr<State> state_;
  Handle(Message_ProgressIndicator) indicator_;
};

}  // namespace kivu::pk::ops
