// The scope guard of the bridge script in the real main window: which documents go back to
// the start address, how, and when the loop stop holds them.
#include <gtest/gtest.h>

#include <cctype>

#include "bridge/bridge_run.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

std::string upper(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The reports of `id` whose name starts with `prefix`, as name → value, in order.
std::vector<std::pair<std::string, Json>> reports_with(const std::string& id,
                                                       const std::string& prefix) {
  std::vector<std::pair<std::string, Json>> out;
  for (const auto& r : StandIn::reports(id)) {
    std::string name = r.value("name", "");
    if (name.rfind(prefix, 0) == 0) out.emplace_back(name, r["value"]);
  }
  return out;
}

TEST(BridgeScopeGuard, DecisionFunctionTable) {
  const std::string host(build::kWebHost);
  const std::string other = "https://" + std::string(build::kOtherHost);
  const std::string start = web_address("/app/folari?standalone=1&sv=1.0.0.16");
  struct Case {
    std::string start, current, referrer, target;
  };
  const std::vector<Case> cases = {
      // Launcher entry paths of the start address's origin go back.
      {start, web_address("/"), "", start},
      {start, "https://" + host, "", start},
      {start, web_address("/index.html"), "", start},
      {start, web_address("/index.htm"), "", start},
      {start, web_address("/home"), "", start},
      {start, web_address("/home/"), "", ""},
      {start, web_address("/index.php"), "", ""},
      // Stopping keys, by exact name, whatever their value.
      {start, web_address("/?next=%2Fapp"), "", ""},
      {start, web_address("/?a=1&ticket"), "", ""},
      {start, web_address("/home?tamvo_sso=1"), "", ""},
      {start, web_address("/?login="), "", ""},
      {start, web_address("/?Next=1"), "", start},
      {start, web_address("/?x=next"), "", start},
      // The own panel path stays; a longer name is another panel.
      {start, web_address("/app/folari"), web_address("/"), ""},
      {start, web_address("/app/folari/deep/x"), web_address("/"), ""},
      {start, web_address("/app/folarix"), "", ""},
      // Another panel reached from a launcher entry goes back, reached otherwise it stays.
      {start, web_address("/app/folarix"), web_address("/"), start},
      {start, web_address("/app/other?q=1"), web_address("/index.html?x=1"), start},
      {start, web_address("/app/other"), web_address("/?next=1"), start},
      {start, web_address("/app/other"), web_address("/app/folari"), ""},
      {start, web_address("/app/other"), other + "/", ""},
      {start, web_address("/app/other"), "not an address", ""},
      // Another origin: host, scheme or port.
      {start, other + "/", "", ""},
      {start, "http://" + host + "/", "", ""},
      {start, "https://" + host + ":8443/", "", ""},
      // Start addresses that guard nothing.
      {web_address("/app/browser?x=1"), web_address("/"), "", ""},
      {web_address("/app/browser/tab"), web_address("/"), "", ""},
      {web_address("/app/"), web_address("/"), "", ""},
      {web_address("/other"), web_address("/"), "", ""},
      {"not an address", web_address("/"), "", ""},
      {start, "/", "", ""},
      // The own panel is the first segment; the answer is the start address as parsed.
      {web_address("/app/folari/sub?x"), web_address("/app/folari/other"), "", ""},
      {web_address("/app/folari/sub?x"), web_address("/"), "", web_address("/app/folari/sub?x")},
      {"HTTPS://" + upper(host) + "/app/folari?standalone=1", web_address("/home"), "",
       web_address("/app/folari?standalone=1")},
      {"https://" + host + ":8443/app/folari", "https://" + host + ":8443/", "",
       "https://" + host + ":8443/app/folari"},
  };
  Json args = Json::array();
  for (const auto& c : cases) args.push_back({c.start, c.current, c.referrer});

  BridgeRun run;
  std::string id = unique_id("scope-table");
  StandIn::set_plan(id, "const cases = " + args.dump() + R"(;
await t.report('targets', {
  type: typeof window.__tvScopeTarget,
  guard: window.__TV_SCOPE_GUARD__ === true,
  answers: cases.map((c) => window.__tvScopeTarget(c[0], c[1], c[2])),
});)");
  run.start(web_address("/bridge/page?plan=" + id));
  auto targets = StandIn::wait_report(id, "targets", 60s);
  ASSERT_TRUE(targets) << run.stderr_text();
  EXPECT_EQ((*targets)["type"], "function");
  EXPECT_EQ((*targets)["guard"], true);
  ASSERT_EQ((*targets)["answers"].size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ((*targets)["answers"][i], cases[i].target)
        << "start " << cases[i].start << ", current " << cases[i].current << ", referrer "
        << cases[i].referrer;
  }
}

// Every step starts on the start address with the bounce record cleared and goes to `go`.
// A document that goes back arrives on the start address again ("back-<i>", with how many
// history entries the trip added); one that stays says so after a second ("stayed-<i>") and
// goes on to `then`, or back to the start address.
constexpr const char* kStepsPlan = R"(
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const start = window.__TV_PANEL_URL;
const i = Number(sessionStorage.getItem('step') || '0');
if (location.href === start) {
  if (i > 0) {
    const before = Number(sessionStorage.getItem('history'));
    await t.report('back-' + (i - 1), { added: history.length - before });
  }
  if (i >= steps.length) {
    await t.report('done', true);
    return;
  }
  sessionStorage.removeItem('tamvo.scope.bounce');
  sessionStorage.setItem('step', String(i + 1));
  sessionStorage.setItem('history', String(history.length));
  location.href = steps[i].go;
  return;
}
// A document on its way back runs its scripts too until it is replaced: it leaves the rest
// to the start address.
if (window.__tvScopeTarget(start, location.href, document.referrer)) return;
await sleep(1000);
const step = Number(new URL(location.href).searchParams.get('step'));
await t.report('stayed-' + step, location.href);
location.href = steps[step].then || start;
)";

TEST(BridgeScopeGuard, LauncherEntriesGoBackAsAReplacementAndOtherPagesStay) {
  BridgeRun run;
  std::string id = unique_id("scope-steps");
  std::string plan = "plan=" + id;
  std::string other = "https://" + std::string(build::kOtherHost);
  struct Step {
    std::string go, then;
    bool back;
    int added;  // history entries the trip adds when it goes back
  };
  std::vector<Step> steps = {
      {web_address("/?" + plan), "", true, 1},
      {web_address("/index.html?" + plan), "", true, 1},
      {web_address("/index.htm?" + plan), "", true, 1},
      {web_address("/home?" + plan), "", true, 1},
      {web_address("/?next=%2Fapp&" + plan), "", false, 0},
      {web_address("/?ticket=abc&" + plan), "", false, 0},
      {web_address("/app/folari/deep?" + plan), "", false, 0},
      {other + "/?" + plan, "", false, 0},
      // Another panel reached from the own panel stays ...
      {web_address("/app/other?" + plan), "", false, 0},
      // ... and reached from a launcher entry page goes back.
      {web_address("/?share=1&" + plan), web_address("/app/other?" + plan), false, 0},
  };
  Json list = Json::array();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::string go = steps[i].go + "&step=" + std::to_string(i);
    list.push_back({{"go", go}, {"then", steps[i].then}});
  }
  StandIn::set_plan(id, "const steps = " + list.dump() + ";\n" + kStepsPlan);
  run.start(StandIn::panel_address(id));
  ASSERT_TRUE(StandIn::wait_report(id, "done", 80s))
      << run.stderr_text() << StandIn::reports(id).dump(1);

  std::map<std::string, Json> seen;
  for (auto& [name, value] : reports_with(id, "back-")) seen[name] = value;
  for (auto& [name, value] : reports_with(id, "stayed-")) seen[name] = value;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::string n = std::to_string(i);
    SCOPED_TRACE(steps[i].go);
    if (steps[i].back) {
      ASSERT_TRUE(seen.count("back-" + n));
      EXPECT_FALSE(seen.count("stayed-" + n));
      EXPECT_EQ(seen["back-" + n]["added"], steps[i].added);
    } else {
      ASSERT_TRUE(seen.count("stayed-" + n));
      EXPECT_EQ(seen["stayed-" + n], steps[i].go + "&step=" + n);
    }
  }
  // The last step's launcher page stayed, and the panel it opened then went back: two entries.
  auto last = std::to_string(steps.size() - 1);
  ASSERT_TRUE(seen.count("back-" + last));
  EXPECT_EQ(seen["back-" + last]["added"], 2);
}

TEST(BridgeScopeGuard, AFourthBounceWithin15SecondsStaysAndBouncingWorksAgainAfter15QuietSeconds) {
  BridgeRun run;
  std::string id = unique_id("scope-loop");
  StandIn::set_plan(id, "const launcher = " + js(web_address("/?plan=" + id)) + R"(;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const record = () => JSON.parse(sessionStorage.getItem('tamvo.scope.bounce') || 'null');
if (location.href === window.__TV_PANEL_URL) {
  const n = Number(sessionStorage.getItem('arrivals') || '0') + 1;
  sessionStorage.setItem('arrivals', String(n));
  await t.report('arrival-' + n, record());
  if (n <= 4) location.href = launcher;
  return;
}
// Still here after a second: the guard let this document be.
await sleep(1000);
const held = record();
await t.report('stayed', held);
await sleep(Math.max(0, held.t + 15000 + 300 - Date.now()));
location.reload();
)");
  run.start(StandIn::panel_address(id));
  ASSERT_TRUE(StandIn::wait_report(id, "arrival-5", 60s))
      << run.stderr_text() << StandIn::reports(id).dump(1);
  auto arrivals = reports_with(id, "arrival-");
  ASSERT_EQ(arrivals.size(), 5u) << StandIn::reports(id).dump(1);
  EXPECT_TRUE(arrivals[0].second.is_null());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(arrivals[i].second["n"], i);
  auto stayed = reports_with(id, "stayed");
  ASSERT_EQ(stayed.size(), 1u);
  EXPECT_EQ(stayed[0].second["n"], 3);
  // After the quiet time the count starts over.
  EXPECT_EQ(arrivals[4].second["n"], 1);
  EXPECT_GE(arrivals[4].second["t"].get<double>() - stayed[0].second["t"].get<double>(), 15000);
}

TEST(BridgeScopeGuard, WithoutUsableSessionStorageTheAddressCountsTwoBounces) {
  BridgeRun run;
  std::string id = unique_id("scope-tvb");
  // A bounce record that does not parse makes the guard count in the address instead.
  StandIn::set_plan(id, R"(
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const here = new URL(location.href);
const tvb = here.searchParams.get('tvb');
if (here.pathname === '/app/folari') {
  await t.report('arrival-' + (tvb || '0'), location.href);
  sessionStorage.setItem('tamvo.scope.bounce', '{not json');
  location.href = '/?plan=' + t.plan + (tvb ? '&tvb=' + tvb : '');
  return;
}
await sleep(1000);
await t.report('stayed', location.href);
)");
  std::string start = StandIn::panel_address(id);
  run.start(start);
  auto stayed = StandIn::wait_report(id, "stayed", 60s);
  ASSERT_TRUE(stayed) << run.stderr_text() << StandIn::reports(id).dump(1);
  EXPECT_EQ(*stayed, web_address("/?plan=" + id + "&tvb=2"));
  auto arrivals = reports_with(id, "arrival-");
  ASSERT_EQ(arrivals.size(), 3u) << StandIn::reports(id).dump(1);
  EXPECT_EQ(arrivals[0].second, start);
  EXPECT_EQ(arrivals[1].second, start + "&tvb=1");
  EXPECT_EQ(arrivals[2].second, start + "&tvb=2");
}

}  // namespace
}  // namespace tamvo::test
