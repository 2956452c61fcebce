#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <fstream>

#include "download_env.hpp"
#include "main/child_process.hpp"

namespace tamvo::app {
namespace {

// Children of this process, running or ended but not yet waited for (a zombie keeps its
// entry in /proc until it is reaped).
int child_processes() {
  int children = 0;
  struct CloseDir {
    void operator()(DIR* d) const { closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> proc(opendir("/proc"));
  while (const dirent* entry = readdir(proc.get())) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid == getpid()) ++children;
  }
  return children;
}

TEST(ChildProcess, DetachedChildrenAreReapedInTheBackground) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(spawn_detached({"true"}, true).ok());
  ASSERT_TRUE(spawn_detached({"sh", "-c", "echo to the null device"}, true).ok());
  // Counting zombies alone would pass before the children had even ended; only children
  // that are gone from /proc were reaped.
  EXPECT_TRUE(test::wait_for([] { return child_processes() == 0; }));
}

TEST(ChildProcess, WaitedChildrenGiveTheirExitStatus) {
  EXPECT_EQ(run_and_wait({"sh", "-c", "exit 7"}, true).value(), 7);
  EXPECT_EQ(run_and_wait({"sh", "-c", "kill -9 $$"}, true).value(), -1);
  auto missing = run_and_wait({"no-such-program-here"}, true);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  char data[] = "/tmp/dl-itest-data-XXXXXX";  // mode 0600: not executable, even by root
  const int fd = mkstemp(data);
  ASSERT_GE(fd, 0);
  close(fd);
  auto not_a_program = spawn_detached({data}, true);
  unlink(data);
  ASSERT_FALSE(not_a_program.ok());
  EXPECT_EQ(not_a_program.error(), "Permission denied (os error 13)");
}

TEST(ChildProcess, OnlyTheStandardStreamsReachTheChild) {
  const int leaked = open("/dev/null", O_RDONLY);  // deliberately without close-on-exec
  ASSERT_GE(leaked, 3);
  auto listed =
      run_and_wait({"sh", "-c", "test ! -e /proc/self/fd/" + std::to_string(leaked)}, true);
  close(leaked);
  EXPECT_EQ(listed.value(), 0);
}

TEST(ChildProcess, ChildrenStartWithDefaultSignals) {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  sigset_t blocked, old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &blocked, &old);
  // With defaults, each signal ends the shell; ignored or blocked, it would exit 0.
  auto pipe = run_and_wait({"sh", "-c", "kill -PIPE $$; exit 0"}, true);
  auto term = run_and_wait({"sh", "-c", "kill -TERM $$; exit 0"}, true);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  sigaction(SIGPIPE, &before, nullptr);
  EXPECT_EQ(pipe.value(), -1);
  EXPECT_EQ(term.value(), -1);
}

}  // namespace
}  // namespace tamvo::app
