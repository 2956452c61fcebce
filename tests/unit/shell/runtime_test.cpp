#include "shell/runtime.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace tamvo::shell {
namespace {

// A latch that each job counts down and then waits on: it opens only when every job runs at
// the same time, so the test hangs (and times out) if a job ever waits behind another.
struct Rendezvous {
  explicit Rendezvous(int n) : remaining(n) {}
  void arrive_and_wait() {
    std::unique_lock lock(mutex);
    if (--remaining == 0) all_here.notify_all();
    all_here.wait(lock, [&] { return remaining == 0; });
  }
  std::mutex mutex;
  std::condition_variable all_here;
  int remaining;
};

TEST(Runtime, BlockingJobsNeverWaitBehindEachOther) {
  Runtime runtime;
  constexpr int kJobs = 64;  // more than any machine's worker count
  Rendezvous meet(kJobs);
  std::vector<std::promise<void>> done(kJobs);
  for (int i = 0; i < kJobs; ++i)
    runtime.spawn_blocking([&meet, &done, i] {
      meet.arrive_and_wait();
      done[i].set_value();
    });
  for (auto& d : done) d.get_future().wait();
}

TEST(Runtime, ContinuationRunsOnAWorkerWithTheJobsResult) {
  Runtime runtime;
  std::promise<std::thread::id> worker;
  runtime.spawn([&worker] { worker.set_value(std::this_thread::get_id()); });
  const std::thread::id worker_id = worker.get_future().get();

  std::thread::id job_thread;
  std::promise<std::pair<int, std::thread::id>> result;
  runtime.spawn_blocking_then<int>(
      [&job_thread] {
        job_thread = std::this_thread::get_id();
        return 41;
      },
      [&result](int value) {
        result.set_value({value + 1, std::this_thread::get_id()});
      });
  const auto [value, then_thread] = result.get_future().get();
  EXPECT_EQ(value, 42);
  // Not on the blocking thread that ran the job: on one of the workers.
  EXPECT_NE(then_thread, job_thread);
  EXPECT_NE(job_thread, worker_id);
}

TEST(Runtime, AFailingTaskDoesNotTakeTheWorkersDown) {
  Runtime runtime;
  for (int i = 0; i < 16; ++i) runtime.spawn([] { throw std::runtime_error("boom"); });
  std::promise<void> ran;
  runtime.spawn([&ran] { ran.set_value(); });
  ran.get_future().wait();
}

}  // namespace
}  // namespace tamvo::shell
