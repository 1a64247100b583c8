#include "pk/ops/Budget.h"

#include "pk/api/pk_deadline.h"

#include <Message_ProgressScope.hxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kivu::pk::ops {

namespace {

std::atomic<double> g_set_seconds{0.0};
std::atomic<long> g_fired{0};
std::mutex g_log_mutex;
std::function<void(const std::string&)>& LogSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

double EnvironmentSeconds() {
  static const double seconds = [] {
    const char* text = std::getenv("KIVU_OPERATION_BUDGET");
    if (!text || !*text) return kDefaultOperationBudgetSeconds;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v > 0.0) || v > 1e7) return kDefaultOperationBudgetSeconds;
    return v;
  }();
  return seconds;
}

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  if (LogSink()) {
    LogSink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

double OperationBudgetSeconds() {
  const double set = g_set_seconds.load();
  return set > 0.0 ? set : EnvironmentSeconds();
}

void SetOperationBudgetSeconds(double seconds) { g_set_seconds.store(seconds > 0.0 ? seconds : 0.0); }

void SetOperationBudgetLog(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  LogSink() = std::move(sink);
}

long OperationBudgetsFired() { return g_fired.load(); }

ScopedOperationBudget::ScopedOperationBudget(double seconds) : previous_(g_set_seconds.load()) {
  SetOperationBudgetSeconds(seconds);
}
ScopedOperationBudget::~ScopedOperationBudget() { g_set_seconds.store(previous_); }

// What a budget is: shared by the budget, its indicator and whichever thread runs the operation, so
// that an operation given up (pk/ops/GuardedCall.h) still finds it when it asks the indicator later.
struct OperationBudget::State {
  std::string what;
  double seconds = 0.0;
  bool deadline_cut = false;  // the run's deadline made the budget shorter than its setting
  std::chrono::steady_clock::time_point start;
  std::atomic<bool> fired{false};

  double Elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
  // Counts and logs the firing when it is the first; false when the budget had fired already.
  bool Fire(const char* how) {
    bool expected = false;
    if (!fired.compare_exchange_strong(expected, true)) return false;
    g_fired.fetch_add(1);
    // Past the run's deadline every operation fires at once: each kind is noted, and logged, once a run.
    if (deadline_cut && !NoteStoppedStep("kernel: " + what, DeadlineReason("stopped"))) return true;
    char line[320];
    std::snprintf(line, sizeof line, "kernel: %s stopped after %.3g s (%s%s)", what.c_str(), Elapsed(),
                  deadline_cut ? "the run's deadline" : "operation budget", how ? how : "");
    Log(line);
    return true;
  }
  bool Expired() {
    if (fired.load()) return true;
    if (Elapsed() < seconds) return false;
    // Only the first caller to find the budget spent counts and logs it.
    Fire(nullptr);
    return true;
  }
};

// The indicator OCCT's algorithms ask between their steps: it breaks them once the budget is spent.
class OperationBudget::Indicator : public Message_ProgressIndicator {
 public:
  explicit Indicator(std::shared_ptr<State> state) : state_(std::move(state)) {}
  Standard_Boolean UserBreak() override { return state_->Expired(); }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}

 private:
  std::shared_ptr<State> state_;
};

OperationBudget::OperationBudget(const char* what, double scale)
    : OperationBudget(what, Lasting{OperationBudgetSeconds() * (scale > 0.0 ? scale : 1.0)}) {}

OperationBudget::OperationBudget(const char* what, Lasting lasting) : state_(std::make_shared<State>()) {
  state_->what = what ? what : "operation";
  const double own = lasting.seconds > 0.0 ? lasting.seconds : 0.0;
  const double left = RunSecondsLeft();
  state_->seconds = std::min(own, left);
  state_->deadline_cut = left < own;
  state_->start = std::chrono::steady_clock::now();
}

OperationBudget::~OperationBudget() = default;

Handle(Message_ProgressIndicator) OperationBudget::SharedIndicator() {
  if (indicator_.IsNull()) indicator_ = new Indicator(state_);
  return indicator_;
}

Message_ProgressRange OperationBudget::Range() {
  if (indicator_.IsNull()) return SharedIndicator()->Start();
  return Message_ProgressRange();
}

bool OperationBudget::Expired() { return state_->Expired(); }
bool OperationBudget::Fired() const { return state_->fired.load(); }
double OperationBudget::Seconds() const { return state_->seconds; }
double OperationBudget::Elapsed() const { return state_->Elapsed(); }
void OperationBudget::CutOff(const char* how) { state_->Fire(how); }

}  // namespace kivu::pk::ops
