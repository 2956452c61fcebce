/*
 * Starts child processes with posix_spawn in two ways: a Program runs in the background with its
 * output going to files in the sandbox, while run_capture blocks and collects standard output
 * through a pipe. A Program is reaped in running(), which keeps the decoded status in status_;
 * wait_exit() polls running(), and terminate() builds on both.
 */
#include "e2e/support/program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "e2e/support/wait.hpp"

extern char** environ;

namespace tamvo::test {
namespace {

// Later layers win: the test's own environment, then base, then overrides. A nullopt stays in the
// map until the end, so it also drops an inherited variable: TAMVO_SHARED_SIGNIN=0 from the
// sandbox disappears when the overrides map it to nullopt.
std::vector<std::string> merged_environment(
    const std::map<std::string, std::optional<std::string>>& base,
    const std::map<std::string, std::optional<std::string>>& overrides) {
  std::map<std::string, std::optional<std::string>> all;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [k, v] : base) all[k] = v;
  for (const auto& [k, v] : overrides) all[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : all) {
    if (v) out.push_back(k + "=" + *v);
  }
  return out;
}

// The result points into `strings`, which must stay alive and unchanged until the spawn call
// returns.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// A child ended by SIGKILL (9) gives 137; a status that is neither an exit nor a signal gives -1.
int decode_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

Program::Program(const Sandbox& sandbox, ProgramOptions options) {
  // Numbers the output files, so that two programs started in one sandbox don't overwrite each
  // other's.
  static int counter = 0;
  std::string tag = std::to_string(++counter);
  out_ = sandbox.root / ("stdout-" + tag);
  err_ = sandbox.root / ("stderr-" + tag);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Group 0 makes the child the leader of a new group whose id is its own pid, which is what
  // kill(-pid_) in terminate() relies on.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);

  std::vector<std::string> argv{options.argv0.value_or(options.program.string())};
  argv.insert(argv.end(), options.args.begin(), options.args.end());
  auto envs = merged_environment(sandbox.env(), options.env);
  auto argvp = pointers(argv);
  auto envp = pointers(envs);
  int rc = posix_spawn(&pid_, options.program.c_str(), &actions, &attr, argvp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0)
    throw std::runtime_error("cannot start " + options.program.string() + ": " + strerror(rc));
}

Program::~Program() { terminate(); }

bool Program::running() {
  // The kept status has to be looked at first: after the child is reaped, waitpid would fail and
  // the code below would report it as running.
  if (status_) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = decode_status(status);
    return false;
  }
  return true;
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds timeout) {
  wait_until([this] { return !running(); }, timeout, 20ms);
  return status_;
}

void Program::terminate() {
  if (pid_ <= 0) return;
  if (running()) {
    kill(-pid_, SIGTERM);
    if (!wait_exit(3s)) {
      kill(-pid_, SIGKILL);
      wait_exit(5s);
    }
  }
  // The web engine's helper processes share the group; none may outlive the test.
  kill(-pid_, SIGKILL);
}

std::string Program::stdout_text() const { return read_file(out_); }
std::string Program::stderr_text() const { return read_file(err_); }

std::string run_capture(const std::vector<std::string>& argv, int* status,
                        const std::string& stdin_text) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  // A child holding the write end of its own input pipe would never see end of input.
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  std::vector<std::string> args = argv;
  auto argvp = pointers(args);
  pid_t pid;
  int rc = posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, argvp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  // The read loop ends only when every copy of the write end is closed, the parent's included.
  close(out_pipe[1]);
  if (rc != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    throw std::runtime_error("cannot start " + args[0] + ": " + strerror(rc));
  }
  // Input is written on a thread of its own. A child that fills its output pipe before it has read
  // all its input would otherwise block against a parent that is still writing.
  std::thread writer([fd = in_pipe[1], stdin_text] {
    size_t off = 0;
    while (off < stdin_text.size()) {
      ssize_t n = write(fd, stdin_text.data() + off, stdin_text.size() - off);
      if (n <= 0) break;
      off += static_cast<size_t>(n);
    }
    close(fd);
  });
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out_pipe[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(n));
  close(out_pipe[0]);
  writer.join();
  int wstatus = 0;
  // Waiting comes after the output is drained, since a child blocked on a full pipe could not
  // exit.
  waitpid(pid, &wstatus, 0);
  if (status) *status = decode_status(wstatus);
  return out;
}

}  // namespace tamvo::test
