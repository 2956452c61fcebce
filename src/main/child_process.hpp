// Child processes started without a shell, from an argument vector. A child that is not
// waited for is reaped in the background, so that none is left behind as a zombie.
#pragma once

#include <string>
#include <vector>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

// How a child is started. argv[0] names the program: a text with a slash is used as the path,
// anything else is looked up on PATH. Standard input is always inherited.
struct SpawnOptions {
  // Standard output and standard error to /dev/null instead of inherited.
  bool discard_output = false;
  // When not -1: the program run is this open descriptor's file (through /proc/self/fd), not
  // whatever the path names by then; argv[0] is still passed to the child as given.
  int exec_fd = -1;
};

// Starts the child and returns at once; its exit status is dropped by a background reaper.
// A failure carries the I/O error's text.
[[nodiscard]] Status spawn_detached(const std::vector<std::string>& argv, bool discard_output);
[[nodiscard]] Status spawn_detached(const std::vector<std::string>& argv,
                                    const SpawnOptions& options);

// Starts the child and waits for it: its exit status, or -1 when a signal ended it.
[[nodiscard]] Result<int> run_and_wait(const std::vector<std::string>& argv, bool discard_output);

}  // namespace tamvo::app
