// The signed-out-elsewhere watch in the real program: a sign-out made by a second process,
// by this program's own forget commands, a marker older than the start, the switch off, and
// closing the main window.
#include <gtest/gtest.h>

#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"
#include "main_window/x11.hpp"
#include "signin_pages.hpp"

namespace tamvo::signin_cmd::test {
namespace {

using namespace std::chrono_literals;
using tamvo::test::Program;
using tamvo::test::ProgramOptions;
using tamvo::test::Sandbox;
using tamvo::test::StandIn;
using tamvo::test::unique_id;
using tamvo::test::wait_until;

const std::string kWatchLine =
    "signed out elsewhere: clearing this app's cookies and showing the sign-in wall";

// Every load of the page reports "load" with its number, address and cookies; the first load
// sets a cookie and then runs `first`, the second runs `second`.
std::string loads_plan(const std::string& first = {}, const std::string& second = {}) {
  return "const seen = await (await fetch('/__standin/reports/' + encodeURIComponent(t.plan)))"
         ".json();\n"
         "const n = seen.filter((r) => r.name === 'load').length;\n"
         "await t.report('load', {n, href: location.href, cookie: document.cookie});\n"
         "if (n === 0) {\n"
         "  document.cookie = 'mark=1; path=/; Secure';\n" +
         first +
         "}\n"
         "if (n === 1) {\n" +
         second + "}\n";
}

std::vector<Json> loads(const std::string& plan) {
  std::vector<Json> found;
  for (const Json& report : StandIn::reports(plan))
    if (report.value("name", "") == "load") found.push_back(report["value"]);
  return found;
}

class SignedOutWatch : public SigninSessionTest {
 protected:
  void TearDown() override {
    if (program_) program_->terminate();
    SigninSessionTest::TearDown();
  }

  // Starts the program on the plan's page and waits for its first load.
  void start(const std::string& plan, const std::string& script, const Env& env = {}) {
    StandIn::set_plan(plan, script);
    program_ = start_program(sandbox_, StandIn::panel_address(plan), env);
    ASSERT_TRUE(wait_until([&] { return !loads(plan).empty(); }, 60s)) << program_->stderr_text();
  }

  // The decision ran before the window opened, and wrote its one line.
  void expect_decision_logged(const std::string& line) const {
    const std::string err = program_->stderr_text();
    EXPECT_EQ(log_lines(err, line), 1) << err;
    EXPECT_EQ(err.find("[tamvo-signin] start: "), err.rfind("[tamvo-signin] start: "));
  }

  void sign_out_in_another_process() {
    ProgramOptions options;
    options.args = {"--tamvo-signout"};
    Program other(sandbox_, options);
    ASSERT_EQ(other.wait_exit(30s), 0) << other.stderr_text();
  }

  // Waits a few watch periods for a line that must not come.
  bool watch_line_within(int expected_count, std::chrono::milliseconds period) {
    return wait_until(
        [&] { return log_lines(program_->stderr_text(), kWatchLine) > expected_count; }, period);
  }

  Sandbox sandbox_;
  std::unique_ptr<Program> program_;
};

TEST_F(SignedOutWatch, SignOutElsewhereClearsTheWindowAndReturnsToTheStartAddress) {
  // A sign-out from before this start is not news.
  write_marker(sandbox_.signin, "1700000000123\n");
  const std::string plan = unique_id("watch-elsewhere");
  start(plan, loads_plan());
  expect_decision_logged("start: own sign-in (no-record)");
  EXPECT_FALSE(watch_line_within(0, 4s)) << "the marker from before the start triggered";

  sign_out_in_another_process();
  ASSERT_TRUE(wait_until([&] { return loads(plan).size() >= 2; }, 30s)) << program_->stderr_text();
  const Json second = loads(plan)[1];
  // The start address in use, given on the command line, not the built-in one.
  EXPECT_EQ(second.value("href", ""), StandIn::panel_address(plan));
  EXPECT_EQ(second.value("cookie", "").find("mark=1"), std::string::npos)
      << "the cookies were not cleared";
  const int lines = log_lines(program_->stderr_text(), kWatchLine);
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 2);
}

TEST_F(SignedOutWatch, OwnForgetIsNewsButForgetHereIsNot) {
  BuiltinLanding landing;
  const std::string plan = unique_id("watch-own");
  start(plan, loads_plan("await t.call('tamvo_signin_forget', {});\n",
                         "window.name = " + Json(plan).dump() +
                             ";\nawait t.call('tamvo_signin_forget_here', {});\n"));

  // forget leaves the baseline alone: the watch sends the window back to its start address.
  ASSERT_TRUE(wait_until([&] { return loads(plan).size() >= 2; }, 30s)) << program_->stderr_text();
  EXPECT_EQ(loads(plan)[1].value("href", ""), StandIn::panel_address(plan));
  // forget-here takes its own sign-out as the baseline: only its own reload follows.
  ASSERT_TRUE(wait_until([&] { return landing.landed(plan); }, 30s)) << program_->stderr_text();
  const int lines = log_lines(program_->stderr_text(), kWatchLine);
  EXPECT_GE(lines, 1);
  EXPECT_FALSE(watch_line_within(lines, 4s)) << "the watch acted on forget-here's sign-out";
  EXPECT_EQ(loads(plan).size(), 2u);
}

TEST_F(SignedOutWatch, SwitchOffWatchesNothing) {
  const std::string plan = unique_id("watch-off");
  start(plan, loads_plan(), {{"TAMVO_SHARED_SIGNIN", "0"}});
  expect_decision_logged("start: off");
  sign_out_in_another_process();
  EXPECT_FALSE(watch_line_within(0, 4s));
  EXPECT_EQ(loads(plan).size(), 1u);
}

TEST_F(SignedOutWatch, ClosingTheMainWindowEndsTheProgram) {
  const std::string plan = unique_id("watch-close");
  start(plan, loads_plan());
  const auto window = tamvo::test::find_window(program_->pid(), 30s);
  ASSERT_TRUE(window);
  tamvo::test::run_capture({"wmctrl", "-i", "-c", *window});
  EXPECT_EQ(program_->wait_exit(30s), 0) << "the watcher kept the process alive";
}

}  // namespace
}  // namespace tamvo::signin_cmd::test
