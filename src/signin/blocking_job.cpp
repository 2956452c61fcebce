#include "signin/blocking_job.hpp"

#include <exception>
#include <memory>
#include <mutex>

namespace tamvo::signin_cmd {

namespace {

// Answers a command exactly once. If the job is dropped or fails abnormally before it
// answered, the last owner answers "worker", so the page's promise never hangs.
class Answer {
 public:
  explicit Answer(Done done) : done_(std::move(done)) {}
  Answer(const Answer&) = delete;
  Answer& operator=(const Answer&) = delete;
  ~Answer() { settle(fail("worker")); }

  void settle(Result<shell::Json> result) {
    {
      std::lock_guard lock(mutex_);
      if (settled_) return;
      settled_ = true;
    }
    try {
      done_(std::move(result));
    } catch (...) {
      // The reply's own failure has nowhere further to go.
    }
  }

 private:
  std::mutex mutex_;
  bool settled_ = false;
  Done done_;
};

Result<shell::Json> as_json(JobOutcome outcome) {
  if (!outcome) return fail(std::move(outcome).error());
  return shell::Json(*outcome);
}

}  // namespace

void hand_to_blocking_pool(shell::Runtime& runtime, std::function<JobOutcome()> job, Done done) {
  auto answer = std::make_shared<Answer>(std::move(done));
  try {
    runtime.spawn_blocking_then<JobOutcome>(
        [job = std::move(job)]() -> JobOutcome {
          try {
            return job();
          } catch (...) {
            return fail("worker");
          }
        },
        [answer](JobOutcome outcome) { answer->settle(as_json(std::move(outcome))); });
  } catch (const std::exception&) {
    answer->settle(fail("worker"));
  }
}

}  // namespace tamvo::signin_cmd
