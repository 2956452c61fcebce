// The real program in a real window against the stand-in platform host.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"
#include "main_window/run_helpers.hpp"
#include "main_window/x11.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

// The unique id is both part of the address and the key the reports are fetched by, so a report
// left by another run cannot satisfy the waits below.
TEST(MainWindow, OpensMaximizedOnTheStartAddressRestoresTo1280x800AndClosesWithStatus0) {
  Sandbox sandbox;
  std::string id = unique_id("main-window");
  std::string address = StandIn::panel_address(id);
  Program program(sandbox, with_locale({address}));

  // A missing window ends the test here, because every later step dereferences the id.
  auto window = find_window(program.pid(), 60s);
  ASSERT_TRUE(window) << program.stderr_text();
  EXPECT_EQ(window_title(*window), "Folari");
  // The check passes when the text is found: xprop prints each icon of the property under a
  // heading with its size, so a 32 x 32 image must be among them.
  EXPECT_NE(run_capture({"xprop", "-id", *window, "_NET_WM_ICON"}).find("Icon (32 x 32)"),
            std::string::npos);
  // Maximizing is carried out by the window manager some time after the window is mapped, so the
  // state is polled, not read once.
  EXPECT_TRUE(wait_until([&] { return is_maximized(*window); }, 10s)) << window_state(*window);

  auto globals = StandIn::wait_report(id, "globals", 60s);
  ASSERT_TRUE(globals) << program.stderr_text();
  EXPECT_EQ((*globals)["panel_url"], address);
  // with_locale has unset all four locale variables and the test sets none, so the language
  // arrives as an empty string, not as a default such as "en".
  EXPECT_EQ((*globals)["boot_lang"], "");
  EXPECT_EQ((*globals)["href"], address);

  // Each resize is a request that takes effect later, so the geometry is polled until width and
  // height both match. The last measurement stays in `got` for the failure message.
  auto expect_size = [&](Geometry expected) {
    Geometry got;
    EXPECT_TRUE(wait_until([&] { return (got = window_geometry(*window)) == expected; }, 10s))
        << got.width << "x" << got.height << ", expected " << expected.width << "x"
        << expected.height;
  };
  // Both directions are dropped in one request, which lets the window fall back to its restored
  // size of 1280x800.
  run_capture({"wmctrl", "-i", "-r", *window, "-b", "remove,maximized_vert,maximized_horz"});
  expect_size({1280, 800});
  // A request of 100x100 lies under the minimum in both directions and ends at 480x360, while
  // 900x700 further down lies above it and is taken as asked.
  run_capture({"xdotool", "windowsize", *window, "100", "100"});
  expect_size({480, 360});
  run_capture({"xdotool", "windowsize", *window, "900", "700"});
  expect_size({900, 700});

  EXPECT_EQ(close_and_wait(program, *window), 0);
}

// LANG is the only one of the four locale variables left set, so title and language both come from
// it: "fa_IR.UTF-8" gives "fa", without territory and encoding.
TEST(MainWindow, PersianLocaleGivesThePersianTitleAndBootLanguage) {
  Sandbox sandbox;
  std::string id = unique_id("persian");
  Program program(sandbox, with_locale({StandIn::panel_address(id)}, {{"LANG", "fa_IR.UTF-8"}}));
  auto window = find_window(program.pid(), 60s);
  ASSERT_TRUE(window) << program.stderr_text();
  EXPECT_EQ(window_title(*window), kPersianName);
  auto globals = StandIn::wait_report(id, "globals", 60s);
  ASSERT_TRUE(globals);
  EXPECT_EQ((*globals)["boot_lang"], "fa");
  EXPECT_EQ(close_and_wait(program, *window), 0);
}

TEST(MainWindow, SameHostArgumentIsUsedExactlyAsWritten) {
  Sandbox sandbox;
  std::string id = unique_id("verbatim");
  // Capitals in the host, a fragment and a quote: the page reads the text unchanged, while
  // the engine shows the parsed address.
  std::string host(build::kWebHost);
  std::string upper;
  // std::toupper is undefined for negative values, which a plain char may hold, hence the cast to
  // unsigned char first.
  for (char c : host) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // After C++ unescaping, q holds "x\y" with its quotes. A quote or backslash pasted unescaped
  // into a script string would break or change it, so equality with panel_url below covers the
  // escaping as well.
  std::string address = "https://" + upper + "/app/folari?plan=" + id + "&q=\"x\\y\"#top";
  // A locale with a modifier and neither territory nor encoding: "de@euro" must still give "de".
  Program program(sandbox, with_locale({address}, {{"LC_MESSAGES", "de@euro"}}));
  auto globals = StandIn::wait_report(id, "globals", 60s);
  ASSERT_TRUE(globals) << program.stderr_text();
  EXPECT_EQ((*globals)["panel_url"], address);
  EXPECT_EQ((*globals)["boot_lang"], "de");
  std::string href = (*globals)["href"];
  // Searching backwards from position 0 makes this a starts-with test. It expects the host in
  // lower case again and stops after the id, so the way the engine encodes the quotes and the
  // backslash is left open.
  EXPECT_EQ(href.rfind("https://" + host + "/app/folari?plan=" + id, 0), 0u) << href;
  auto window = find_window(program.pid(), 30s);
  ASSERT_TRUE(window);
  EXPECT_EQ(close_and_wait(program, *window), 0);
}

TEST(MainWindow, UpperCaseSchemeOpensTheEmbeddedPageNotTheNetwork) {
  Sandbox sandbox;
  std::string id = unique_id("upper-scheme");
  std::string address = "HTTPS://" + std::string(build::kWebHost) + "/app/folari?plan=" + id;
  Program program(sandbox, with_locale({address}));
  auto window = find_window(program.pid(), 60s);
  ASSERT_TRUE(window) << program.stderr_text();
  EXPECT_EQ(window_title(*window), "Folari");
  // A page from the network would have reported by the time a second run has loaded fully.
  Sandbox other_sandbox;
  std::string probe = unique_id("probe");
  Program other(other_sandbox, with_locale({StandIn::panel_address(probe)}));
  // The probe's report is the time marker for the checks that follow. Without it an empty report
  // list would prove nothing, so the test stops here.
  ASSERT_TRUE(StandIn::wait_report(probe, "globals", 60s));
  EXPECT_TRUE(StandIn::reports(id).empty());
  // The request log is searched as well, so a request whose logged path holds the id fails the
  // test even if its page never reported.
  for (const auto& entry : StandIn::log())
    EXPECT_EQ(entry["path"].get<std::string>().find(id), std::string::npos) << entry.dump();
  // A program that had already ended would also have sent no report, so it must still be running
  // for the silence to count.
  EXPECT_TRUE(program.running());
  EXPECT_EQ(close_and_wait(program, *window), 0);
  auto other_window = find_window(other.pid(), 10s);
  ASSERT_TRUE(other_window);
  EXPECT_EQ(close_and_wait(other, *other_window), 0);
}

// Entries in environ are NUL-separated, hence the binary stream and the '\0' delimiter. Each is
// split at its first '=', so "A=b=c" gives A the value "b=c", and "A=" keeps A with an empty
// value, distinct from an absent A. The kernel shows the environment given at process start, not
// later changes made with setenv, so the program's own changes are looked for in its children. An
// unreadable file gives an empty map.
std::map<std::string, std::string> environment_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::map<std::string, std::string> env;
  for (std::string entry; std::getline(in, entry, '\0');) {
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return env;
}

// Finds direct children only: each process is kept if its parent id equals `parent`, and
// grandchildren are not followed.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  while (dirent* e = readdir(proc)) {
    pid_t pid = std::atoi(e->d_name);
    // Names that are not numbers, such as "self" or "meminfo", become 0 in atoi and are skipped.
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may itself hold spaces or ')', so the last ')'
    // marks its end. For "42 (a) b) S 7 1" the text from close + 2 is "S 7 1", which gives state S
    // and parent 7.
    auto close = line.rfind(')');
    // A process that ended after the directory was read leaves the line empty, and it is passed
    // over.
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) children.push_back(pid);
  }
  closedir(proc);
  return children;
}

// The web engine's own processes are started by the program after start-up and inherit its
// environment: there the defaults are visible from outside.
TEST(MainWindow, WebKitVariablesBecomeOneOnlyWhenAbsent) {
  Sandbox sandbox;
  std::string id = unique_id("webkit-env");
  auto options = with_locale({StandIn::panel_address(id)});
  // One variable is present but empty and the other is removed, so the run tells "set to nothing"
  // from "not set": the first must stay empty, the second must become "1".
  options.env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "";
  options.env["WEBKIT_DISABLE_COMPOSITING_MODE"] = std::nullopt;
  Program program(sandbox, options);
  // A report proves that a page has run, so the engine's processes exist before the children are
  // listed.
  ASSERT_TRUE(StandIn::wait_report(id, "globals", 60s)) << program.stderr_text();
  auto children = children_of(program.pid());
  // An empty list would let the loop pass without checking anything.
  ASSERT_FALSE(children.empty());
  for (pid_t child : children) {
    auto env = environment_of(child);
    // Presence is checked first because env[...] inserts an empty string for a missing key, which
    // would then equal the expected "".
    ASSERT_TRUE(env.count("WEBKIT_DISABLE_DMABUF_RENDERER")) << child;
    EXPECT_EQ(env["WEBKIT_DISABLE_DMABUF_RENDERER"], "");
    EXPECT_EQ(env["WEBKIT_DISABLE_COMPOSITING_MODE"], "1");
  }
  auto window = find_window(program.pid(), 10s);
  ASSERT_TRUE(window);
  EXPECT_EQ(close_and_wait(program, *window), 0);
}

// Both branches of the geolocation call resolve the promise, so the plan goes on to report
// whatever happens. The 8000 ms timeout ends a search on a machine that has no position source,
// giving an error code instead of a hang.
const char* kPermissionPlan = R"js(
  const geo = await new Promise((resolve) => {
    if (!navigator.geolocation) return resolve("no-api");
    navigator.geolocation.getCurrentPosition(() => resolve("position"),
                                             (e) => resolve("error:" + e.code), {timeout: 8000});
  });
  const notify = typeof Notification === "undefined" ? "no-api"
                                                     : await Notification.requestPermission();
  await t.report("permissions", {geo, notify, host: location.hostname});
)js";

TEST(MainWindow, LocationIsAllowedOnlyOnTheStartHostAndNotificationsNever) {
  Sandbox sandbox;
  std::string here = unique_id("perm-here");
  std::string there = unique_id("perm-there");
  // The first plan awaits its report before it navigates, so the answers from the start host are
  // sent before the page goes away. The second plan then runs in the same window on the other
  // host.
  StandIn::set_plan(here, std::string(kPermissionPlan) + "location.href = 'https://" +
                              std::string(build::kOtherHost) + "/app/folari?plan=" + there + "';");
  // Both plans are stored before the program starts, as its pages ask for them while loading.
  StandIn::set_plan(there, kPermissionPlan);
  Program program(sandbox, with_locale({StandIn::panel_address(here)}));

  auto on_start_host = StandIn::wait_report(here, "permissions", 60s);
  ASSERT_TRUE(on_start_host) << program.stderr_text() << StandIn::reports(here).dump();
  EXPECT_EQ((*on_start_host)["host"], std::string(build::kWebHost));
  // A position, error:2 (unavailable) and error:3 (timeout) all pass, since a test machine may
  // have no location source even when permission is given. Only the refusal itself fails.
  EXPECT_NE((*on_start_host)["geo"], "error:1") << on_start_host->dump();  // PERMISSION_DENIED
  EXPECT_NE((*on_start_host)["geo"], "no-api");
  EXPECT_EQ((*on_start_host)["notify"], "denied");

  auto elsewhere = StandIn::wait_report(there, "permissions", 60s);
  ASSERT_TRUE(elsewhere) << StandIn::reports(there).dump();
  EXPECT_EQ((*elsewhere)["host"], std::string(build::kOtherHost));
  EXPECT_EQ((*elsewhere)["geo"], "error:1");
  EXPECT_EQ((*elsewhere)["notify"], "denied");

  auto window = find_window(program.pid(), 10s);
  ASSERT_TRUE(window);
  EXPECT_EQ(close_and_wait(program, *window), 0);
}

// Requests that are not top-level loads report no TLS error to the view: the test build
// trusts the test authority's host certificate for the known hosts from the start.
TEST(MainWindow, TestBuildReachesTheOtherKnownHostFromThePage) {
  Sandbox sandbox;
  std::string id = unique_id("subresource");
  // With no-cors, fetch resolves to an opaque answer even without CORS headers and whatever the
  // HTTP status, so a rejection points to the connection or its TLS check. The catch reports the
  // error text, which the final comparison then shows.
  StandIn::set_plan(id, "try { await fetch('https://" + std::string(build::kOtherHost) +
                            "/favicon.ico', {mode: 'no-cors'}); await t.report('fetch', 'ok'); }"
                            " catch (e) { await t.report('fetch', String(e)); }");
  Program program(sandbox, with_locale({StandIn::panel_address(id)}));
  auto fetched = StandIn::wait_report(id, "fetch", 60s);
  ASSERT_TRUE(fetched) << program.stderr_text();
  EXPECT_EQ(*fetched, "ok");
  auto window = find_window(program.pid(), 10s);
  ASSERT_TRUE(window);
  EXPECT_EQ(close_and_wait(program, *window), 0);
}

TEST(MainWindow, WithoutADisplayStartUpFailsWithStatus101) {
  Sandbox sandbox;
  auto options = with_locale({});
  // Both variables are removed because GTK can open its display through either X11 or Wayland.
  options.env["DISPLAY"] = std::nullopt;
  options.env["WAYLAND_DISPLAY"] = std::nullopt;
  Program program(sandbox, options);
  // The exit is awaited before stderr is read, so the message has been written by then.
  EXPECT_EQ(program.wait_exit(60s), 101);
  EXPECT_NE(program.stderr_text().find("error while running tamvo desktop shell"),
            std::string::npos)
      << program.stderr_text();
}

}  // namespace
}  // namespace tamvo::test
