/*
 * Points standard error at a pipe, logs twice, and checks that each message arrives with its
 * prefix and one newline.
 */
#include "shared-signin/src/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace tamvo::signin {
namespace {

TEST(SigninLog, WritesOneWholeLineToStandardError) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const int saved = dup(STDERR_FILENO);
  dup2(fds[1], STDERR_FILENO);
  signin_log("start: shared session \u2192 ticket hand-off");
  signin_log("forget: no record");
  dup2(saved, STDERR_FILENO);
  close(saved);
  // Both write ends must be closed before reading, the other being closed by the dup2 above, or
  // the read loop would never see the end.
  close(fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(fds[0]);
  EXPECT_EQ(text,
            "[tamvo-signin] start: shared session \xe2\x86\x92 ticket hand-off\n"
            "[tamvo-signin] forget: no record\n");
}

}  // namespace
}  // namespace tamvo::signin
