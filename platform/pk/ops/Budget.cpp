#include "pk/ops/Budget.h"

#include <Message_ProgressScope.hxx>

#include <atomic>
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

// The indicator OCCT's algorithms ask between their steps: it breaks them once the budget is spent.
class OperationBudget::Indicator : public Message_ProgressIndicator {
 public:
  explicit Indicator(OperationBudget* owner) : owner_(owner) {}
  Standard_Boolean UserBreak() override { return owner_ && owner_->Expired(); }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
  void Detach() { owner_ = nullptr; }

 private:
  OperationBudget* owner_;
};

OperationBudget::OperationBudget(const char* what, double scale)
    : what_(what ? what : "operation"),
      seconds_(OperationBudgetSeconds() * (scale > 0.0 ? scale : 1.0)),
      start_(std::chrono::steady_clock::now()) {}

OperationBudget::~OperationBudget() {
  if (!indicator_.IsNull()) static_cast<Indicator*>(indicator_.get())->Detach();
}

Message_ProgressRange OperationBudget::Range() {
  if (indicator_.IsNull()) {
    indicator_ = new Indicator(this);
    return indicator_->Start();
  }
  return Message_ProgressRange();
}

bool OperationBudget::Expired() {
  if (fired_.load()) return true;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (elapsed < seconds_) return false;
  // Only the first caller to find the budget spent counts and logs it.
  bool expected = false;
  if (!fired_.compare_exchange_strong(expected, true)) return true;
  g_fired.fetch_add(1);
  char line[256];
  std::snprintf(line, sizeof line, "kernel: %s stopped after %.3g s (operation budget)", what_.c_str(), elapsed);
  Log(line);
  return true;
}

}  // namespace kivu::pk::ops
