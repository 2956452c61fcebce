/*
 * Checks who may call which command, from the single glob pattern up to the whole decision on
 * command, window label and origin. Most tests ask the program's real capability tables, built
 * once by tables(), through allowed(), which reduces check_command to yes or no. The last test
 * builds small tables by hand, because it needs a denied command and a permission name that does
 * not exist.
 */
#include "shell/acl.hpp"

#include <gtest/gtest.h>

#include "main/app_context.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::shell {
namespace {

const CapabilityTables& tables() {
  static const CapabilityTables built = [] {
    auto t = app::build_capability_tables();
    EXPECT_TRUE(t.ok());
    return std::move(t).value();
  }();
  return built;
}

// Goes through the URL parser, so the checks see a normalised address and not the text of the test
// row.
CallerOrigin remote(const std::string& origin) {
  auto u = url::parse(origin);
  EXPECT_TRUE(u.has_value()) << origin;
  return CallerOrigin::remote(*u);
}

bool allowed(std::string_view command, std::string_view label, const CallerOrigin& origin) {
  return check_command(tables(), command, label, origin).ok();
}

const std::string kWeb = "https://" + std::string(build::kWebHost);

TEST(GlobPattern, StarIsAnyRunEverythingElseExact) {
  struct Case {
    const char* pattern;
    const char* label;
    bool match;
  };
  // A pattern must cover the whole label. The star may stand for nothing, so "private-*" matches
  // "private-", but the fixed parts may not overlap: "a*a" needs two letters and refuses "a". The
  // dot has no special meaning.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "Main", false},
      {"main", "", false},
      {"private-*", "private-", true},
      {"private-*", "private-x", true},
      {"private-*", "private", false},
      {"private-*", "xprivate-x", false},
      {"*", "", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "acb", false},
      {"a*a", "a", false},
      {"a*a", "aa", true},
      {"*-*", "x-y", true},
      {"a.b", "aXb", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlobPattern(c.pattern).matches(c.label), c.match) << c.pattern << " ~ " << c.label;
  }
}

TEST(CheckCommand, WindowLabels) {
  struct Case {
    const char* label;
    bool allowed;
  };
  // "tamvo-vandor" and "private-" mark the edge of the prefix patterns: the dash is required, what
  // follows it may be empty.
  const Case cases[] = {{"main", true},           {"private-x", true},     {"private-", true},
                        {"tamvo-vandor-1", true}, {"mainx", false},        {"Main", false},
                        {"tamvo-game", false},    {"tamvo-vandor", false}, {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(allowed("tts_available", c.label, remote(kWeb)), c.allowed) << c.label;
    // A local caller gets no exemption from the label rule.
    EXPECT_EQ(allowed("tts_available", c.label, CallerOrigin::local()), c.allowed) << c.label;
  }
}

TEST(CheckCommand, Origins) {
  const std::string domain(build::kDomain);
  struct Case {
    std::string origin;
    bool allowed;
  };
  // Port 443 is the default for https and drops out in parsing, so that row equals the plain
  // address, while 8443 stays and is refused. A subdomain needs a real dot before the domain:
  // "a.b." in front of it passes, "evil" glued to it does not, and neither does the domain
  // followed by more labels.
  const Case cases[] = {
      {kWeb, true},
      {kWeb + "/", true},
      {"https://" + std::string(build::kOtherHost), true},
      {"https://a.b." + domain, true},
      {"https://" + domain, false},
      {"http://" + std::string(build::kWebHost), false},
      {"https://app.example.org", false},
      {"https://" + domain + ".example.org", false},
      {"https://evil" + domain, false},
      {kWeb + ":8443", false},
      {kWeb + ":443", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(allowed("tts_available", "main", remote(c.origin)), c.allowed) << c.origin;
  }
  EXPECT_TRUE(allowed("tts_available", "main", CallerOrigin::local()));
}

TEST(CheckCommand, CommandNamesAndTheRejectionText) {
  // Granted by name alone; whether a service or handler answers to the name is not decided here,
  // so "plugin:tray|new" passes.
  for (const char* name :
       {"tamvo_open_window", "zuvi_devtools", "zuvi_set_options", "plugin:window|title",
        "plugin:tray|new", "plugin:event|listen", "plugin:webview|internal_toggle_devtools"})
    EXPECT_TRUE(allowed(name, "main", remote(kWeb))) << name;
  // Names are compared exactly: a trailing blank or another letter case makes a different,
  // ungranted command.
  for (const char* name :
       {"plugin:window|set_size", "plugin:window|close", "plugin:window|show", "TTS_STOP",
        "tts_stop ", "plugin:window|title ", "plugin:app|show", "plugin:webview|print", ""})
    EXPECT_FALSE(allowed(name, "main", remote(kWeb))) << name;

  // The text names the command but not the cause, so a refused command and a refused origin read
  // alike.
  auto refused = check_command(tables(), "plugin:window|close", "main", remote(kWeb));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "Command plugin:window|close not allowed by ACL");
  EXPECT_EQ(check_command(tables(), "tts_available", "main", remote("https://example.org")).error(),
            "Command tts_available not allowed by ACL");
}

TEST(CheckCommand, DeniedTableWinsOverAllowed) {
  CapabilityTables t;
  t.manifests.emplace("own", Manifest{});
  // Yields four permissions, allow-a, deny-a, allow-b and deny-b, each with one command in one of
  // its two lists.
  for (const char* c : {"a", "b"}) {
    for (const char* prefix : {"allow-", "deny-"}) {
      Permission p;
      p.identifier = permission_identifier(prefix, c);
      (prefix[0] == 'a' ? p.allow : p.deny).emplace_back(c);
      t.manifests["own"].permissions.emplace(p.identifier, p);
    }
  }
  Capability cap;
  cap.windows = {"main"};
  // Command b is both allowed and denied, command a just allowed, so the two checks below differ
  // in nothing but the denial.
  cap.permissions = {"allow-a", "allow-b", "deny-b"};
  ASSERT_TRUE(resolve_capability(t, "own", cap).ok());
  EXPECT_TRUE(check_command(t, "a", "main", CallerOrigin::local()).ok());
  EXPECT_FALSE(check_command(t, "b", "main", CallerOrigin::local()).ok());

  // An unknown permission must fail the resolve with its name in the message instead of being
  // skipped, so that a misspelt grant is noticed.
  cap.permissions = {"allow-missing"};
  auto missing = resolve_capability(t, "own", cap);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "capability: unknown permission allow-missing");
}

}  // namespace
}  // namespace tamvo::shell
