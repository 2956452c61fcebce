// The command-line modes --tamvo-signin-state and --tamvo-signout, as a user runs them: the
// real keyring of the test session, the stand-in host, a sandboxed sign-in store.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/support/program.hpp"
#include "e2e/support/sandbox.hpp"
#include "e2e/support/standin_client.hpp"
#include "shared-signin/src/context.hpp"
#include "shared-signin/src/record/keyring.hpp"
#include "shared-signin/src/record/shared_record.hpp"
#include "shared-signin/src/store/marker.hpp"

namespace tamvo::signin {
namespace {

namespace fs = std::filesystem;
using test::Program;
using test::ProgramOptions;
using test::Sandbox;
using test::StandIn;
using namespace std::chrono_literals;

const std::string kRefreshToken = "cli-test-refresh-token-0123";

struct Target {
  const char* name;
  const char* path;
};
const Target kDriver{"driver", TAMVO_SIGNIN_CLI_DRIVER};
const Target kProgram{"program", TAMVO_PROGRAM_PATH};

struct ModeRun {
  int status = -1;
  std::string out, err;
  double seconds = 0;
};

ModeRun run(const Sandbox& sandbox, const Target& target, std::vector<std::string> args,
            std::map<std::string, std::optional<std::string>> env = {},
            std::optional<std::string> argv0 = std::nullopt) {
  ProgramOptions options;
  options.program = target.path;
  options.args = std::move(args);
  options.env = {{"TAMVO_SHARED_SIGNIN", std::nullopt}};
  for (auto& [name, value] : env) options.env[name] = std::move(value);
  options.argv0 = std::move(argv0);
  const auto start = std::chrono::steady_clock::now();
  Program program(sandbox, options);
  ModeRun r;
  const auto status = program.wait_exit(30s);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!status) program.terminate();
  r.status = status.value_or(-1);
  r.out = program.stdout_text();
  r.err = program.stderr_text();
  return r;
}

void store_record() {
  const auto record = make_shared_record("cli-user", kRefreshToken);
  ASSERT_TRUE(record);
  ASSERT_TRUE(store_shared_record(default_keyring_id(), shared_record_to_json(*record)));
}

bool record_present() {
  const auto record = load_shared_record(make_signin_context());
  return record.ok() && record->has_value();
}

class SigninCli : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    if (std::getenv("TAMVO_SESSION_DIR") == nullptr) {
      GTEST_SKIP() << "needs scripts/test-session";
    }
    ASSERT_TRUE(delete_shared_record(default_keyring_id()));
  }
  void TearDown() override {
    if (std::getenv("TAMVO_SESSION_DIR") != nullptr) {
      (void)delete_shared_record(default_keyring_id());
    }
  }
  Sandbox sandbox_;
};

TEST_P(SigninCli, StateModeWinsInEitherOrder) {
  const ModeRun out_first = run(sandbox_, GetParam(), {"--tamvo-signin-state"});
  EXPECT_EQ(out_first.out, "shared sign-in: signed out\n");
  EXPECT_EQ(out_first.status, 0);

  store_record();
  for (const auto& args :
       {std::vector<std::string>{"--tamvo-signout", "--tamvo-signin-state"},
        std::vector<std::string>{"--tamvo-signin-state", "x", "--tamvo-signout"}}) {
    const ModeRun r = run(sandbox_, GetParam(), args);
    EXPECT_EQ(r.out, "shared sign-in: signed in\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_TRUE(record_present()) << "the state mode signed out";
  EXPECT_FALSE(fs::exists(sandbox_.signin / "signed-out-at"));
}

TEST_P(SigninCli, SignOutUnderTheProgramNameWithNoRecord) {
  const ModeRun r = run(sandbox_, GetParam(), {}, {}, "--tamvo-signout");
  EXPECT_EQ(r.out, "shared sign-in: signed out (no record)\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_GT(read_signed_out_at(sandbox_.signin), 0) << "the marker is raised without a record";
  EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock"));
}

TEST_P(SigninCli, SignOutRevokesAtTheHostAndRemovesTheRecord) {
  StandIn::reset();
  store_record();
  const ModeRun r = run(sandbox_, GetParam(), {"--tamvo-signout"});
  EXPECT_EQ(r.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(record_present());
  EXPECT_EQ(r.err.find(kRefreshToken), std::string::npos);
  int logouts = 0;
  for (const auto& request : StandIn::log()) {
    if (request.value("path", "") != "/api/auth/logout") continue;
    ++logouts;
    EXPECT_EQ(request.value("method", ""), "POST");
    EXPECT_EQ(request.value("body", ""),
              "{\"everywhere\":true,\"refreshToken\":\"" + kRefreshToken + "\"}");
  }
  EXPECT_EQ(logouts, 1);
}

TEST_P(SigninCli, SignOutWhileAnotherProcessHoldsTheLockIsBusy) {
  store_record();
  fs::create_directories(sandbox_.signin);
  std::ofstream(sandbox_.signin / "device.lock") << "1\n";
  const ModeRun r = run(sandbox_, GetParam(), {"--tamvo-signout"});
  EXPECT_EQ(r.err, "shared sign-in: sign-out failed (busy)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_GE(r.seconds, 2.5);
  EXPECT_TRUE(record_present());
  EXPECT_FALSE(fs::exists(sandbox_.signin / "signed-out-at"));
  EXPECT_TRUE(fs::exists(sandbox_.signin / "device.lock")) << "another holder's lock was removed";
}

TEST_P(SigninCli, SwitchOffChangesNeitherMode) {
  store_record();
  const std::map<std::string, std::optional<std::string>> off = {{"TAMVO_SHARED_SIGNIN", "0"}};
  const ModeRun state = run(sandbox_, GetParam(), {"--tamvo-signin-state"}, off);
  EXPECT_EQ(state.out, "shared sign-in: signed in\n");
  const ModeRun sign_out = run(sandbox_, GetParam(), {"--tamvo-signout"}, off);
  EXPECT_EQ(sign_out.out, "shared sign-in: signed out (record removed)\n");
  EXPECT_EQ(sign_out.status, 0);
  EXPECT_FALSE(record_present());
}

TEST_P(SigninCli, NoSecretServiceOnTheBus) {
  store_record();
  const std::map<std::string, std::optional<std::string>> no_bus = {
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (sandbox_.root / "no-bus").string()}};
  const ModeRun state = run(sandbox_, GetParam(), {"--tamvo-signin-state"}, no_bus);
  EXPECT_EQ(state.out, "shared sign-in: signed out\n");
  EXPECT_EQ(state.status, 0);
  const ModeRun sign_out = run(sandbox_, GetParam(), {"--tamvo-signout"}, no_bus);
  EXPECT_EQ(sign_out.err, "shared sign-in: sign-out failed (no-vault)\n");
  EXPECT_EQ(sign_out.out, "");
  EXPECT_EQ(sign_out.status, 2);
  EXPECT_FALSE(fs::exists(sandbox_.signin / "signed-out-at"));
  EXPECT_TRUE(record_present());
}

INSTANTIATE_TEST_SUITE_P(Targets, SigninCli, ::testing::Values(kDriver, kProgram),
                         [](const auto& info) { return std::string(info.param.name); });

// Only whole arguments are flags; the driver shows that neither mode ran (99).
TEST(SigninCliFlags, NearMissesAreNotFlags) {
  if (std::getenv("TAMVO_SESSION_DIR") == nullptr) GTEST_SKIP() << "needs scripts/test-session";
  Sandbox sandbox;
  for (const std::string arg : {"--tamvo-signout=1", "--TAMVO-SIGNOUT", "--tamvo-signout ",
                                "--tamvo-signin-state=yes", "-tamvo-signout", "--tamvo-sign"}) {
    const ModeRun r = run(sandbox, kDriver, {arg});
    EXPECT_EQ(r.status, 99) << arg;
    EXPECT_EQ(r.out, "") << arg;
  }
  EXPECT_FALSE(fs::exists(sandbox.signin / "signed-out-at"));
}

}  // namespace
}  // namespace tamvo::signin
