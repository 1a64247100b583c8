// Jobs run by helper threads beside the caller. Internal to the kernel layer.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kivu::pk::xt {

// Jobs run by helper threads beside the caller: the caller adds jobs (the helpers take them in turn as
// they come), waits for the jobs it needs (running a job itself when no helper has taken it yet), and
// finishes, which drops the jobs no thread has taken and waits for those running. Each job is told
// the number of the thread it runs on (0 for the caller), so that it can keep working objects of that
// thread's own.
class JobPool {
 public:
  using Job = std::function<void(int thread)>;

  explicit JobPool(int helpers) : s_(std::make_shared<State>()) {
    try {
      for (int t = 1; t <= helpers; ++t) threads_.emplace_back([s = s_, t] { Serve(*s, t); });
    } catch (const std::system_error&) {
      // Fewer helpers (or none: the caller runs every job).
    }
  }
  ~JobPool() {
    {
      std::lock_guard<std::mutex> lock(s_->m);
      s_->stop = true;
    }
    s_->work.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // The job's number.
  std::size_t Add(Job job) {
    std::size_t i = 0;
    {
      std::lock_guard<std::mutex> lock(s_->m);
      i = s_->jobs.size();
      s_->jobs.push_back(std::move(job));
      s_->status.push_back(kWaiting);
    }
    s_->work.notify_one();
    return i;
  }

  // While job `i` runs on a helper, the caller runs the jobs next in turn rather than idle.
  void Wait(std::size_t i) {
    std::unique_lock<std::mutex> lock(s_->m);
    while (s_->status[i] != kDone) {
      std::size_t j = i;
      if (s_->status[i] != kWaiting) {
        while (s_->next < s_->jobs.size() && s_->status[s_->next] != kWaiting) ++s_->next;
        if (s_->next == s_->jobs.size()) {
          s_->done.wait(lock, [&] { return s_->status[i] == kDone; });
          return;
        }
        j = s_->next++;
      }
      s_->status[j] = kRunning;
      Job& job = s_->jobs[j];
      lock.unlock();
      job(0);
      lock.lock();
      s_->status[j] = kDone;
      s_->done.notify_all();
    }
  }

  void Finish() {
    std::unique_lock<std::mutex> lock(s_->m);
    for (int& st : s_->status)
      if (st == kWaiting) st = kDone;
    s_->next = s_->jobs.size();
    s_->done.wait(lock, [&] {
      return std::all_of(s_->status.begin(), s_->status.end(), [](int st) { return st == kDone; });
    });
    s_->jobs.clear();
    s_->status.clear();
    s_->next = 0;
  }

 private:
  static constexpr int kWaiting = 0, kRunning = 1, kDone = 2;
  struct State {
    std::mutex m;
    std::condition_variable work, done;
    std::deque<Job> jobs;  // a deque: a job taken stays in place while others are added
    std::deque<int> status;
    std::size_t next = 0;
    bool stop = false;
  };
  static void Serve(State& s, int thread) {
    std::unique_lock<std::mutex> lock(s.m);
    for (;;) {
      s.work.wait(lock, [&] { return s.stop || s.next < s.jobs.size(); });
      if (s.stop) return;
      const std::size_t i = s.next++;
      if (s.status[i] != kWaiting) continue;
      s.status[i] = kRunning;
      Job& job = s.jobs[i];
      lock.unlock();
      job(thread);
      lock.lock();
      s.status[i] = kDone;
      s.done.notify_all();
    }
  }
  std::shared_ptr<State> s_;
  std::vector<std::thread> threads_;
};

}  // namespace kivu::pk::xt
