// Child processes for the sign-in tests: started without a shell, with a chosen argument
// vector (element 0 included) and environment, their output captured.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamvo::signin::testing {

// The current environment with `changes` applied: a value sets a variable, nullopt removes it.
std::vector<std::string> environment_with(
    const std::map<std::string, std::optional<std::string>>& changes);

struct ProcessOutput {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// Runs `path` with `argv` and `env`, waits for it (killing it after `timeout`).
ProcessOutput run_process(const std::string& path, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30),
                          const std::string& stdin_text = "");

// A child that runs until the test stops it; its standard output is read line by line.
class Child {
 public:
  Child(const std::string& path, const std::vector<std::string>& argv,
        const std::vector<std::string>& env, const std::string& stdin_text = "");
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of standard output without its line feed; nullopt at the end or time-out.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Waits for the child to end and returns its status.
  int wait();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  std::string buffer_;
  bool reaped_ = false;
};

// Polls `condition` every 20 ms until it holds or `timeout` passes.
template <class Pred>
bool wait_for(Pred condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    struct timespec ts {
      0, 20'000'000
    };
    nanosleep(&ts, nullptr);
  }
}

}  // namespace tamvo::signin::testing
