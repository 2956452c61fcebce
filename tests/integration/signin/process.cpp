/*
 * Starts programs with posix_spawn and talks to them through pipes. Both ways of running a child
 * write its whole input at once and close that pipe, so the child sees the end of its input. One
 * collects output and errors until both streams end and then reaps the child; the other keeps the
 * child running and hands out its output by lines. The pipes are close-on-exec, so a child keeps
 * only the ends duplicated onto its standard descriptors.
 */
#include "process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

extern char** environ;

namespace tamvo::signin::testing {
namespace {

// The pointers refer into `v`, which must outlive the result unchanged. The closing null pointer
// is what exec needs to find the end.
std::vector<char*> c_strings(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const auto& s : v) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Without an `in_fd` the child reads from /dev/null, not from the test's own input.
pid_t spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::vector<std::string>& env, int out_fd, int err_fd, int in_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  auto args = c_strings(argv);
  auto envp = c_strings(env);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so `rc` is used and not errno.
  if (rc != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(rc));
  return pid;
}

// Follows the shell's convention: exit status 3 gives 3, death by SIGKILL (9) gives 137.
int decode_status(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

std::vector<std::string> environment_with(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    // Changed names are left out here and added below only if they have a value, so no variable
    // appears twice.
    if (changes.count(name) == 0) env.push_back(entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) env.push_back(name + "=" + *value);
  }
  return env;
}

ProcessOutput run_process(const std::string& path, const std::vector<std::string>& argv,
                          const std::vector<std::string>& env, std::chrono::milliseconds timeout,
                          const std::string& stdin_text) {
  int out[2], err[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  const pid_t pid = spawn(path, argv, env, out[1], err[1], in[0]);
  // The parent must drop its copies of the write ends, or the reads below would never see the end
  // of the output.
  close(out[1]);
  close(err[1]);
  close(in[0]);
  // The texts fed in are small enough for the pipe's buffer.
  (void)!write(in[1], stdin_text.data(), stdin_text.size());
  close(in[1]);
  ProcessOutput result;
  const auto end = std::chrono::steady_clock::now() + timeout;
  bool killed = false;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // After the kill the loop goes on, to collect what the child had already written. Setting
    // `killed` here also keeps a negative time, which poll takes as endless, from reaching the
    // call below.
    if (left.count() <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (poll(fds, 2, killed ? 1000 : static_cast<int>(left.count())) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so one stream can end while the other is still read.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  result.status = decode_status(raw);
  return result;
}

Child::Child(const std::string& path, const std::vector<std::string>& argv,
             const std::vector<std::string>& env, const std::string& stdin_text) {
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Errors go straight to the test's own standard error; only standard output is captured.
  pid_ = spawn(path, argv, env, out[1], 2, in[0]);
  close(out[1]);
  close(in[0]);
  (void)!write(in[1], stdin_text.data(), stdin_text.size());
  close(in[1]);
  out_fd_ = out[0];
}

Child::~Child() {
  // Once wait() has reaped the child its pid may belong to another process, so it must not be
  // signalled.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
}

// One read may bring several lines: from "a\nb" this returns "a" and keeps "b" for later calls.
// Buffered lines are returned even when no time is left.
std::optional<std::string> Child::read_line(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    struct pollfd pfd = {out_fd_, POLLIN, 0};
    // A time-out or an interrupted poll goes back to the top, where the remaining time decides.
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

// Has no time limit, so the child must be about to end by itself.
int Child::wait() {
  int raw = 0;
  waitpid(pid_, &raw, 0);
  reaped_ = true;
  return decode_status(raw);
}

}  // namespace tamvo::signin::testing
