// The shell's core commands from the panel page in the real program's main window, checked
// against what the X server and its window manager show.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/support/display.hpp"
#include "e2e/support/panel.hpp"
#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"

namespace tamvo::test {
namespace {

// The plan's helpers: go(n) from the support, polling and calling.
const std::string kGo = std::string(kGoScript) + R"(
const until = async (check) => {
  for (let i = 0; i < 400; i++) {
    if (await check()) return true;
    await new Promise((done) => setTimeout(done, 25));
  }
  return false;
};
const c = (name, args) => t.call(name, args || {});
const v = async (name, args) => (await c(name, args)).value;
)";

// These two build the complete reply of a call as the page sees it. Comparing whole objects also
// catches a reply that carries a further key or has the wrong ok flag.
Json ok(const Json& value) { return Json{{"ok", true}, {"value", value}}; }
Json refused(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

// Holds the area inside the window manager's frame, in coordinates of the whole screen; the
// frame's own sizes come from frame_extents.
struct XWindow {
  int x = 0, y = 0, width = 0, height = 0;
};

// Reads the fields out of the text that xwininfo prints. The match is case-sensitive, so "Width"
// does not pick up the line "Border width".
XWindow x_geometry(const std::string& id) {
  const std::string info = run_capture({"xwininfo", "-id", id});
  auto field = [&](const char* name) {
    std::smatch m;
    std::regex pattern(std::string(name) + R"(:\s+(-?\d+))");
    // A field that is not found gives -1, which the callers can tell from a real size; negative
    // positions are matched as well, since a window may start left of or above the screen.
    return std::regex_search(info, m, pattern) ? std::stoi(m[1]) : -1;
  };
  return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
          field("Height")};
}

// left, right, top, bottom
std::vector<int> frame_extents(const std::string& id) {
  const std::string text = run_capture({"xprop", "-id", id, "_NET_FRAME_EXTENTS"});
  std::smatch m;
  // An empty result means that the window has no such property, for example because no window
  // manager has framed it. Callers must check for four entries before they index the result.
  if (!std::regex_search(text, m, std::regex(R"(= (\d+), (\d+), (\d+), (\d+))"))) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

bool x_maximized(const std::string& id) {
  // Only the horizontal state is looked for, so a window maximized in height alone counts as not
  // maximized.
  return run_capture({"xprop", "-id", id, "_NET_WM_STATE"}).find("_NET_WM_STATE_MAXIMIZED_HORZ") !=
         std::string::npos;
}

// A 2 × 2 PNG of four distinct pixels, as the page would fetch it.
std::vector<std::uint8_t> png_bytes(const std::vector<std::uint8_t>& rgba) {
  // The pixbuf takes a pointer to non-const data and does not copy it. This copy is declared
  // before the pixbuf, so it outlives it.
  std::vector<std::uint8_t> pixels = rgba;
  // The input must hold 16 bytes: two rows of 8 bytes, each with two pixels of four channels at 8
  // bits.
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                         2, 2, 8, nullptr, nullptr);
  g_autofree gchar* buffer = nullptr;
  gsize size = 0;
  g_autoptr(GError) error = nullptr;
  // The nullptr after the error ends the variable list of encoder options, of which there are none
  // here.
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr))
      << (error ? error->message : "");
  // The bytes are copied into the vector before g_autofree releases the buffer. If saving failed,
  // the buffer is null and the size 0, so the result is empty.
  return std::vector<std::uint8_t>(buffer, buffer + size);
}

// Each test sets its plans first and then calls start(), because the page runs its plan as soon as
// it is loaded. The other helpers read program_, which is null until start() has run.
class CoreCommands : public ::testing::Test {
 protected:
  void start(const std::string& plan) {
    ProgramOptions options = panel_program(plan);
    // Without these variables the XDG defaults below the home directory apply. The path test
    // relies on that when it expects appData under .local/share of the sandbox's home.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
      options.env[name] = std::nullopt;
    program_ = std::make_unique<Program>(sandbox_, std::move(options));
  }

  // The title goes into a regular expression anchored at both ends, so a longer title does not
  // match. Characters with a meaning in such expressions would be read as a pattern, so pass plain
  // titles.
  std::vector<std::string> windows(const std::string& title) const {
    std::istringstream out(
        run_capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program_->pid()),
                     "--name", "^" + title + "$"}));
    std::vector<std::string> ids;
    for (std::string line; std::getline(out, line);)
      if (!line.empty()) ids.push_back(line);
    return ids;
  }

  // The program's shown window of that title. Looked up again where it is used: GTK may
  // replace the X window behind a toplevel while the test runs.
  std::string wait_window(const std::string& title) const {
    std::string found;
    wait_until(
        [&] {
          for (const std::string& id : windows(title)) {
            // IsViewable means that the window and all its ancestors are mapped; a window that has
            // merely been created does not qualify.
            if (run_capture({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos) {
              found = id;
              return true;
            }
          }
          return false;
        },
        30s);
    return found;
  }

  // A missing report is recorded as a failure along with the plan's other reports and the
  // program's error output, which tell how far the page got. ASSERT_TRUE cannot be used here,
  // since it needs a function that returns void; a null value is returned instead.
  Json report(const std::string& plan, const std::string& name) {
    auto value = StandIn::wait_report(plan, name, 60s);
    EXPECT_TRUE(value) << name << "\n"
                       << StandIn::reports(plan).dump() << "\n"
                       << program_->stderr_text();
    return value ? *value : Json();
  }

  // Focus, stacking and the pointer are checked here: a display of this test's own.
  PrivateDisplay display_;
  Sandbox sandbox_;
  // Members are destroyed in reverse order, so the program ends before its sandbox and its display
  // go away. Keep it declared last.
  std::unique_ptr<Program> program_;
};

// The page stops at go(n) until the test releases that step. The numbers are only names: this plan
// waits for 1, 3, 4 and 2 in that order, and the test must release them in the same order or both
// sides wait for each other.
TEST_F(CoreCommands, WindowAppAndPathQueriesAnswerWhatTheDesktopShows) {
  const std::string plan = unique_id("core-queries");
  StandIn::set_plan(plan, kGo + R"(
await go(1);
const r = {};
for (const q of ['title', 'inner_size', 'outer_size', 'inner_position', 'outer_position',
                 'scale_factor', 'theme', 'current_monitor', 'primary_monitor',
                 'available_monitors', 'cursor_position', 'is_maximized', 'is_minimized',
                 'is_fullscreen', 'is_focused', 'is_decorated', 'is_resizable', 'is_maximizable',
                 'is_minimizable', 'is_closable', 'is_visible', 'is_enabled', 'is_always_on_top',
                 'activity_name', 'scene_identifier', 'get_all_windows'])
  r[q] = await c('plugin:window|' + q);
r.point_in = await c('plugin:window|monitor_from_point', {x: 1919, y: 0});
r.point_out = await c('plugin:window|monitor_from_point', {x: 1920, y: 5});
r.point_bad = await c('plugin:window|monitor_from_point', {x: 'left', y: 5});
r.other = await c('plugin:window|title', {label: 'tamvo-vandor-none'});
r.webviews = await c('plugin:webview|get_all_webviews');
r.webview_size = await c('plugin:webview|webview_size');
r.webview_position = await c('plugin:webview|webview_position');
r.app = [];
for (const q of ['name', 'version', 'shell_version', 'identifier', 'package_kind',
                 'supports_multiple_windows'])
  r.app.push(await c('plugin:app|' + q));
r.path = [
  await c('plugin:path|join', {paths: ['/usr', 'lib', '../share', 'x.txt']}),
  await c('plugin:path|normalize', {path: '/a/./b/../../c//d/'}),
  await c('plugin:path|resolve', {paths: ['/srv', 'a', '..', 'b/']}),
  await c('plugin:path|dirname', {path: '/usr/share/x.txt'}),
  await c('plugin:path|basename', {path: '/usr/share/x.txt', ext: '.txt'}),
  await c('plugin:path|extname', {path: 'archive.tar.gz'}),
  await c('plugin:path|is_absolute', {path: 'relative/p'}),
  await c('plugin:path|resolve_directory', {directory: 'home'}),
  await c('plugin:path|resolve_directory', {directory: 'appData', path: 'logs/../cache'}),
  await c('plugin:path|resolve_directory', {directory: 'attic'}),
  await c('plugin:path|join', {paths: '/a'}),
];
r.refused = [];
for (const q of ['plugin:window|set_size', 'plugin:window|close', 'plugin:window|show',
                 'plugin:tray|new', 'plugin:window|no_such_query'])
  r.refused.push(await c(q));
const api = window.__TAMVO__;
r.wrappers = [typeof api.menu.onAction, typeof api.window.toggleMaximize,
              await api.path.join('a', '..', 'b'), await api.path.join({paths: ['/x', 'y']}),
              await api.window.title(), await api.window.title('main'),
              await api.app.identifier()];
await t.report('queries', r);
await go(3);
const page = window.innerHeight;
const calls = [await c('plugin:webview|internal_toggle_devtools'),
               await c('plugin:webview|internal_toggle_devtools', {label: 'nope'})];
await t.report('devtools', {calls, page_shrank: await until(async () => window.innerHeight < page)});
await go(4);
const call = await c('plugin:webview|internal_toggle_devtools');
await t.report('devtools-off', {call, page_restored: await until(async () => window.innerHeight === page)});
await go(2);
const toggled = await c('plugin:window|internal_toggle_maximize');
await until(async () => !(await v('plugin:window|is_maximized')) &&
                        (await v('plugin:window|inner_size')).width < r.inner_size.value.width);
await t.report('toggled', {toggled, maximized: await v('plugin:window|is_maximized'),
                           inner_size: await v('plugin:window|inner_size')});
)");
  start(plan);
  const std::string id = wait_window("Folari");
  ASSERT_FALSE(id.empty()) << program_->stderr_text();
  ASSERT_TRUE(wait_until([&] { return x_maximized(id); }, 20s));
  XWindow x;
  XWindow before;
  // Maximized and settled: the same geometry twice in a row.
  ASSERT_TRUE(wait_until(
      [&] {
        before = x;
        x = x_geometry(id);
        return x.width > 0 && x.width == before.width && x.height == before.height &&
               x.y == before.y;
      },
      10s, 200ms));
  // Focus and the pointer are shared with tests running beside this one: take both last.
  run_capture({"xdotool", "windowactivate", "--sync", id});
  run_capture({"xdotool", "mousemove", "123", "456"});
  // The page takes its readings once, straight after this release, so the geometry, the focus and
  // the pointer must be in place by now.
  StandIn::go(plan, 1);
  const Json r = report(plan, "queries");

  EXPECT_EQ(r["title"], ok("Folari"));
  EXPECT_EQ(r["inner_size"], ok({{"width", x.width}, {"height", x.height}}));
  EXPECT_EQ(r["inner_position"], ok({{"x", x.x}, {"y", x.y}}));
  // The extents belong to the window that is shown at this moment, hence the new lookup instead of
  // the id from the start.
  const auto extents = frame_extents(wait_window("Folari"));
  ASSERT_EQ(extents.size(), 4u);
  // The outer size adds the frame to the inner one. For example, a client area of 1920 by 1060 at
  // (0, 20) with extents 0, 0, 20, 0 gives an outer size of 1920 by 1080 at (0, 0).
  EXPECT_EQ(r["outer_size"], ok({{"width", x.width + extents[0] + extents[1]},
                                 {"height", x.height + extents[2] + extents[3]}}));
  EXPECT_EQ(r["outer_position"], ok({{"x", x.x - extents[0]}, {"y", x.y - extents[2]}}));
  EXPECT_EQ(r["scale_factor"], ok(1.0));
  EXPECT_EQ(r["theme"], ok("light"));
  // The primary monitor is checked field by field against the 1920 by 1080 screen and then serves
  // as the expected value for the other monitor queries.
  const Json& monitor = r["primary_monitor"]["value"];
  EXPECT_EQ(monitor["position"], (Json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(monitor["size"], (Json{{"width", 1920}, {"height", 1080}}));
  // The JSON library compares numbers by value, so it does not matter whether the reply holds 1 or
  // 1.0.
  EXPECT_EQ(monitor["scaleFactor"], 1);
  EXPECT_EQ(r["current_monitor"], ok(monitor));
  EXPECT_EQ(r["available_monitors"], ok(Json::array({monitor})));
  EXPECT_EQ(r["point_in"], ok(monitor));
  // Columns run from 0 to 1919, so x = 1920 is the first point outside. No monitor there is a
  // successful answer with null, while a coordinate of the wrong type is an error.
  EXPECT_EQ(r["point_out"], ok(nullptr));
  EXPECT_EQ(r["point_bad"], refused("invalid args `x` for command `monitor_from_point`: invalid "
                                    "type: string \"left\", expected f64"));
  EXPECT_EQ(r["cursor_position"], ok({{"x", 123}, {"y", 456}}));
  const Json flags = {
      {"is_maximized", true},   {"is_minimized", false},    {"is_fullscreen", false},
      {"is_decorated", true},   {"is_resizable", true},     {"is_maximizable", true},
      {"is_minimizable", true}, {"is_closable", true},      {"is_visible", true},
      {"is_enabled", true},     {"is_always_on_top", false}};
  // The name is streamed into the failure text, because the line number would be the same for all
  // the flags.
  for (const auto& [name, value] : flags.items()) EXPECT_EQ(r[name], ok(value)) << name;
  // Focus is shared with the tests that run beside this one: only its kind is certain.
  EXPECT_TRUE(r["is_focused"]["value"].is_boolean()) << r["is_focused"];
  EXPECT_EQ(r["activity_name"], ok(""));
  EXPECT_EQ(r["scene_identifier"], ok(""));
  EXPECT_EQ(r["get_all_windows"], ok(Json::array({"main"})));
  EXPECT_EQ(r["other"], refused("window not found"));
  EXPECT_EQ(r["webviews"], ok(Json::array({{{"label", "main"}, {"windowLabel", "main"}}})));
  // Without a menu bar the page fills the whole inner area, starting at its corner. The menu test
  // sees both values change once a bar is set.
  EXPECT_EQ(r["webview_size"], ok({{"width", x.width}, {"height", x.height}}));
  EXPECT_EQ(r["webview_position"], ok({{"x", 0}, {"y", 0}}));

  // The replies stand in the order of the plan's list of queries: name, version, shell_version,
  // identifier, package_kind and supports_multiple_windows.
  EXPECT_EQ(r["app"], Json::array({ok("Tamvo-folari"), ok("1.0.0"), ok("1.0.0"),
                                   ok("io.tamvo.desktop.folari"), ok("unknown"), ok(true)}));
  const std::string home = sandbox_.home.string();
  // In '/a/./b/../../c//d/' the two '..' take away b and a, and the double slash collapses, which
  // leaves '/c/d/'. normalize keeps the slash at the end, while resolve drops it and gives
  // '/srv/b'. The extension of archive.tar.gz is just its last part.
  EXPECT_EQ(r["path"],
            Json::array({ok("/usr/share/x.txt"), ok("/c/d/"), ok("/srv/b"), ok("/usr/share"),
                         ok("x"), ok(".gz"), ok(false), ok(home),
                         ok(home + "/.local/share/io.tamvo.desktop.folari/cache"),
                         refused("unknown base directory `attic`"),
                         refused("invalid args `paths` for command `join`: invalid type: string "
                                 "\"/a\", expected a sequence")}));
  // A query that does not exist gets the same refusal as set_size, close and show, so the answer
  // does not tell the two cases apart. An unknown plugin, here tray, has a message of its own.
  EXPECT_EQ(r["refused"],
            Json::array({refused("Command plugin:window|set_size not allowed by ACL"),
                         refused("Command plugin:window|close not allowed by ACL"),
                         refused("Command plugin:window|show not allowed by ACL"),
                         refused("plugin tray not found"),
                         refused("Command plugin:window|no_such_query not allowed by ACL")}));
  // The path wrapper accepts separate parts as well as one object with paths: 'a', '..', 'b'
  // becomes 'b'. The title wrapper gives the same answer with no label and with 'main'.
  EXPECT_EQ(r["wrappers"], Json::array({"function", "function", "b", "/x/y", "Folari", "Folari",
                                        "io.tamvo.desktop.folari"}));

  // The developer tools open docked in the window, taking room from the page, and close.
  StandIn::go(plan, 3);
  const Json opened = report(plan, "devtools");
  // The second call names a window that does not exist and is refused, so it does not toggle the
  // tools shut again.
  EXPECT_EQ(opened["calls"], Json::array({ok(nullptr), refused("window not found")}));
  EXPECT_EQ(opened["page_shrank"], true) << opened;
  // The same command now closes the tools. The page compares its height with the one it measured
  // before they opened, so a strip left behind would fail the check.
  StandIn::go(plan, 4);
  const Json closed = report(plan, "devtools-off");
  EXPECT_EQ(closed["call"], ok(nullptr));
  EXPECT_EQ(closed["page_restored"], true) << closed;

  // The title bar's maximize toggle restores the window, as the window manager shows.
  StandIn::go(plan, 2);
  const Json toggled = report(plan, "toggled");
  EXPECT_EQ(toggled["toggled"], ok(nullptr));
  EXPECT_EQ(toggled["maximized"], false);
  // Looked up afresh: the window's X id is not kept across the docked inspector's comings.
  XWindow restored;
  // The page's report is fixed by now, but the X server may lag behind it, and more than one
  // window can carry the title for a moment. Polling goes on until one of them is restored and has
  // exactly the reported size.
  EXPECT_TRUE(wait_until(
      [&] {
        for (const std::string& now : windows("Folari")) {
          restored = x_geometry(now);
          if (!x_maximized(now) &&
              toggled["inner_size"] == Json{{"width", restored.width}, {"height", restored.height}})
            return true;
        }
        return false;
      },
      10s))
      << toggled["inner_size"] << " vs " << restored.width << " x " << restored.height;
  // x still holds the maximized geometry, so this shows that the toggle really made the window
  // narrower.
  EXPECT_LT(restored.width, x.width);
}

// One long plan builds images and menus, changes them and closes their handles, collecting every
// reply in r. The order of the steps matters: several expected values depend on what earlier calls
// left behind.
TEST_F(CoreCommands, ImagesMenusAndResourcesLiveAndDieAsThePageSays) {
  const std::string plan = unique_id("core-menus");
  // Two of the pixels are partly transparent. If the colours were multiplied by alpha and divided
  // again on the way, 10 at alpha 40 would not come back as 10, so the comparison shows whether
  // the values were kept exactly.
  const std::vector<std::uint8_t> pixels{255, 0, 0,   255, 0,  255, 0,  128,
                                         0,   0, 255, 0,   10, 20,  30, 40};
  // The bytes become a JSON array of numbers, which can be pasted into the plan as a script
  // literal.
  const Json png = png_bytes(pixels);
  StandIn::set_plan(plan, kGo + "const png = " + png.dump() + ";\n" + R"(
await go(1);
const r = {};
r.img_bytes = await c('plugin:image|from_bytes', {bytes: png});
const img = r.img_bytes.value;
r.img_rgba = await c('plugin:image|rgba', {rid: img});
r.img_size = await c('plugin:image|size', {rid: img});
const body = await c('plugin:image|from_bytes', new Uint8Array(png));
r.img_body_rgba = await c('plugin:image|rgba', {rid: body.value});
const made = await c('plugin:image|new', {rgba: [1, 2, 3, 4, 5, 6, 7, 8], width: 2, height: 1});
r.img_new = [await c('plugin:image|size', {rid: made.value}), await c('plugin:image|rgba', {rid: made.value})];
r.img_garbage = await c('plugin:image|from_bytes', {bytes: [1, 2, 3]});
r.img_missing = await c('plugin:image|from_path', {path: '/nonexistent/x.png'});

const save = await v('plugin:menu|new', {kind: 'item', id: 'save', text: 'Save', accelerator: 'Ctrl+S'});
const wrap = await v('plugin:menu|new', {kind: 'check', id: 'wrap', text: 'Wrap', checked: true});
const sep = await v('plugin:menu|new', {kind: 'separator'});
const copy = await v('plugin:menu|new', {kind: 'item', predefined: 'copy'});
const reload = await v('plugin:menu|new', {kind: 'item', id: 'reload', text: 'Reload'});
const file = await v('plugin:menu|new', {kind: 'submenu', id: 'file', text: 'File', items: [save.rid, sep.rid]});
const bar = await v('plugin:menu|new', {kind: 'menu', id: 'bar', items: [file.rid]});
r.nodes = {save, wrap, sep, copy, file, bar};
r.append = await c('plugin:menu|append', {rid: file.rid, items: [wrap.rid, reload.rid]});
r.insert = await c('plugin:menu|insert', {rid: file.rid, items: [copy.rid], position: 0});
r.items = await c('plugin:menu|items', {rid: file.rid});
r.get = await c('plugin:menu|get', {rid: bar.rid, id: 'wrap'});
r.get_none = await c('plugin:menu|get', {rid: bar.rid, id: 'nope'});
r.set_text = await c('plugin:menu|set_text', {rid: save.rid, text: 'Save All'});
r.text = await c('plugin:menu|text', {rid: save.rid});
r.set_enabled = await c('plugin:menu|set_enabled', {rid: save.rid, enabled: false});
r.is_enabled = await c('plugin:menu|is_enabled', {rid: save.rid});
r.set_checked = await c('plugin:menu|set_checked', {rid: wrap.rid, checked: false});
r.is_checked = await c('plugin:menu|is_checked', {rid: wrap.rid});
r.not_check = await c('plugin:menu|is_checked', {rid: save.rid});
r.set_icon = await c('plugin:menu|set_icon', {rid: save.rid, icon: img});
r.icon_not_image = await c('plugin:menu|set_icon', {rid: save.rid, icon: wrap.rid});
r.set_accel = await c('plugin:menu|set_accelerator', {rid: reload.rid, accelerator: 'Ctrl+Shift+K'});
r.bad_accel = await c('plugin:menu|set_accelerator', {rid: save.rid, accelerator: 'Hyper+S'});
r.self = await c('plugin:menu|append', {rid: file.rid, items: [file.rid]});
r.menu_as_item = await c('plugin:menu|append', {rid: file.rid, items: [bar.rid]});
r.remove_at = await c('plugin:menu|remove_at', {rid: file.rid, position: 0});
r.remove_at_out = await c('plugin:menu|remove_at', {rid: file.rid, position: 99});
r.remove_absent = await c('plugin:menu|remove', {rid: file.rid, item: copy.rid});
r.help = [await c('plugin:menu|set_as_help_menu', {rid: file.rid}),
          await c('plugin:menu|set_as_help_menu', {rid: bar.rid})];
r.before = await v('plugin:webview|webview_position');
r.set_menu = await c('plugin:menu|set_as_window_menu', {rid: bar.rid});
await until(async () => (await v('plugin:webview|webview_position')).y > 0);
r.after = await v('plugin:webview|webview_position');
r.after_size = await v('plugin:webview|webview_size');
r.inner = await v('plugin:window|inner_size');

r.close_img = await c('plugin:resources|close', {rid: img});
r.closed_img = await c('plugin:image|size', {rid: img});
r.close_again = await c('plugin:resources|close', {rid: img});
r.close_save = await c('plugin:resources|close', {rid: save.rid});
r.closed_save = await c('plugin:menu|text', {rid: save.rid});
const again = (await v('plugin:menu|items', {rid: file.rid}))[0];
r.save_again = [again, await c('plugin:menu|text', {rid: again.rid})];

const def = await v('plugin:menu|create_default');
r.default_menu = [def.kind, (await v('plugin:menu|items', {rid: def.rid})).map((x) => x.id),
                  (await v('plugin:menu|get', {rid: def.rid, id: 'copy'})).kind];

const picked = [];
await window.__TAMVO__.event.listen('tamvo://menu', (e) => picked.push(e.payload.id));
await t.report('menus', r);
await go(2);
while (!picked.length) await new Promise((done) => setTimeout(done, 25));
await t.report('picked', picked[0]);
await t.report('popup', await c('plugin:menu|popup', {rid: file.rid, at: {x: 40, y: 40}}));
)");
  start(plan);
  const std::string id = wait_window("Folari");
  ASSERT_FALSE(id.empty()) << program_->stderr_text();
  StandIn::go(plan, 1);
  const Json r = report(plan, "menus");

  const Json rgba(pixels);
  EXPECT_EQ(r["img_rgba"], ok(rgba));
  EXPECT_EQ(r["img_size"], ok({{"width", 2}, {"height", 2}}));
  // The same PNG was also sent as a bare Uint8Array instead of an object with a bytes field; both
  // ways must lead to the same pixels.
  EXPECT_EQ(r["img_body_rgba"], ok(rgba));
  EXPECT_EQ(r["img_new"], Json::array({ok({{"width", 2}, {"height", 1}}),
                                       ok(Json::array({1, 2, 3, 4, 5, 6, 7, 8}))}));
  EXPECT_EQ(r["img_garbage"]["ok"], false);
  // rfind with position 0 matches only at the start of the string, so this checks the prefix and
  // leaves the wording after it open.
  EXPECT_EQ(r["img_garbage"]["error"].get<std::string>().rfind("image bytes not understood", 0), 0u)
      << r["img_garbage"];
  EXPECT_EQ(r["img_missing"]["ok"], false);
  EXPECT_NE(r["img_missing"]["error"].get<std::string>().find("/nonexistent/x.png"),
            std::string::npos)
      << r["img_missing"];

  const Json& n = r["nodes"];
  // Cuts the reply of a new call down to the three keys that the listing, get and remove_at
  // replies are expected to have.
  auto node = [](const Json& x) {
    return Json{{"rid", x["rid"]}, {"kind", x["kind"]}, {"id", x["id"]}};
  };
  EXPECT_EQ(n["save"]["kind"], "item");
  // This item was made from a predefined kind without an id, and the kind's name became its id.
  EXPECT_EQ(n["copy"]["id"], "copy");
  EXPECT_EQ(n["sep"]["kind"], "separator");
  // An item with neither an id nor a predefined kind gets its resource id, written in decimal, as
  // its id.
  EXPECT_EQ(n["sep"]["id"], std::to_string(n["sep"]["rid"].get<std::uint64_t>()));
  EXPECT_EQ(r["append"], ok(nullptr));
  EXPECT_EQ(r["insert"], ok(nullptr));
  // The submenu began with save and the separator; append added wrap and reload at the end, and
  // insert put copy at position 0. That makes copy, save, separator, wrap, reload. The size is
  // asserted because the next lines index the list.
  ASSERT_EQ(r["items"]["value"].size(), 5u) << r["items"];
  EXPECT_EQ(r["items"]["value"][0], node(n["copy"]));
  EXPECT_EQ(r["items"]["value"][1], node(n["save"]));
  EXPECT_EQ(r["items"]["value"][3], node(n["wrap"]));
  EXPECT_EQ(r["items"]["value"][4]["id"], "reload");
  // The lookup started at the bar, while wrap sits one level down in the submenu, so get searches
  // nested menus too. An id that is not there gives null, not an error.
  EXPECT_EQ(r["get"], ok(node(n["wrap"])));
  EXPECT_EQ(r["get_none"], ok(nullptr));
  EXPECT_EQ(r["text"], ok("Save All"));
  EXPECT_EQ(r["is_enabled"], ok(false));
  EXPECT_EQ(r["is_checked"], ok(false));
  const std::string save = std::to_string(n["save"]["rid"].get<std::uint64_t>());
  const std::string wrap = std::to_string(n["wrap"]["rid"].get<std::uint64_t>());
  const std::string file = std::to_string(n["file"]["rid"].get<std::uint64_t>());
  const std::string bar = std::to_string(n["bar"]["rid"].get<std::uint64_t>());
  const std::string img = std::to_string(r["img_bytes"]["value"].get<std::uint64_t>());
  // Images and menu items share one table of resource ids. An id of the wrong kind is reported as
  // such, in other words than an id that is not there at all.
  EXPECT_EQ(r["not_check"], refused("resource id " + save + " is not a check item"));
  EXPECT_EQ(r["set_icon"], ok(nullptr));
  EXPECT_EQ(r["icon_not_image"], refused("resource id " + wrap + " is not an image"));
  EXPECT_EQ(r["set_accel"], ok(nullptr));
  EXPECT_EQ(r["bad_accel"], refused("invalid args `accelerator` for command `set_accelerator`: "
                                    "invalid accelerator `Hyper+S`"));
  EXPECT_EQ(r["self"], refused("a submenu cannot contain itself"));
  EXPECT_EQ(r["menu_as_item"], refused("a menu cannot be an item; use a submenu"));
  // Removing by position returns the removed item, here the copy item that insert had put first. A
  // position past the end returns null and changes nothing.
  EXPECT_EQ(r["remove_at"], ok(node(n["copy"])));
  EXPECT_EQ(r["remove_at_out"], ok(nullptr));
  // remove_at has already taken copy out of the submenu, so removing it by id must fail. Swapping
  // those two steps in the plan would change both results.
  EXPECT_EQ(r["remove_absent"],
            refused("menu item " + std::to_string(n["copy"]["rid"].get<std::uint64_t>()) +
                    " is not in menu " + file));
  EXPECT_EQ(r["help"],
            Json::array({ok(nullptr), refused("resource id " + bar + " is not a submenu")}));

  // The menu bar sits above the page, which keeps the rest of the window.
  EXPECT_EQ(r["before"], (Json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(r["set_menu"], ok(nullptr));
  // The page starts where the bar ends, so its y coordinate is the height of the bar.
  const int bar_height = r["after"]["y"].get<int>();
  EXPECT_GT(bar_height, 10);
  EXPECT_EQ(r["after"]["x"], 0);
  EXPECT_EQ(r["after_size"]["width"], r["inner"]["width"]);
  // Bar and page together fill the inner area: with an inner height of 1000 and a bar of 25, the
  // page has 975.
  EXPECT_EQ(r["after_size"]["height"].get<int>() + bar_height, r["inner"]["height"].get<int>());

  // copy is not among the ids of the top level, so get found it inside one of the submenus.
  EXPECT_EQ(r["default_menu"],
            Json::array({"menu", Json::array({"file", "edit", "view", "window"}), "item"}));
  EXPECT_EQ(r["close_img"], ok(nullptr));
  EXPECT_EQ(r["closed_img"], refused("resource id " + img + " not found"));
  // Closing an id twice gives the same error as using it after the first close.
  EXPECT_EQ(r["close_again"], refused("resource id " + img + " not found"));
  EXPECT_EQ(r["close_save"], ok(nullptr));
  EXPECT_EQ(r["closed_save"], refused("resource id " + save + " not found"));
  // The closed item stays in its menu; listing it again gives it a fresh id.
  EXPECT_EQ(r["save_again"][0]["id"], "save");
  // The comparison is strict: the old id is not handed out again, so a stale id held by the page
  // cannot come to mean another resource.
  EXPECT_GT(r["save_again"][0]["rid"].get<std::uint64_t>(), n["save"]["rid"].get<std::uint64_t>());
  // The new handle shows the text that was set through the old one, so closing a handle loses none
  // of the item's state.
  EXPECT_EQ(r["save_again"][1], ok("Save All"));

  // The menu bar's shortcut works in its window and tells the page which item was picked.
  // Focus is shared with the tests that run beside this one: focus and press again until the
  // page has heard the shortcut.
  StandIn::go(plan, 2);
  std::optional<Json> picked;
  // Each round waits up to 3 seconds. Pressing more than once does no harm, as the page reports
  // only the first pick.
  for (int attempt = 0; attempt < 10 && !picked; ++attempt) {
    // The window manager may refuse to activate a window while another test's window holds the
    // focus; X input focus set directly is enough for the key to arrive.
    const std::string now = wait_window("Folari");
    run_capture({"xdotool", "windowactivate", now});
    // The shortcut is the one given to reload by set_accelerator after the item had been made, so
    // this also shows that a later change takes effect. Modifiers that happen to be held down are
    // released for the key press.
    run_capture(
        {"xdotool", "windowfocus", "--sync", now, "key", "--clearmodifiers", "ctrl+shift+k"});
    picked = StandIn::wait_report(plan, "picked", 3s);
  }
  // An empty optional is not equal to a value, so this fails too if no round brought a report.
  EXPECT_EQ(picked, Json("reload"));
  EXPECT_EQ(report(plan, "popup"), ok(nullptr));
  // Escape closes the popup that the page has just opened; the program must still be running
  // afterwards.
  run_capture({"xdotool", "key", "Escape"});
  EXPECT_TRUE(program_->running());
}

// Both windows listen for both events. One event is addressed to the second window and one goes to
// all, so what each page collects shows where the events were delivered.
TEST_F(CoreCommands, AnEventFromOneWindowReachesAListenerInAnother) {
  const std::string plan = unique_id("core-events");
  const std::string other = plan + "-b";
  // The arguments for opening the window are built here and dumped as JSON, which the script reads
  // as an object literal. The second plan's id is part of the address, so the new window runs the
  // plan set below.
  StandIn::set_plan(plan, kGo + R"(
await t.report('open', await c('tamvo_open_window', )" +
                              Json{{"url", StandIn::panel_address(other)},
                                   {"label", "tamvo-vandor-core"},
                                   {"title", "core-b"}}
                                  .dump() +
                              R"());
const mine = [];
await window.__TAMVO__.event.listen('core-ping', (e) => mine.push(e.name));
await window.__TAMVO__.event.listen('core-app', (e) => mine.push(e.name));
await go(1);
const r = {};
r.to = await c('plugin:event|emit_to', {target: 'tamvo-vandor-core', event: 'core-ping', payload: {n: 7}});
r.all = await c('plugin:event|emit', {event: 'core-app', payload: ['to', 'all']});
// Events reach a window in the order sent: once the broadcast is here, a stray one would be too.
await until(async () => mine.length >= 1);
r.mine = mine.slice();
r.windows = await c('plugin:window|get_all_windows');
r.webviews = await c('plugin:webview|get_all_webviews');
r.other_title = await c('plugin:window|title', {label: 'tamvo-vandor-core'});
const item = await v('plugin:menu|new', {kind: 'item', text: 'One'});
const sub = await v('plugin:menu|new', {kind: 'submenu', text: 'Menu', items: [item.rid]});
const bar = await v('plugin:menu|new', {kind: 'menu', items: [sub.rid]});
r.app_menu = await c('plugin:menu|set_as_app_menu', {rid: bar.rid});
await until(async () => (await v('plugin:webview|webview_position', {label: 'tamvo-vandor-core'})).y > 0 &&
                        (await v('plugin:webview|webview_position')).y > 0);
r.bars = [(await v('plugin:webview|webview_position')).y > 0,
          (await v('plugin:webview|webview_position', {label: 'tamvo-vandor-core'})).y > 0];
await t.report('sent', r);
)");
  // The listeners are added before the first report, and one goes through event.listen and the
  // other through app.listen, so both ways of listening are covered.
  StandIn::set_plan(other, kGo + R"(
const got = [];
await window.__TAMVO__.event.listen('core-ping', (e) => got.push(e));
await window.__TAMVO__.app.listen('core-app', (e) => got.push(e));
const raw = [await c('plugin:app|register_listener', {event: 'core-raw', handler: 4242}),
             await c('plugin:app|remove_listener', {event: 'core-raw', handler: 4242}),
             await c('plugin:app|register_listener', {event: 'bad name!', handler: 1})];
await t.report('listening', raw);
await until(async () => got.length >= 2);
await t.report('received', got);
)");
  start(plan);
  EXPECT_EQ(report(plan, "open"), ok(nullptr));
  // This report must arrive before the release below: it proves that the second window's listeners
  // exist before the events are sent. The last of the three replies shows that an event name with
  // a space and an exclamation mark is refused.
  EXPECT_EQ(report(other, "listening"),
            Json::array({ok(nullptr), ok(nullptr), refused("invalid event name")}));
  StandIn::go(plan, 1);
  const Json sent = report(plan, "sent");
  EXPECT_EQ(sent["to"], ok(nullptr));
  EXPECT_EQ(sent["all"], ok(nullptr));
  EXPECT_EQ(sent["mine"],
            Json::array({"core-app"}));  // the event sent to the other window stays there
  // The windows are listed by label, with the main window before the one opened later.
  EXPECT_EQ(sent["windows"], ok(Json::array({"main", "tamvo-vandor-core"})));
  EXPECT_EQ(
      sent["webviews"],
      ok(Json::array({{{"label", "main"}, {"windowLabel", "main"}},
                      {{"label", "tamvo-vandor-core"}, {"windowLabel", "tamvo-vandor-core"}}})));
  EXPECT_EQ(sent["other_title"], ok("core-b"));
  EXPECT_EQ(sent["app_menu"], ok(nullptr));
  // The menu was set once, from the main window, and yet the page has moved down in both windows:
  // the app menu applies to each of them.
  EXPECT_EQ(sent["bars"], Json::array({true, true}));
  // The events arrive in the order sent, and their payloads keep their shape, an object for the
  // first and an array for the second. An event holds just its name and its payload.
  EXPECT_EQ(report(other, "received"),
            Json::array({{{"name", "core-ping"}, {"payload", {{"n", 7}}}},
                         {{"name", "core-app"}, {"payload", {"to", "all"}}}}));
}

}  // namespace
}  // namespace tamvo::test
