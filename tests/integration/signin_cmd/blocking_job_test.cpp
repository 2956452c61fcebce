// The hand-over of sign-in jobs to the real runtime: the outcome arrives on a worker, and a
// job that ends without one answers "worker" instead of leaving the page waiting.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "shell/runtime.hpp"
#include "signin/blocking_job.hpp"

namespace tamvo::signin_cmd {
namespace {

using namespace std::chrono_literals;

// Collects the one answer of a command and counts any further ones.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Result<shell::Json>> seen;

  Done done() {
    return [this](Result<shell::Json> result) {
      std::lock_guard lock(mutex);
      seen.push_back(std::move(result));
      changed.notify_all();
    };
  }
  bool wait_first() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return !seen.empty(); });
  }
};

TEST(BlockingJob, OutcomesAndFailuresAnswerOnce) {
  struct Case {
    const char* name;
    std::function<JobOutcome()> job;
    std::optional<shell::Json> value;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"true", [] { return JobOutcome(true); }, shell::Json(true), ""},
      {"false", [] { return JobOutcome(false); }, shell::Json(false), ""},
      {"failure text", []() -> JobOutcome { return fail("busy"); }, std::nullopt, "busy"},
      {"job throws", []() -> JobOutcome { throw std::runtime_error("boom"); }, std::nullopt,
       "worker"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers answers;
    {
      shell::Runtime runtime;
      hand_to_blocking_pool(runtime, c.job, answers.done());
      ASSERT_TRUE(answers.wait_first());
      // Ending the runtime joins its workers: every continuation has run and been dropped.
    }
    std::lock_guard lock(answers.mutex);
    ASSERT_EQ(answers.seen.size(), 1u);
    const auto& result = answers.seen[0];
    if (c.value) {
      ASSERT_TRUE(result.ok());
      EXPECT_EQ(*result, *c.value);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), c.error);
    }
  }
}

TEST(BlockingJob, BlocksNeitherTheCallerNorAWorker) {
  shell::Runtime runtime;
  std::mutex gate;
  std::unique_lock held(gate);
  Answers slow;
  // The job waits for the gate; the caller returns at once and other tasks keep running.
  hand_to_blocking_pool(
      runtime,
      [&gate] {
        std::lock_guard wait(gate);
        return JobOutcome(true);
      },
      slow.done());
  for (unsigned i = 0; i < 2 * std::max(2u, std::thread::hardware_concurrency()); ++i) {
    Answers quick;
    hand_to_blocking_pool(
        runtime, [] { return JobOutcome(false); }, quick.done());
    ASSERT_TRUE(quick.wait_first()) << "a blocked job held up the others";
  }
  held.unlock();
  ASSERT_TRUE(slow.wait_first());
}

}  // namespace
}  // namespace tamvo::signin_cmd
