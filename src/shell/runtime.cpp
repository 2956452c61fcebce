#include "shell/runtime.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tamvo::shell {

namespace {

// Runs one job; an escaping exception is a programmer error that must not take the pool's
// thread (and with it every later job) down silently.
void run_guarded(std::function<void()>& job) {
  try {
    job();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamvo desktop shell: a background job failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "tamvo desktop shell: a background job failed\n");
  }
}

// Takes the oldest job off `queue` and runs it without the lock; its captures are destroyed
// before the lock is taken again too.
void run_next(std::deque<std::function<void()>>& queue, std::unique_lock<std::mutex>& lock) {
  auto job = std::move(queue.front());
  queue.pop_front();
  lock.unlock();
  run_guarded(job);
  job = nullptr;
  lock.lock();
}

}  // namespace

struct Runtime::Pools {
  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable blocking_ready;
  bool stopping = false;

  // Fixed set of workers for task commands.
  std::deque<std::function<void()>> tasks;
  std::vector<std::thread> workers;

  // Blocking pool: grows whenever a job arrives and no thread is idle, so that a job never
  // waits behind another. Idle threads linger briefly for reuse, then leave.
  std::deque<std::function<void()>> jobs;
  std::size_t idle_blocking = 0;
  std::size_t live_blocking = 0;
  std::condition_variable blocking_gone;

  void worker_loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return stopping || !tasks.empty(); });
      if (tasks.empty()) return;
      run_next(tasks, lock);
    }
  }

  void blocking_loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      while (!jobs.empty()) run_next(jobs, lock);
      if (stopping) break;
      ++idle_blocking;
      bool woke = blocking_ready.wait_for(lock, std::chrono::seconds(10),
                                          [&] { return stopping || !jobs.empty(); });
      --idle_blocking;
      if (!woke || (stopping && jobs.empty())) break;
    }
    --live_blocking;
    blocking_gone.notify_all();
  }
};

// The workers start with the first task, so that start-up does not pay for them.
Runtime::Runtime() : pools_(std::make_unique<Pools>()) {}

Runtime::~Runtime() {
  {
    std::unique_lock lock(pools_->mutex);
    pools_->stopping = true;
  }
  pools_->work_ready.notify_all();
  pools_->blocking_ready.notify_all();
  bool inside_worker = false;
  for (auto& worker : pools_->workers) {
    // The last owner may be a task itself: a thread cannot join itself, and its loop still
    // reads the pools after this returns.
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
      inside_worker = true;
    } else {
      worker.join();
    }
  }
  if (inside_worker) {
    (void)pools_.release();
    return;
  }
  // Blocking threads are detached (a job may wait on the keyring or the network for a long
  // time); wait only for those that are idle or finish promptly.
  std::unique_lock lock(pools_->mutex);
  pools_->blocking_gone.wait_for(lock, std::chrono::seconds(2),
                                 [&] { return pools_->live_blocking == 0; });
  if (pools_->live_blocking != 0) {
    // A job still runs: leak the pools rather than free memory its thread still uses.
    lock.unlock();
    (void)pools_.release();
  }
}

void Runtime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(pools_->mutex);
    if (pools_->workers.empty()) {
      unsigned count = std::max(2u, std::thread::hardware_concurrency());
      for (unsigned i = 0; i < count; ++i)
        pools_->workers.emplace_back([pools = pools_.get()] { pools->worker_loop(); });
    }
    pools_->tasks.push_back(std::move(task));
  }
  pools_->work_ready.notify_one();
}

void Runtime::spawn_blocking(std::function<void()> job) {
  bool start_thread = false;
  {
    std::lock_guard lock(pools_->mutex);
    pools_->jobs.push_back(std::move(job));
    // Each queued job needs a thread of its own: start one unless enough are idle.
    if (pools_->idle_blocking < pools_->jobs.size()) {
      start_thread = true;
      ++pools_->live_blocking;
    }
  }
  if (start_thread) {
    std::thread([pools = pools_.get()] { pools->blocking_loop(); }).detach();
  } else {
    pools_->blocking_ready.notify_one();
  }
}

}  // namespace tamvo::shell
