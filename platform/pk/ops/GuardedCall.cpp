#include "pk/ops/GuardedCall.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kivu::pk::ops {

namespace {

// One guarded call, shared by the caller and the call's thread.
struct GuardedJob {
  enum class Phase { kRunning, kCommitting, kDone, kAbandoned };
  std::mutex mutex;
  std::condition_variable ended;
  Phase phase = Phase::kRunning;
  std::string kind;
  // The indicator first, so that the call's range (made from it on the call's thread) goes before it.
  Handle(Message_ProgressIndicator) indicator;
  std::function<void(const Message_ProgressRange&)> call;
  std::function<void()> hook;
  std::exception_ptr error;
};

thread_local GuardedJob* t_job = nullptr;

// The given-up calls still running, and the test hooks. Never destroyed: those calls end, if ever, after
// everything else.
struct Abandoned {
  std::mutex mutex;
  // Told each time a given-up call ends.
  std::condition_variable fewer;
  int total = 0;
  // Since when kMaxAbandonedCalls given-up calls run (while they do): a later call waits for one of
  // them to end until kFullWaitSeconds after it.
  std::chrono::steady_clock::time_point full_since;
  bool exit_set = false;
  std::map<std::string, std::function<void()>> hooks;
};
Abandoned& TheAbandoned() {
  static Abandoned* a = new Abandoned;
  return *a;
}

// At exit, while a given-up call still runs: the streams are flushed and the process ends with its
// status, without the static destructors, which could pull objects from under the call.
void ExitPastAbandonedCalls(int status, void*) {
  int running = 0;
  {
    Abandoned& a = TheAbandoned();
    std::lock_guard<std::mutex> lock(a.mutex);
    running = a.total;
  }
  if (running == 0) return;
  std::fflush(nullptr);
  _exit(status);
}

void RunJob(const std::shared_ptr<GuardedJob>& job) {
  t_job = job.get();
  try {
    if (job->hook) job->hook();
    Message_ProgressRange range = job->indicator->Start();
    job->call(range);
  } catch (...) {
    job->error = std::current_exception();
  }
  // What the call held goes here, on its own thread, before its end is told.
  job->call = nullptr;
  t_job = nullptr;
  std::lock_guard<std::mutex> lock(job->mutex);
  if (job->phase == GuardedJob::Phase::kAbandoned) {
    Abandoned& a = TheAbandoned();
    std::lock_guard<std::mutex> alock(a.mutex);
    --a.total;
    a.fewer.notify_all();
    return;
  }
  job->phase = GuardedJob::Phase::kDone;
  job->ended.notify_all();
}

// The threads that run guarded calls. A thread whose call ended waits for the next one, so that calls
// in a row find a thread at hand (no thread is made per call, and its allocator's pools stay warm); a
// thread whose call was given up comes back once the call ends, if ever. The threads wait without end
// and are never joined.
class Workers {
 public:
  static Workers& The() {
    static Workers* w = new Workers;
    return *w;
  }
  // False when no thread can be had.
  bool Hand(std::shared_ptr<GuardedJob> job) {
    std::shared_ptr<Slot> slot;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.empty()) {
        slot = idle_.back();
        idle_.pop_back();
      }
    }
    if (!slot) {
      slot = std::make_shared<Slot>();
      try {
        std::thread([this, slot] { Serve(slot); }).detach();
      } catch (const std::system_error&) {
        return false;
      }
    }
    std::lock_guard<std::mutex> lock(slot->mutex);
    slot->job = std::move(job);
    slot->ready.notify_one();
    return true;
  }

 private:
  struct Slot {
    std::mutex mutex;
    std::condition_variable ready;
    std::shared_ptr<GuardedJob> job;
  };
  void Serve(const std::shared_ptr<Slot>& slot) {
    for (;;) {
      std::shared_ptr<GuardedJob> job;
      {
        std::unique_lock<std::mutex> lock(slot->mutex);
        slot->ready.wait(lock, [&] { return slot->job != nullptr; });
        job = std::move(slot->job);
        slot->job = nullptr;
      }
      RunJob(job);
      job.reset();
      std::lock_guard<std::mutex> lock(mutex_);
      idle_.push_back(slot);
    }
  }
  std::mutex mutex_;
  std::vector<std::shared_ptr<Slot>> idle_;
};

bool HandToWorker(const std::shared_ptr<GuardedJob>& job) { return Workers::The().Hand(job); }

// Whether a call may start: fewer than kMaxAbandonedCalls given-up calls run, or one of them ends
// while the call waits. The wait ends kFullWaitSeconds after they came to that number, and within
// what is left of the call's budget; calls that come later while the same calls still run are
// refused at once. So the given-up calls a run waits for cost it at most kFullWaitSeconds each, and
// at most kMaxAbandonedCalls threads (with what their calls hold) are ever left to OCCT.
bool RoomForACall(Abandoned& a, std::unique_lock<std::mutex>& lock, OperationBudget& budget) {
  if (a.total < kMaxAbandonedCalls) return true;
  const auto now = std::chrono::steady_clock::now();
  const auto left = std::chrono::duration<double>(std::max(0.0, budget.Seconds() - budget.Elapsed()));
  const auto until = std::min(a.full_since + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(kFullWaitSeconds)),
                              now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(left));
  return a.fewer.wait_until(lock, until, [&] { return a.total < kMaxAbandonedCalls; });
}

}  // namespace

GuardedEnd RunGuarded(OperationBudget& budget, const char* kind,
                      std::function<void(const Message_ProgressRange&)> call) {
  auto job = std::make_shared<GuardedJob>();
  job->kind = kind ? kind : "kernel call";
  {
    Abandoned& a = TheAbandoned();
    std::unique_lock<std::mutex> lock(a.mutex);
    if (!RoomForACall(a, lock, budget)) {
      budget.CutOff("; refused: an earlier call given up still runs");
      return GuardedEnd::kRefused;
    }
    if (auto it = a.hooks.find(job->kind); it != a.hooks.end()) job->hook = it->second;
  }
  job->indicator = budget.SharedIndicator();
  job->call = std::move(call);
  if (!HandToWorker(job)) {
    // No thread to be had: the call runs here, bounded by its indicator alone.
    RunJob(job);
  }
  std::unique_lock<std::mutex> lock(job->mutex);
  const double wait = std::max(0.0, budget.Seconds() - budget.Elapsed()) + kGuardGraceSeconds;
  const bool ended = job->ended.wait_for(lock, std::chrono::duration<double>(std::min(wait, 1e7)), [&] {
    return job->phase == GuardedJob::Phase::kDone;
  });
  if (!ended) {
    if (job->phase == GuardedJob::Phase::kCommitting) {
      // The call is changing shared state: it is waited for to its end.
      job->ended.wait(lock, [&] { return job->phase == GuardedJob::Phase::kDone; });
    } else {
      job->phase = GuardedJob::Phase::kAbandoned;
      lock.unlock();
      Abandoned& a = TheAbandoned();
      {
        std::lock_guard<std::mutex> alock(a.mutex);
        if (++a.total == kMaxAbandonedCalls) a.full_since = std::chrono::steady_clock::now();
        if (!a.exit_set) a.exit_set = on_exit(ExitPastAbandonedCalls, nullptr) == 0;
      }
      budget.CutOff("; the call was given up");
      return GuardedEnd::kCutOff;
    }
  }
  if (job->error) std::rethrow_exception(job->error);
  return GuardedEnd::kFinished;
}

bool GuardedCallMayCommit() {
  GuardedJob* job = t_job;
  if (!job) return true;
  std::lock_guard<std::mutex> lock(job->mutex);
  if (job->phase == GuardedJob::Phase::kAbandoned) return false;
  job->phase = GuardedJob::Phase::kCommitting;
  return true;
}

int AbandonedGuardedCalls() {
  Abandoned& a = TheAbandoned();
  std::lock_guard<std::mutex> lock(a.mutex);
  return a.total;
}

void SetGuardedCallHook(const std::string& kind, std::function<void()> hook) {
  Abandoned& a = TheAbandoned();
  std::lock_guard<std::mutex> lock(a.mutex);
  if (hook)
    a.hooks[kind] = std::move(hook);
  else
    a.hooks.erase(kind);
}

}  // namespace kivu::pk::ops
