#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

#include "env_guard.hpp"
#include "shared-signin/src/signout.hpp"
#include "shared-signin/src/store/device_lock.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "shared-signin/src/store/store_dir.hpp"

namespace tamvo::signin {
namespace {

using std::nullopt;
using std::optional;
using std::string;
using testing::EnvGuard;

TEST(SigninStoreDir, NameHashesHome) {
  EXPECT_EQ(store_dir_name("/home/user"), "tamvo-signin-09ba673d");
  EXPECT_EQ(store_dir_name(nullopt), "tamvo-signin-84222325");
  EXPECT_EQ(store_dir_name(""), "tamvo-signin-84222325");
  // Low 32 bits of 64-bit FNV-1a("a") = 0xaf63dc4c8601ec8c.
  EXPECT_EQ(home_hash("a"), 0x8601ec8cu);
}

TEST(SigninStoreDir, EnvironmentPrecedence) {
  struct Case {
    optional<string> signin_dir, runtime, tmpdir, home;
    string expected;
  };
  const Case cases[] = {
      {"/custom/dir", "/run/user/1", "/var/tmp", "/home/user", "/custom/dir"},
      {"relative/dir", "/run/user/1", nullopt, "/home/user", "relative/dir"},
      {"", "/run/user/1", "/var/tmp", "/home/user", "/run/user/1/tamvo-signin-09ba673d"},
      {nullopt, "", "/var/tmp", "/home/user", "/var/tmp/tamvo-signin-09ba673d"},
      {nullopt, nullopt, nullopt, "/home/user", "/tmp/tamvo-signin-09ba673d"},
      {nullopt, nullopt, nullopt, nullopt, "/tmp/tamvo-signin-84222325"},
      {nullopt, "/run/user/1", nullopt, "/home/\xff", "/run/user/1/tamvo-signin-84222325"},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    env.set("TAMVO_SIGNIN_DIR", c.signin_dir);
    env.set("XDG_RUNTIME_DIR", c.runtime);
    env.set("TMPDIR", c.tmpdir);
    env.set("HOME", c.home);
    EXPECT_EQ(signin_store_dir().native(), c.expected);
  }
}

TEST(SigninMarker, ParsesTable) {
  struct Case {
    string text;
    optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"1767225600000\n", 1767225600000},
      {"  42  ", 42},
      {"\u00a042\u3000", 42},
      {"+7", 7},
      {"-7\n", -7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", nullopt},
      {"", nullopt},
      {"\n", nullopt},
      {"+", nullopt},
      {"-", nullopt},
      {"+-1", nullopt},
      {"12ab", nullopt},
      {"1 2", nullopt},
      {"0x10", nullopt},
      {"1.5", nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_signed_out_at(c.text), c.value) << c.text;
}

TEST(SigninMarker, NextValueMovesForward) {
  EXPECT_EQ(next_signed_out_at(0, 1000), 1000);
  EXPECT_EQ(next_signed_out_at(999, 1000), 1000);
  EXPECT_EQ(next_signed_out_at(1000, 1000), 1001);
  EXPECT_EQ(next_signed_out_at(5000, 1000), 5001);
  EXPECT_EQ(next_signed_out_at(-5, 1000), 1000);
  const auto max = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(next_signed_out_at(max, 1000), max);
}

TEST(SigninDeviceLock, StalenessBoundaryIsStrict) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  EXPECT_FALSE(is_lock_stale(now - seconds(20), now));
  EXPECT_TRUE(is_lock_stale(now - seconds(20) - milliseconds(1), now));
  EXPECT_FALSE(is_lock_stale(now - milliseconds(19999), now));
  EXPECT_FALSE(is_lock_stale(now + hours(1), now));
  EXPECT_FALSE(is_lock_stale(now, now));
}

TEST(SigninSwitch, OnlyZeroSwitchesOff) {
  struct Case {
    optional<string> value;
    bool enabled;
  };
  const Case cases[] = {
      {nullopt, true}, {"", true},      {"00", true},  {"false", true}, {"off", true},
      {"1", true},     {"0", false},    {" 0", false}, {"0\n", false},  {"\u00a00\u2003", false},
      {"\xff", true},  {"0\xff", true}, {"0 0", true},
  };
  for (const auto& c : cases) {
    EnvGuard env;
    env.set("TAMVO_SHARED_SIGNIN", c.value);
    EXPECT_EQ(shared_signin_enabled(), c.enabled) << c.value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tamvo::signin
