// Kernel calls that end within their budget whatever OCCT does inside. OCCT asks the budget's
// indicator only between its steps; inside one step (an edge-face intersection of the pave filler,
// the gap filling of a defeaturing, a projection) it may run far past the budget, or never return.
// A guarded call runs on a worker thread and the caller waits for it until the budget's time plus
// kGuardGraceSeconds; a call still running then is given up: the caller goes on as after a budget
// that fired (the firing counted and logged, as for any budget), and the call finishes, or not, on
// its own thread, its result dropped.
//
// What the call touches must therefore be its own: shapes no one else reads or changes while it may
// still run (a fresh conversion the caller lets go of when it gives up, or a copy), results written
// into objects the call owns and the caller reads only once the call has finished. Geometry the call
// only reads (surfaces and curves, which OCCT's algorithms never change) may be shared. A call whose
// end changes shared state (the store) asks GuardedCallMayCommit() first.
//
// Given-up calls are bounded: at most kMaxAbandonedCalls of them run at once (each holds a thread
// and what its call holds, nothing more is started for them). While that many run, a new guarded
// call waits for one of them to end, until kFullWaitSeconds after they came to that number and
// within its own budget, and is refused (as a budget that fired) when none has; calls that come later
// while the same calls still run are refused at once. So a run waits at most kFullWaitSeconds for
// each given-up call (which cost its caller its budget and the grace already), whatever OCCT does
// inside the calls, and once one of them ends the calls run again. One given-up call leaves the
// others of its kind to run: a call given up a second past its budget may end soon after, and the
// next site of a healing is a different question.
// The process exits while such a call runs without waiting for it and without running the exit's
// destructors (which the call might still be using); the exit status is kept.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pk/ops/Budget.h"

namespace kivu::pk::ops {

inline constexpr double kGuardGraceSeconds = 1.0;
inline constexpr int kMaxAbandonedCalls = 6;
inline constexpr double kFullWaitSeconds = 2.0;

enum class GuardedEnd {
  kFinished,  // the call ran to its end (its own failure included)
  kCutOff,    // given up after its budget and the grace
  kRefused,   // not started: too many calls given up still run
};

// Runs `call` with the budget's progress range and waits for it as above; `kind` names the calls to
// the test hook. An exception the call throws is
// thrown again here. After kCutOff and kRefused the budget has fired.
GuardedEnd RunGuarded(OperationBudget& budget, const char* kind,
                      std::function<void(const Message_ProgressRange&)> call);

// Builds an OCCT algorithm (anything with Build(const Message_ProgressRange&)) as a guarded call. The
// algorithm is the call's too: after kCutOff the caller lets go of it without asking it anything, and
// leaves alone the shapes it was given (OCCT's booleans may widen their arguments' tolerances).
template <class Algorithm>
GuardedEnd BuildGuarded(OperationBudget& budget, const char* kind, const std::shared_ptr<Algorithm>& algorithm) {
  return RunGuarded(budget, kind, [algorithm](const Message_ProgressRange& range) { algorithm->Build(range); });
}

// Asked on a guarded call's own thread before it changes shared state: true when its caller still
// waits for it (and now waits until it ends), false when it was given up (it must then leave shared
// state alone). True outside guarded calls.
bool GuardedCallMayCommit();

// How many given-up calls still run.
int AbandonedGuardedCalls();

// For tests: runs `hook` on the call's thread before each guarded call of `kind` (a call that does not
// return, say); an empty function removes it.
void SetGuardedCallHook(const std::string& kind, std::function<void()> hook);

}  // namespace kivu::pk::ops
