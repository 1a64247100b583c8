// The deadline of a recognition run: a run (the recognition of one body, or the read of a file) ends
// by a time set before it starts, so that no part, however difficult, keeps a run going without end.
// Past the deadline the steps that only refine the results already found are skipped, each noted
// with the reason, and every kernel operation's time budget is cut to the time left, so that the run
// ends soon after with what it found. Free of OCCT headers: the recognition layers and the tools set
// the deadline and read what a run skipped.
//
// The deadline in seconds is `DefaultRunDeadlineSeconds(faces)` for a body of `faces` faces, changed
// by the environment variable KIVU_RECOGNITION_DEADLINE (seconds, a positive number, for every run
// whatever its size) or by `SetRunDeadlineSeconds` (before the environment).
#pragma once

#include <limits>
#include <string>
#include <vector>

namespace kivu::pk {

// The default deadline: a fixed part that covers the read and the fixed costs of a run, and a part
// that grows with the body's faces, as every step of a run does.
inline constexpr double kRunDeadlineBaseSeconds = 180.0;
inline constexpr double kRunDeadlineSecondsPerFace = 0.25;

// The default deadline of a run on a body of `faces` faces (0 for a read, whose body is not known yet).
double DefaultRunDeadlineSeconds(int faces);
// The deadline of such a run: what `SetRunDeadlineSeconds` set, else what KIVU_RECOGNITION_DEADLINE
// says, else the default.
double RunDeadlineSeconds(int faces);
// Sets the deadline of every later run, whatever its size; a value not above 0 goes back to the
// environment's (or the default).
void SetRunDeadlineSeconds(double seconds);

// A step a run skipped, or a kernel operation the deadline cut short, and why.
struct StoppedStep {
  std::string step;
  std::string reason;
};

// A run: from its construction to its destruction the deadline holds, RunDeadlineSeconds(faces) from
// the start. A run started inside another keeps the earlier of the two deadlines and its skipped
// steps are the outer run's too. A new outermost run starts with no skipped steps.
class RunDeadlineScope {
 public:
  explicit RunDeadlineScope(int faces);
  ~RunDeadlineScope();
  RunDeadlineScope(const RunDeadlineScope&) = delete;
  RunDeadlineScope& operator=(const RunDeadlineScope&) = delete;
  // The steps this run skipped so far, in the order they were skipped (each step once).
  std::vector<StoppedStep> Stopped() const;

 private:
  double previous_end_;
};

// Seconds left to the deadline of the run under way (0 once it is past); infinity outside a run.
double RunSecondsLeft();
// True when a run is under way and its deadline is past.
bool RunDeadlinePassed();
// Asked by a refining step before it starts: true when the run's deadline is past, the step then
// noted as skipped ("the run's deadline of N s passed"); false otherwise, and outside a run.
bool SkipPastDeadline(const char* step);
// "<what>: the run's deadline of N s passed", N the deadline of the run under way.
std::string DeadlineReason(const char* what);
// Notes a step of the run under way as stopped for `reason`, once per step: true when it was not
// noted before; nothing (false) outside a run.
bool NoteStoppedStep(const std::string& step, const std::string& reason);
// The steps the last run (the one under way, or else the last one that ended) skipped.
std::vector<StoppedStep> LastRunStoppedSteps();

// A budget of its own for every face-deletion healing run started inside the scope: each run stops
// after `seconds` (or after the operation budget when that is shorter, and in any case by the run's
// deadline). A caller that heals many small sites, most of which the healing either closes quickly or
// not at all, bounds its hopeless ones so instead of letting each take the whole operation budget.
// The seconds are meant for the default operation budget: where the operation budget is set longer
// (a slow machine or build), each run's budget grows in the same proportion.
// Scopes nest: an inner scope's budget holds inside it, and the outer one again after it. A value not
// above 0 leaves the operation budget alone.
class ScopedHealingBudget {
 public:
  explicit ScopedHealingBudget(double seconds);
  ~ScopedHealingBudget();
  ScopedHealingBudget(const ScopedHealingBudget&) = delete;
  ScopedHealingBudget& operator=(const ScopedHealingBudget&) = delete;

 private:
  double previous_;
};

// The healing budget of the innermost ScopedHealingBudget under way, in seconds; 0 outside any.
double HealingBudgetSeconds();

// How many kernel operation budgets fired (or calls were given up or refused) in this process so far:
// a caller compares the counts before and after a step to learn whether the step's answer came from a
// budget rather than from the geometry.
long KernelBudgetsFired();

}  // namespace kivu::pk
