/*
 * Keeps one process-wide end time and a list of stopped steps, both driven by nested
 * RunDeadlineScope objects. The outermost scope clears the list, a nested one can only pull the
 * end earlier, and each destructor puts the former end back. Time queries read the atomic end
 * without locking, while depth and list are touched only under the mutex. The healing budget is a
 * separate atomic, saved and restored by its own scope.
 */
#include "pk/api/pk_deadline.h"

#include "pk/ops/BudgetSetting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kivu::pk {

namespace {

// Infinity lets std::min in the scope's constructor pick the first real deadline without a special
// case.
constexpr double kNoDeadline = std::numeric_limits<double>::infinity();

// The runs' state. Recognition runs one body at a time, but kernel operations ask the time left from
// the threads of parallel algorithms, hence the lock (and the end in an atomic, for those reads).
struct DeadlineRuns {
  std::mutex mutex;
  std::atomic<double> end{kNoDeadline};  // the deadline, in steady-clock seconds
  int depth = 0;
  double seconds = 0.0;  // the outermost run's deadline, for the reasons
  std::vector<StoppedStep> stopped;
};
DeadlineRuns& TheDeadlineRuns() {
  static DeadlineRuns* runs = new DeadlineRuns;  // never destroyed: kernel operations may ask during the process's exit
  return *runs;
}

std::atomic<double> g_deadline_set_seconds{0.0};

double DeadlineClockNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double DeadlineEnvironmentSeconds() {
  // Read once per process: a change to the variable after the first call has no effect.
  static const double seconds = [] {
    const char* text = std::getenv("KIVU_RECOGNITION_DEADLINE");
    if (!text || !*text) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Trailing text ("30s"), zero, negatives, NaN and values above 1e7 all count as not set.
    if (end == text || *end != '\0' || !(v > 0.0) || v > 1e7) return 0.0;
    return v;
  }();
  return seconds;
}

// The caller must hold runs.mutex. A step already listed keeps its first reason.
bool NoteStoppedLocked(DeadlineRuns& runs, const std::string& step, const std::string& reason) {
  for (const StoppedStep& s : runs.stopped)
    if (s.step == step) return false;
  runs.stopped.push_back({step, reason});
  return true;
}

}  // namespace

double DefaultRunDeadlineSeconds(int faces) {
  // 400 faces give 180 + 0.25 * 400 = 280 s; a negative count is taken as 0.
  return kRunDeadlineBaseSeconds + kRunDeadlineSecondsPerFace * std::max(faces, 0);
}

double RunDeadlineSeconds(int faces) {
  const double set = g_deadline_set_seconds.load();
  if (set > 0.0) return set;
  const double env = DeadlineEnvironmentSeconds();
  return env > 0.0 ? env : DefaultRunDeadlineSeconds(faces);
}

void SetRunDeadlineSeconds(double seconds) { g_deadline_set_seconds.store(seconds > 0.0 && std::isfinite(seconds) ? seconds : 0.0); }

RunDeadlineScope::RunDeadlineScope(int faces) {
  DeadlineRuns& runs = TheDeadlineRuns();
  std::lock_guard<std::mutex> lock(runs.mutex);
  previous_end_ = runs.end.load();
  // Called with the mutex held, so RunDeadlineSeconds must never lock it: std::mutex is not
  // recursive.
  const double seconds = RunDeadlineSeconds(faces);
  if (runs.depth == 0) {
    runs.stopped.clear();
    runs.seconds = seconds;
  }
  ++runs.depth;
  // With 100 s left outside and 280 s asked for here, the end stays 100 s away.
  runs.end.store(std::min(previous_end_, DeadlineClockNow() + seconds));
}

RunDeadlineScope::~RunDeadlineScope() {
  DeadlineRuns& runs = TheDeadlineRuns();
  std::lock_guard<std::mutex> lock(runs.mutex);
  --runs.depth;
  // Scopes must end in reverse order of construction for this to be right. The stopped list stays,
  // so it can still be read after the run.
  runs.end.store(previous_end_);
}

std::vector<StoppedStep> RunDeadlineScope::Stopped() const { return LastRunStoppedSteps(); }

double RunSecondsLeft() {
  const double end = TheDeadlineRuns().end.load();
  if (end == kNoDeadline) return kNoDeadline;
  return std::max(0.0, end - DeadlineClockNow());
}

bool RunDeadlinePassed() {
  const double end = TheDeadlineRuns().end.load();
  return end != kNoDeadline && DeadlineClockNow() >= end;
}

bool SkipPastDeadline(const char* step) {
  if (!RunDeadlinePassed()) return false;
  DeadlineRuns& runs = TheDeadlineRuns();
  std::lock_guard<std::mutex> lock(runs.mutex);
  // The run may have ended between the unlocked test above and taking the lock.
  if (runs.depth == 0) return false;
  char reason[96];
  std::snprintf(reason, sizeof reason, "skipped: the run's deadline of %.4g s passed", runs.seconds);
  // The result is true even when the step was noted before, so a repeated step is skipped again.
  NoteStoppedLocked(runs, step ? step : "a step", reason);
  return true;
}

std::string DeadlineReason(const char* what) {
  DeadlineRuns& runs = TheDeadlineRuns();
  std::lock_guard<std::mutex> lock(runs.mutex);
  char reason[128];
  // snprintf cuts a long `what` to fit the buffer, losing the end of the sentence.
  std::snprintf(reason, sizeof reason, "%s: the run's deadline of %.4g s passed", what, runs.seconds);
  return reason;
}

bool NoteStoppedStep(const std::string& step, const std::string& reason) {
  DeadlineRuns& runs = TheDeadlineRuns();
  std::lock_guard<std::mutex> lock(runs.mutex);
  if (runs.depth == 0) return false;
  return NoteStoppedLocked(runs, step, reason);
}

std::vector<StoppedStep> LastRunStoppedSteps() {
  DeadlineRuns& runs = TheDeadlineRuns();
  std::lock_guard<std::mutex> lock(runs.mutex);
  return runs.stopped;
}

namespace {
std::atomic<double> g_healing_budget_seconds{0.0};
}  // namespace

ScopedHealingBudget::ScopedHealingBudget(double seconds) : previous_(g_healing_budget_seconds.load()) {
  // Storing 0 in an inner scope suspends the outer scope's budget until the destructor restores
  // it.
  g_healing_budget_seconds.store(seconds > 0.0 && std::isfinite(seconds) ? seconds : 0.0);
}

ScopedHealingBudget::~ScopedHealingBudget() { g_healing_budget_seconds.store(previous_); }

double HealingBudgetSeconds() { return g_healing_budget_seconds.load(); }

long KernelBudgetsFired() { return ops::OperationBudgetsFired(); }

}  // namespace kivu::pk
