// One check of the signed-out watch against real marker files, with a window that is already
// gone: the comparison with the baseline, the one log line, and the answer that ends the
// watcher.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "signin/start_decision.hpp"

namespace tamvo::signin_cmd {
namespace {

namespace fs = std::filesystem;

const std::string kLine =
    "[tamvo-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in "
    "wall\n";

class SignedOutCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "signin-check.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("TAMVO_SIGNIN_DIR", dir_.c_str(), 1);
    signed_out_baseline.store(1000);
  }
  void TearDown() override {
    unsetenv("TAMVO_SIGNIN_DIR");
    signed_out_baseline.store(0);
    fs::remove_all(dir_);
  }

  void write_marker(const std::string& text) { std::ofstream(dir_ / "signed-out-at") << text; }

  // Runs one check; gives its answer and what it logged.
  std::pair<bool, std::string> check() {
    testing::internal::CaptureStderr();
    const bool answer = check_signed_out_elsewhere(gone_, "https://example.invalid/");
    return {answer, testing::internal::GetCapturedStderr()};
  }

  fs::path dir_;
  // A handle whose window no longer exists: every window operation fails.
  const shell::WindowHandle gone_{"main", nullptr};
};

TEST_F(SignedOutCheck, MarkerNotNewerThanTheBaselineChangesNothing) {
  for (const std::string text : {"1000\n", "999\n", "-5\n", "", "abc\n", "1000x\n"}) {
    write_marker(text);
    const auto [answer, log] = check();
    EXPECT_FALSE(answer) << "the address query of a gone window failed";
    EXPECT_EQ(log, "") << text;
    EXPECT_EQ(signed_out_baseline.load(), 1000) << text;
  }
  fs::remove(dir_ / "signed-out-at");
  EXPECT_EQ(check().second, "");
  EXPECT_EQ(signed_out_baseline.load(), 1000);
}

TEST_F(SignedOutCheck, NewerMarkerBecomesTheBaselineOnce) {
  write_marker("1001\n");
  const auto [answer, log] = check();
  EXPECT_FALSE(answer) << "navigating a gone window failed";
  EXPECT_EQ(log, kLine);
  EXPECT_EQ(signed_out_baseline.load(), 1001);
  EXPECT_EQ(check().second, "") << "the same sign-out was taken as news twice";
}

}  // namespace
}  // namespace tamvo::signin_cmd
