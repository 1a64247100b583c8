#include "pk/xt/FaultGuard.h"

#include <csetjmp>
#include <csignal>
#include <memory>
#include <mutex>

#include <OSD.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

namespace kivu::pk::xt {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
struct sigaction g_before[NSIG];
struct sigaction g_occt[NSIG];
thread_local int t_guarded = 0;

void PassFaultSignalOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& to = t_guarded > 0 ? g_occt[signal] : g_before[signal];
  if (to.sa_flags & SA_SIGINFO) {
    to.sa_sigaction(signal, info, context);
  } else if (to.sa_handler != SIG_DFL && to.sa_handler != SIG_IGN) {
    to.sa_handler(signal);
  } else {
    // The default action: the signal is raised again under it, so a fault ends the process as before.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(signal, &dfl, nullptr);
    raise(signal);
  }
}

void SetUpFaultHandling() {
  static std::once_flag once;
  std::call_once(once, [] {
    static struct sigaction before[NSIG];
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, nullptr, &before[sig]);
    OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
    for (int sig = 1; sig < NSIG; ++sig) {
      bool fault = false;
      for (int f : kFaultSignals) fault = fault || f == sig;
      if (fault) {
        g_before[sig] = before[sig];
        sigaction(sig, nullptr, &g_occt[sig]);
        continue;
      }
      // Every other handler OCCT changed is put back.
      struct sigaction now {};
      sigaction(sig, nullptr, &now);
      if (now.sa_handler != before[sig].sa_handler) sigaction(sig, &before[sig], nullptr);
    }
    struct sigaction pass {};
    pass.sa_sigaction = PassFaultSignalOn;
    sigemptyset(&pass.sa_mask);
    // Not blocked while handled: the jump out of OCCT's handler does not restore the signal mask.
    pass.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (int sig : kFaultSignals) sigaction(sig, &pass, nullptr);
  });
}

// A signal stack of the thread's own, so that a fault from a stack run out (OCCT's checks recurse
// along reference chains, and a chain that closes on itself recurses without end) is handled too. A
// thread that has one already (a sanitizer's) keeps it.
class SignalStack {
 public:
  static constexpr size_t kSize = 256 * 1024;
  void Ensure() {
    if (memory_) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    memory_ = std::make_unique_for_overwrite<char[]>(kSize);
    stack_t mine{};
    mine.ss_sp = memory_.get();
    mine.ss_size = kSize;
    sigaltstack(&mine, nullptr);
  }
  // The stack is taken back from the thread before its memory goes.
  ~SignalStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }

 private:
  std::unique_ptr<char[]> memory_;
};

void EnsureSignalStack() {
  thread_local SignalStack stack;
  stack.Ensure();
}

class Guarded {
 public:
  Guarded() { ++t_guarded; }
  ~Guarded() { --t_guarded; }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
};

}  // namespace

bool RunWithFaultGuard(const std::function<void()>& code, std::string& fault) {
  SetUpFaultHandling();
  EnsureSignalStack();
  Guarded guarded;
  // What OCC_CATCH_SIGNALS expands to in a build with OCC_CONVERT_SIGNALS, as OCCT's libraries are
  // built here; the signal's exception is taken rather than thrown again.
  Standard_ErrorHandler handler;
  if (setjmp(handler.Label())) {
    handler.Catches(STANDARD_TYPE(Standard_Failure));
    const Handle(Standard_Failure) error = handler.Error();
    fault = error.IsNull() || !error->GetMessageString() ? "a fault" : error->GetMessageString();
    for (char& c : fault)
      if (c == '\n' || c == '\r') c = ' ';
    return false;
  }
  code();
  return true;
}

}  // namespace kivu::pk::xt
