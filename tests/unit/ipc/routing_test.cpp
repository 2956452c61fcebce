// Where a call goes, against the program's real capability tables.
#include <gtest/gtest.h>

#include "main/app_context.hpp"
#include "shell/ipc/routing.hpp"
#include "tamvo/build_settings.hpp"

using namespace tamvo::shell;
using namespace tamvo::shell::ipc;

namespace {

// Built on first use and shared by the tests here. A failed build throws with its message, so a
// test fails on the cause instead of routing against empty tables.
const CapabilityTables& tables() {
  static const CapabilityTables t = [] {
    auto built = tamvo::app::build_capability_tables();
    if (!built) throw std::runtime_error(built.error());
    return std::move(*built);
  }();
  return t;
}

const std::string kWeb = "https://" + std::string(tamvo::build::kWebHost);
const std::string kOther = "https://" + std::string(tamvo::build::kOtherHost);
// Two labels below the domain, which the tables admit, while kBare, the domain itself, is refused.
const std::string kSub = "https://a.b." + std::string(tamvo::build::kDomain);
const std::string kBare = "https://" + std::string(tamvo::build::kDomain);
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// One call and its expected route. The key is the one the caller presents; the expected key is
// kKey in every row.
struct Case {
  const char* key;
  std::string name;
  const char* label;
  std::string origin;
  RouteKind kind;
  std::string error;  // refuse only
};

TEST(Routing, FollowsKeyThenTablesThenGroupsThenHandler) {
  // Stands in for the registered services: event and window exist, while tray and path do not,
  // although the tables grant commands of theirs.
  auto has_group = [](std::string_view g) { return g == "event" || g == "window"; };
  const std::string acl = " not allowed by ACL";
  // The error text shows which step refused. From "main", "plugin:tray|new" passes the table and
  // then fails with "plugin tray not found"; from "tamvo-game" the same name stops at the table
  // and gets the ACL text. An ungranted core name such as "plugin:nothing|x" is refused even for
  // an admitted caller, whereas an unknown plain name goes on to the handler. The second key row
  // differs from kKey just in the case of its last letter, so keys compare exactly.
  const Case cases[] = {
      // The key comes first: nothing else is even looked at.
      {"", "tts_stop", "main", kWeb, RouteKind::refuse, std::string(kBadKeyText)},
      {"0123456789abcdef0123456789abcdeF", "tts_stop", "main", kWeb, RouteKind::refuse,
       std::string(kBadKeyText)},
      {kKey, "tts_stop", "main", kWeb, RouteKind::handler, ""},
      {kKey, "tamvo_open_window", "private-x", kOther, RouteKind::handler, ""},
      {kKey, "tts_available", "tamvo-vandor-", kSub, RouteKind::handler, ""},
      {kKey, "tts_available", "main", "tamvo://localhost", RouteKind::handler, ""},
      // Granted names without a handler, and names outside the table, reach the handler,
      // which answers "not found"; the caller must still be admitted.
      {kKey, "zuvi_devtools", "main", kWeb, RouteKind::handler, ""},
      {kKey, "TTS_STOP", "main", kWeb, RouteKind::handler, ""},
      {kKey, "tts_stop ", "main", kWeb, RouteKind::handler, ""},
      {kKey, "tts_stopx", "main", kWeb, RouteKind::handler, ""},
      {kKey, "tts_stopx", "tamvo-game", kWeb, RouteKind::refuse, "Command tts_stopx" + acl},
      {kKey, "tts_stopx", "main", "https://evil.example", RouteKind::refuse,
       "Command tts_stopx" + acl},
      // Labels and origins the tables do not admit.
      {kKey, "tts_available", "tamvo-game", kWeb, RouteKind::refuse, "Command tts_available" + acl},
      {kKey, "tts_available", "Main", kWeb, RouteKind::refuse, "Command tts_available" + acl},
      {kKey, "tts_available", "mainx", kWeb, RouteKind::refuse, "Command tts_available" + acl},
      {kKey, "tts_available", "main", kBare, RouteKind::refuse, "Command tts_available" + acl},
      {kKey, "tts_available", "main", "http://" + std::string(tamvo::build::kWebHost),
       RouteKind::refuse, "Command tts_available" + acl},
      {kKey, "tts_available", "main", kWeb + ":8443", RouteKind::refuse,
       "Command tts_available" + acl},
      {kKey, "tts_available", "main", "null", RouteKind::refuse, "Command tts_available" + acl},
      {kKey, "tts_available", "main", "", RouteKind::refuse, "Command tts_available" + acl},
      // Core commands: the table first, then whether the group has a service.
      {kKey, "plugin:window|title", "main", kWeb, RouteKind::core, ""},
      {kKey, "plugin:event|listen", "private-a", "tamvo://localhost", RouteKind::core, ""},
      {kKey, "plugin:window|set_size", "main", kWeb, RouteKind::refuse,
       "Command plugin:window|set_size" + acl},
      {kKey, "plugin:window|close", "main", kWeb, RouteKind::refuse,
       "Command plugin:window|close" + acl},
      {kKey, "plugin:tray|new", "main", kWeb, RouteKind::refuse, "plugin tray not found"},
      {kKey, "plugin:path|join", "main", kWeb, RouteKind::refuse, "plugin path not found"},
      {kKey, "plugin:tray|new", "tamvo-game", kWeb, RouteKind::refuse,
       "Command plugin:tray|new" + acl},
      {kKey, "plugin:nothing|x", "main", kWeb, RouteKind::refuse, "Command plugin:nothing|x" + acl},
      {kKey, "plugin:", "main", kWeb, RouteKind::refuse, "Command plugin:" + acl},
  };
  for (const auto& c : cases) {
    // The expected key goes first and the presented one second.
    Route route =
        route_call(tables(), has_group, RouteInput{kKey, c.key, c.name, c.label, c.origin});
    // Names the row in any failure below, since the expectations themselves print just the kind
    // and the error.
    SCOPED_TRACE(c.name + " from " + c.label + " at " + c.origin);
    EXPECT_EQ(route.kind, c.kind);
    // Checked for accepted calls too: their expected text is empty, so a route that is not a
    // refusal must leave no error behind.
    EXPECT_EQ(route.error, c.error);
  }
}

TEST(Routing, SplitsCoreNamesIntoGroupAndCommand) {
  // Every group is said to have a service, so the tables alone decide whether this call is core.
  Route route = route_call(
      tables(), [](std::string_view) { return true; },
      RouteInput{kKey, kKey, "plugin:window|title", "main", kWeb});
  // Stops here on any other kind, because the group and command are what a core route is expected
  // to fill in. "plugin:window|title" loses its prefix and splits at the bar into "window" and
  // "title".
  ASSERT_EQ(route.kind, RouteKind::core);
  EXPECT_EQ(route.group, "window");
  EXPECT_EQ(route.command, "title");
}

}  // namespace
