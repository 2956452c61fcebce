// The program under test, started in a sandbox as a process group of its own, with standard
// input from /dev/null and its standard output and error captured. Ended with its whole
// group when the test ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/support/sandbox.hpp"

namespace tamvo::test {

using namespace std::chrono_literals;

struct ProgramOptions {
  std::vector<std::string> args;  // after argv[0]
  // Set (a value) or removed (nullopt) on top of the sandbox's and the test's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::optional<std::string> argv0;  // defaults to the program path
  std::filesystem::path program = TAMVO_E2E_PROGRAM_PATH;
};

class Program {
 public:
  Program(const Sandbox& sandbox, ProgramOptions options);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  // The exit status (or 128 + the signal number), or nullopt if it is still running then.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = 30s);
  bool running();
  // Ends the whole process group: SIGTERM, then SIGKILL after a grace period.
  void terminate();

  std::string stdout_text() const;
  std::string stderr_text() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_, err_;
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Runs a helper command (xdotool, secret-tool, …) to completion and gives its standard output;
// `status` receives its exit status.
std::string run_capture(const std::vector<std::string>& argv, int* status = nullptr,
                        const std::string& stdin_text = {});

}  // namespace tamvo::test
