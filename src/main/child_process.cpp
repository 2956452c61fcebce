#include "main/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "shared-signin/src/base/io_error.hpp"

extern char** environ;

namespace tamvo::app {

namespace {

// The descriptor number under which a verified file is handed to the child to execute.
constexpr int kExecFdInChild = 3;

// Owner of one posix_spawn object, initialised on construction and destroyed with it.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { ok_ = Init(&object_) == 0; }
  ~SpawnObject() {
    if (ok_) Destroy(&object_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;

  bool ok() const { return ok_; }
  T* get() { return &object_; }

 private:
  T object_{};
  bool ok_ = false;
};

using SpawnActions = SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                 posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// A child starts with no signal blocked and every signal at its default, whatever this
// process (or the thread that starts it) has set up: an ignored SIGPIPE, say, would otherwise
// change how an installer's pipelines end.
int reset_signals(posix_spawnattr_t* attr) {
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  int rc = posix_spawnattr_setsigmask(attr, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(attr, &all);
  if (rc == 0) rc = posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  return rc;
}

Result<pid_t> start_child(const std::vector<std::string>& argv, const SpawnOptions& options) {
  if (argv.empty() || argv[0].empty()) return fail(os_error_text(ENOENT));
  SpawnActions actions;
  if (!actions.ok()) return fail(os_error_text(ENOMEM));
  int rc = 0;
  if (options.discard_output) {
    rc = posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO);
  }
  // Only the standard streams (and the program's own descriptor) reach the child: it may run
  // long after this process, and must not hold its sockets, locks or download files.
  int first_closed = 3;
  if (rc == 0 && options.exec_fd >= 0) {
    // dup2 onto a fixed number clears close-on-exec there (also when the numbers are equal).
    rc = posix_spawn_file_actions_adddup2(actions.get(), options.exec_fd, kExecFdInChild);
    first_closed = kExecFdInChild + 1;
  }
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(actions.get(), first_closed);
  SpawnAttributes attributes;
  if (!attributes.ok()) return fail(os_error_text(ENOMEM));
  if (rc == 0) rc = reset_signals(attributes.get());
  if (rc != 0) return fail(os_error_text(rc));

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = -1;
  if (options.exec_fd >= 0) {
    const std::string program = "/proc/self/fd/" + std::to_string(kExecFdInChild);
    rc = posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), args.data(), environ);
  } else {
    rc = posix_spawnp(&pid, argv[0].c_str(), actions.get(), attributes.get(), args.data(), environ);
  }
  if (rc != 0) return fail(os_error_text(rc));
  return pid;
}

Result<int> wait_for(pid_t pid) {
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, 0) == pid) break;
    if (errno != EINTR) return fail(last_os_error_text());
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

// Waits for the child on a thread of its own; the exit status is dropped.
void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] { (void)wait_for(pid); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child stays a zombie until this process ends, which is all
    // that can be done without blocking the caller.
  }
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv, bool discard_output) {
  return spawn_detached(argv, SpawnOptions{.discard_output = discard_output});
}

Status spawn_detached(const std::vector<std::string>& argv, const SpawnOptions& options) {
  auto pid = start_child(argv, options);
  if (!pid) return fail(pid.error());
  reap_in_background(*pid);
  return {};
}

Result<int> run_and_wait(const std::vector<std::string>& argv, bool discard_output) {
  auto pid = start_child(argv, SpawnOptions{.discard_output = discard_output});
  if (!pid) return fail(pid.error());
  return wait_for(*pid);
}

}  // namespace tamvo::app
