// The window commands from real pages, observed through the X window manager.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/support/display.hpp"
#include "e2e/support/panel.hpp"
#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"
#include "tamvo/build_settings.hpp"

using namespace tamvo::test;

namespace {

// The reply of a call that succeeds and has nothing to return. Comparing a whole report with it
// checks the ok flag and the null value at once.
const Json kNull = Json{{"ok", true}, {"value", nullptr}};
// Builds the reply of a refused call. The text is compared in full, so a changed wording fails the
// tests as much as a wrong outcome.
Json refused(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

// A window's inner size in pixels. It stays 0 x 0 when nothing could be read, which no test
// expects.
struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// gtest finds this through the argument's namespace and prints a failed comparison as, say, "320 x
// 240" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << " x " << s.height;
}

// Each test writes its page scripts with StandIn::set_plan, calls start(), then follows the pages
// through their reports and the windows through X tools. Page reports and X state are separate
// sources: a reply says the command was answered, the X tools say what the window manager made of
// it.
class WindowCommands : public ::testing::Test {
 protected:
  // Called after the plans are set, so that a page finds its script as soon as it loads. The other
  // helpers read program_, so nothing may look for windows before this has run.
  void start(const std::string& plan_id) {
    program_ = std::make_unique<Program>(sandbox_, panel_program(plan_id));
  }

  // The X windows of the program whose title is exactly `title`.
  std::vector<std::string> windows(const std::string& title) const {
    // xdotool gives up with BadWindow, printing nothing, when any window of the display
    // vanishes during its search (other tests share the display); an empty answer is
    // therefore asked again before it counts.
    std::string text;
    // Four tries with 50 ms between them: a title that really has no window costs about 150 ms
    // plus the searches before the empty list is returned. The first non-empty answer ends the
    // loop.
    for (int attempt = 0; attempt < 4 && text.empty(); ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(50ms);
      // --all requires the process id and the name to match together, so windows of other
      // processes never count, whatever their title. The title goes into a regular expression, so
      // titles used here should be free of pattern characters.
      text = run_capture({"xdotool", "search", "--all", "--pid", std::to_string(program_->pid()),
                          "--name", "^" + title + "$"});
    }
    std::istringstream out(text);
    std::vector<std::string> ids;
    for (std::string line; std::getline(out, line);) {
      if (!line.empty()) ids.push_back(line);
    }
    return ids;
  }

  // Returns the first matching id, or an empty string after 30 seconds; callers check for that
  // before they use the id. The long limit leaves room for the program to start and the page to
  // run its script.
  std::string wait_window(const std::string& title) const {
    std::vector<std::string> ids;
    wait_until([&] { return !(ids = windows(title)).empty(); }, 30s);
    return ids.empty() ? std::string() : ids.front();
  }

  // Reads the size from xwininfo's text. A window that has vanished yields no match and so 0 x 0,
  // which lets polling callers go on instead of failing inside the helper.
  static Size size_of(const std::string& id) {
    const std::string info = run_capture({"xwininfo", "-id", id});
    std::smatch w, h;
    Size size;
    // The capital W matters: xwininfo also prints a "Border width" line, which this pattern passes
    // over.
    if (std::regex_search(info, w, std::regex(R"(Width: (\d+))"))) size.width = std::stoi(w[1]);
    if (std::regex_search(info, h, std::regex(R"(Height: (\d+))"))) size.height = std::stoi(h[1]);
    return size;
  }

  static std::string wm_state(const std::string& id) {
    return run_capture({"xprop", "-id", id, "_NET_WM_STATE"});
  }

  // The frame's top edge: the title bar when the window is framed.
  static int frame_top(const std::string& id) {
    // The property lists left, right, top and bottom, so the third number is the title bar's side:
    // "= 1, 1, 20, 5" gives 20.
    const std::string extents = run_capture({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
    std::smatch m;
    // Without four numbers the answer is -1, which is lower than any real extent and so distinct
    // from a frame of height 0.
    if (!std::regex_search(extents, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) return -1;
    return std::stoi(m[3]);
  }

  // The trailing newline is cut so that the id compares equal to those from windows(), which
  // std::getline has already split from theirs.
  static std::string active_window() {
    std::string id = run_capture({"xdotool", "getactivewindow"});
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
  }

  // Focus, stacking and the pointer are checked here: a display of this test's own.
  PrivateDisplay display_;
  Sandbox sandbox_;
  // Declared last and therefore destroyed first: the program ends while its sandbox and display
  // still exist.
  std::unique_ptr<Program> program_;
};

// Runs the operations in lockstep: the page waits for go(n) before each call, and the test looks
// at the window before it releases the next one. Without that gate a later operation could undo a
// state before it was observed.
TEST_F(WindowCommands, CtlOperationsReachTheWindowManager) {
  const std::string main_plan = unique_id("wctl-main");
  const std::string a_plan = unique_id("wctl-a");
  const std::string a_title = "ctl-" + a_plan;
  const std::string b_title = "ctl-b-" + a_plan;
  // The main page opens the window under test, then waits for its own go(1), which comes only at
  // the end, to close itself. The dumped JSON is also a valid JavaScript literal, so it can be
  // pasted into the script as the argument object.
  StandIn::set_plan(main_plan, "await t.report('open', await t.call('tamvo_open_window', " +
                                   Json{{"url", StandIn::panel_address(a_plan)},
                                        {"label", "tamvo-vandor-ctl"},
                                        {"title", a_title}}
                                       .dump() +
                                   "));" + kGoScript +
                                   "await go(1); await t.call('tamvo_window_ctl', {op: 'close'});");
  // The ctl helper waits for its number, makes the call and reports the answer as "step" plus that
  // number, matching the names that step() waits for below. Step 10 is written out because it
  // calls another command.
  StandIn::set_plan(a_plan, std::string(kGoScript) + R"(
const ctl = async (n, args) => { await go(n); await t.report('step' + n, await t.call('tamvo_window_ctl', args)); };
await ctl(1, {op: 'size', width: 100, height: 100});
await ctl(2, {op: 'size', width: 10000, height: 10000});
await ctl(3, {op: 'size'});
await ctl(4, {op: 'frameless'});
await ctl(5, {op: 'framed'});
await ctl(6, {op: 'maximize'});
await ctl(7, {op: 'size', width: 1000.4, height: 700});
await ctl(8, {op: 'fullscreen'});
await ctl(9, {op: 'size', width: null, height: null});
await go(10);
await t.report('step10', await t.call('tamvo_open_window', )" +
                                Json{{"url", StandIn::panel_address(a_plan + "-b")},
                                     {"label", "tamvo-vandor-ctl-b"},
                                     {"title", b_title}}
                                    .dump() +
                                R"());
await ctl(11, {op: 'front'});
await ctl(12, {op: 'front'});
await ctl(13, {op: 'close'});
)");
  start(main_plan);
  ASSERT_EQ(StandIn::wait_report(main_plan, "open"), kNull);
  const std::string a = wait_window(a_title);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(size_of(a), (Size{1280, 800}));  // a new window's default size

  // Releases one step and waits for its reply. The reply alone does not prove that the window has
  // changed, so the checks after it look at X as well.
  auto step = [&](int n) {
    StandIn::go(a_plan, n);
    EXPECT_EQ(StandIn::wait_report(a_plan, "step" + std::to_string(n)), kNull) << "step " << n;
  };
  // Polls because the window manager applies a new size in its own time. The last reading stays in
  // got, so a failure shows the size at which the window stopped.
  auto expect_size = [&](Size expected) {
    Size got;
    EXPECT_TRUE(wait_until([&] { return (got = size_of(a)) == expected; }, 10s))
        << "window is " << got << ", expected " << expected;
  };
  auto has_state = [&](const char* state) { return wm_state(a).find(state) != std::string::npos; };

  // Sizes are held within limits rather than refused: 100 x 100 becomes 320 x 240 here, and 10000
  // x 10000 becomes 7680 x 4320 in the next step. Both calls still answer with success.
  step(1);
  expect_size({320, 240});
  step(2);
  expect_size({7680, 4320});
  // With neither width nor height given, the size goes back to the default of a new window.
  step(3);
  expect_size({1280, 800});

  // Taken before the frame is removed: step 4 must bring the top edge below this value and step 5
  // must restore exactly it.
  const int framed_top = frame_top(a);
  step(4);
  EXPECT_TRUE(wait_until([&] { return frame_top(a) < framed_top; }, 10s))
      << "frame top stays " << frame_top(a);
  step(5);
  EXPECT_TRUE(wait_until([&] { return frame_top(a) == framed_top; }, 10s));

  step(6);
  EXPECT_TRUE(wait_until([&] { return has_state("_NET_WM_STATE_MAXIMIZED_HORZ"); }, 10s));
  step(7);  // leaves maximized on its own, then resizes
  expect_size({1000, 700});
  // The name without its ending matches both the HORZ and the VERT state, so neither may remain.
  // The awaited size above comes first, so this reads the state after the resize.
  EXPECT_FALSE(has_state("_NET_WM_STATE_MAXIMIZED"));

  step(8);
  EXPECT_TRUE(wait_until([&] { return has_state("_NET_WM_STATE_FULLSCREEN"); }, 10s));
  // Explicit nulls count like missing members and give 1280 x 800 again. The operation also has to
  // end full screen, as it ended maximized in step 7.
  step(9);
  expect_size({1280, 800});
  EXPECT_FALSE(has_state("_NET_WM_STATE_FULLSCREEN"));

  step(10);
  const std::string b = wait_window(b_title);
  ASSERT_FALSE(b.empty());
  // The new window must hold the focus first; otherwise step 11 could pass without the front
  // operation having moved anything.
  EXPECT_TRUE(wait_until([&] { return active_window() == b; }, 10s));
  step(11);
  EXPECT_TRUE(wait_until([&] { return active_window() == a; }, 10s)) << active_window();

  // A hidden window is shown again and takes the focus.
  auto map_state = [&] { return run_capture({"xwininfo", "-id", a}); };
  // Hidden from outside through X, so the page and its script keep running and can still make the
  // call of step 12.
  run_capture({"xdotool", "windowunmap", a});
  // The hiding has to be seen before step 12 is released, or the IsViewable check could match the
  // state from before it.
  ASSERT_TRUE(wait_until([&] { return map_state().find("IsUnMapped") != std::string::npos; }, 10s));
  step(12);
  EXPECT_TRUE(wait_until([&] { return map_state().find("IsViewable") != std::string::npos; }, 10s));
  EXPECT_TRUE(wait_until([&] { return active_window() == a; }, 10s)) << active_window();

  // The closed page cannot report its answer; the window's end is what shows.
  StandIn::go(a_plan, 13);
  // Here the goal is an empty list, so each poll goes through all the retries of windows() before
  // it counts as gone.
  EXPECT_TRUE(wait_until([&] { return windows(a_title).empty(); }, 10s));
  EXPECT_TRUE(program_->running());
  EXPECT_EQ(windows(b_title).size(), 1u);

  // Closing the main window while another is open leaves the process running.
  ASSERT_EQ(windows("Folari").size(), 1u);
  // Releases the go(1) that the main page has been waiting at since it opened the other window.
  StandIn::go(main_plan, 1);
  EXPECT_TRUE(wait_until([&] { return windows("Folari").empty(); }, 10s));
  EXPECT_TRUE(program_->running());
  EXPECT_EQ(windows(b_title).size(), 1u);
}

// Makes all the calls from one page and collects the replies in call order, so a single comparison
// covers the refusals and their exact texts.
TEST_F(WindowCommands, UnknownOpsAndForeignAddressesAreRefused) {
  const std::string plan = unique_id("wrefuse");
  const std::string host(tamvo::build::kWebHost);
  // Operation names must match exactly: another case, a space at either end or an empty name is
  // unknown. The addresses show that the right host is not enough, since plain http is refused
  // too, and that a subdomain counts as foreign.
  StandIn::set_plan(plan, R"(
const results = [];
for (const op of ['Size', 'size ', ' front', 'FULLSCREEN', 'minimize', ''])
  results.push(await t.call('tamvo_window_ctl', {op, width: 100, height: 100}));
for (const url of )" +
                              Json::array({"http://" + host + "/x",
                                           "https://" + std::string(tamvo::build::kOtherHost) + "/",
                                           "https://sub." + host + "/", "https://evil.localhost/",
                                           "not an address"})
                                  .dump() +
                              R"()
  results.push(await t.call('tamvo_open_window', {url, title: 'refused'}));
for (const url of ['https://evil.localhost/', 'http://)" +
                              host + R"(/', 'nope'])
  results.push(await t.call('tamvo_open_app_window', {url}));
await t.report('results', results);
)");
  start(plan);
  const auto results = StandIn::wait_report(plan, "results");
  ASSERT_TRUE(results);
  // In the order of the three loops: six operations, five addresses for tamvo_open_window, three
  // for tamvo_open_app_window. The last three texts carry no command name.
  const Json expected = Json::array({
      refused("tamvo_window_ctl: unknown op"),
      refused("tamvo_window_ctl: unknown op"),
      refused("tamvo_window_ctl: unknown op"),
      refused("tamvo_window_ctl: unknown op"),
      refused("tamvo_window_ctl: unknown op"),
      refused("tamvo_window_ctl: unknown op"),
      refused("tamvo_open_window: foreign host refused"),
      refused("tamvo_open_window: foreign host refused"),
      refused("tamvo_open_window: foreign host refused"),
      refused("tamvo_open_window: foreign host refused"),
      refused("tamvo_open_window: bad address"),
      refused("foreign host refused"),
      refused("foreign host refused"),
      refused("bad address"),
  });
  EXPECT_EQ(*results, expected);
  // Every tamvo_open_window call above used this one title, so one search shows that none of them
  // opened a window before being refused.
  EXPECT_TRUE(windows("refused").empty());
}

// Opens five windows in a row under different labels. The probe call in their pages then shows
// which label grants access to commands, and the window titles show which calls really created a
// window.
TEST_F(WindowCommands, LabelsDecideWhatOpensAndWhatItsPagesMayCall) {
  const std::string plan = unique_id("wlabel");
  const std::string game = plan + "-game", vandor = plan + "-vandor", again = plan + "-again";
  const std::string untitled = plan + "-untitled";
  const std::string probe = "await t.report('probe', await t.call('tts_available', {}));";
  StandIn::set_plan(game, probe);
  StandIn::set_plan(vandor, probe);
  StandIn::set_plan(again, probe);
  // Produces one script line that opens a window and reports the reply under the given name.
  // Joined lines await each other, so the windows are requested strictly in the order written.
  auto open = [](const std::string& report, Json args) {
    return "await t.report('" + report + "', await t.call('tamvo_open_window', " + args.dump() +
           "));\n";
  };
  StandIn::set_plan(plan, open("main", {{"url", StandIn::panel_address(plan + "-x")},
                                        {"label", "main"},
                                        {"title", "lbl-main-" + plan}}) +
                              open("game", {{"url", StandIn::panel_address(game)},
                                            {"label", "!!! ***"},
                                            {"title", "lbl-game-" + plan}}) +
                              open("vandor", {{"url", StandIn::panel_address(vandor)},
                                              {"label", "tamvo-vandor-ab c!"},
                                              {"title", "lbl-vandor-" + plan},
                                              {"width", 100},
                                              {"height", 100}}) +
                              open("again", {{"url", StandIn::panel_address(again)},
                                             {"label", "tamvo-vandor-abc"},
                                             {"title", "lbl-again-" + plan},
                                             {"width", 2000}}) +
                              open("untitled", {{"url", StandIn::panel_address(untitled)},
                                                {"label", "private-u"}}));
  start(plan);

  // All five calls answer with success, including the two that create no window; only the searches
  // at the end tell these cases apart.
  for (const char* report : {"main", "game", "vandor", "again", "untitled"}) {
    EXPECT_EQ(StandIn::wait_report(plan, report), kNull) << report;
  }
  // Nothing of the label is left: the default label, which the capability tables do not know.
  EXPECT_FALSE(wait_window("lbl-game-" + plan).empty());
  EXPECT_EQ(StandIn::wait_report(game, "probe"),
            refused("Command tts_available not allowed by ACL"));
  // Filtered to tamvo-vandor-abc: its pages may call, and the same label opens nothing new.
  const std::string v = wait_window("lbl-vandor-" + plan);
  ASSERT_FALSE(v.empty());
  // The requested 100 x 100 is raised to 480 x 360 on opening, a larger minimum than the 320 x 240
  // that the size operation allows.
  EXPECT_EQ(size_of(v), (Size{480, 360}));
  const auto vandor_probe = StandIn::wait_report(vandor, "probe");
  ASSERT_TRUE(vandor_probe);
  EXPECT_EQ((*vandor_probe)["ok"], true);
  // Read again after the replies for all five calls: the later request with width 2000 under the
  // same filtered label must not have resized this window.
  EXPECT_EQ(size_of(v), (Size{480, 360}));
  // A further window gets only the panel address, not the main window's boot language.
  const auto globals = StandIn::wait_report(vandor, "globals");
  ASSERT_TRUE(globals);
  // panel_url is the program's start address and not this page's own, which href shows; the two
  // differ here.
  EXPECT_EQ((*globals)["panel_url"], StandIn::start_address());
  EXPECT_EQ((*globals)["boot_lang"], nullptr);
  EXPECT_EQ((*globals)["href"], StandIn::panel_address(vandor));
  // Without a title: the maker's name.
  EXPECT_TRUE(StandIn::wait_report(untitled, "globals"));
  EXPECT_FALSE(wait_window("تاموو").empty());
  // The windows open in the plan's order, so these two would show by now: label "main" only
  // brings the main window forward, and the vandor label, filtered, opens nothing new.
  EXPECT_TRUE(windows("lbl-main-" + plan).empty());
  EXPECT_TRUE(windows("lbl-again-" + plan).empty());
}

// The second instance is a separate process, which windows() would not find by process id, so the
// test follows it only through the reports of its page.
TEST_F(WindowCommands, OpenAppWindowStartsASecondInstance) {
  const std::string plan = unique_id("wapp");
  const std::string second = plan + "-second";
  std::string address = StandIn::panel_address(second);
  std::string shouting = address;
  // The host in capitals: the new instance receives the normalised form.
  const std::string host(tamvo::build::kWebHost);
  std::string upper = host;
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only the host is changed; scheme and path keep their case, so the normalised result must equal
  // address again. The replacement relies on the host occurring in the address.
  shouting.replace(shouting.find(host), host.size(), upper);
  StandIn::set_plan(plan, "await t.report('app', await t.call('tamvo_open_app_window', " +
                              Json{{"url", shouting}}.dump() + "));");
  StandIn::set_plan(second, "await t.report('pid-probe', await t.call('tts_available', {}));");
  start(plan);
  EXPECT_EQ(StandIn::wait_report(plan, "app"), kNull);
  const auto globals = StandIn::wait_report(second, "globals");
  ASSERT_TRUE(globals);
  EXPECT_EQ((*globals)["href"], address);
  EXPECT_EQ((*globals)["panel_url"], address);       // its start address is the one passed
  EXPECT_TRUE((*globals)["boot_lang"].is_string());  // a main window of its own
  // The call has to succeed from the new instance's page too, so that instance grants its main
  // window access to commands.
  const auto probe = StandIn::wait_report(second, "pid-probe");
  ASSERT_TRUE(probe);
  EXPECT_EQ((*probe)["ok"], true);
}

}  // namespace
