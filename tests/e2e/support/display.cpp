/*
 * Starts an X server and a window manager for the lifetime of one object and points DISPLAY at
 * that server. The constructor depends on its order: the server reports its display number through
 * a pipe, DISPLAY is set from it, and only then the window manager starts, because it and the
 * probing wmctrl find the display through the inherited environment. The destructor stops both
 * processes, the window manager first, and puts the earlier DISPLAY back.
 */
#include "e2e/support/display.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "e2e/support/program.hpp"
#include "e2e/support/wait.hpp"

extern char** environ;

namespace tamvo::test {
namespace {

// The child inherits every descriptor that is not close-on-exec, such as Xvfb's -displayfd pipe.
pid_t spawn(std::vector<std::string> argv) {
  // These pointers lead into the strings of argv, which is taken by value so that they stay valid
  // and writable until the spawn.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  if (const char* d = std::getenv("DISPLAY")) previous_ = d;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp"});
  // With the parent's write end still open, the read below would never see end of file if Xvfb
  // exits without a number.
  close(fds[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(fds[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  name_ = ":" + number;
  setenv("DISPLAY", name_.c_str(), 1);
  window_manager_ = spawn({"openbox", "--sm-disable"});
  if (!wait_until(
          [] {
            int status = -1;
            run_capture({"wmctrl", "-m"}, &status);
            return status == 0;
          },
          std::chrono::seconds(10)))
    throw std::runtime_error("the window manager did not start on " + name_);
}

PrivateDisplay::~PrivateDisplay() {
  stop(window_manager_);
  stop(server_);
  if (previous_.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", previous_.c_str(), 1);
  }
}

}  // namespace tamvo::test
