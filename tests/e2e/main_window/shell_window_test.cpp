// The shell layer on its own, in this test process: windows, handles, the own scheme and the
// main loop's end, with a real display.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/support/wait.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/gobject_ptr.hpp"

namespace tamvo::shell {
namespace {

using namespace std::chrono_literals;

// A binary file with NUL bytes inside, beside the embedded page.
constexpr std::string_view kBinary("a\0b\0c\xff", 6);

// The table entry holds only a pointer and lengths for the compressed bytes, so the vector is
// static: it outlives every table built from it and is compressed once for all tests.
std::unique_ptr<AssetTable> assets_with_binary() {
  static const std::vector<std::uint8_t> compressed = [] {
    // The buffer starts at Brotli's upper bound. `size` goes in as the capacity and comes out as
    // the length written, to which the vector is then cut.
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(kBinary.size()));
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(
        BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, kBinary.size(),
        reinterpret_cast<const std::uint8_t*>(kBinary.data()), &size, out.data()));
    out.resize(size);
    return out;
  }();
  const auto embedded = embedded_asset_table();
  // The third field of the entry is the uncompressed length, 6 bytes here. The embedded page's
  // entry is copied over from the built-in table under its own path.
  return std::make_unique<AssetTable>(std::map<std::string, CompressedAsset, std::less<>>{
      {"/index.html", *embedded->find("/index.html")},
      {"/x.bin", CompressedAsset{compressed.data(), compressed.size(), kBinary.size()}}});
}

// Each test needs a context of its own, because Shell::build takes it over by move.
AppContext test_context() {
  AppContext context;
  context.config.product_name = "shell-test";
  context.config.identifier = "io.tamvo.test.shell";
  context.assets = assets_with_binary();
  context.default_icon = embedded_default_icon();
  return context;
}

// The type of `url` is taken from the field itself, so callers can pass an EmbeddedPage or an
// ExternalUrl alike.
WindowOptions options_for(std::string label, decltype(WindowOptions::url) url) {
  WindowOptions options;
  options.label = std::move(label);
  options.url = std::move(url);
  options.title = "shell test";
  return options;
}

// Polls from a non-main thread until `condition` holds.
bool eventually(const std::function<bool()>& condition) {
  // Waiting on the main thread would hold up the very loop that has to bring the condition about,
  // which is why the tests call this from a worker. It gives up after 20 s and looks every 20 ms.
  return test::wait_until(condition, 20s, 20ms);
}

// Once the view's first load has finished, runs the async function body `js_body` in it and
// hands its answer, as text, to `done`.
void when_loaded_run_js(WebKitWebView* view, std::string js_body,
                        std::function<void(std::string)> done) {
  struct State {
    std::string js;
    std::function<void(std::string)> done;
    bool fired = false;
  };
  // The state has to outlive this function, as the load and the script finish later. The signal
  // connection owns it: the destroy notifier passed to g_signal_connect_data deletes it when the
  // handler is disconnected, at the latest with the view.
  auto* state = new State{std::move(js_body), std::move(done)};
  g_signal_connect_data(
      view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
        auto* s = static_cast<State*>(data);
        // The signal also comes for the earlier stages of a load and again for later loads, so
        // `fired` limits the script to the first finished one.
        if (event != WEBKIT_LOAD_FINISHED || s->fired) return;
        s->fired = true;
        webkit_web_view_call_async_javascript_function(
            v, s->js.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
              // Either a value or an error comes back, and both reach `done`. A script that throws
              // therefore shows up as "error: ..." in the test's comparison, and the window is
              // still closed.
              GErrorOwner error;
              auto value =
                  GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
                      WEBKIT_WEB_VIEW(source), result, error.out()));
              std::string text;
              if (value) {
                // The string belongs to the caller and is freed at the end of this block, after
                // `text` has taken its copy.
                g_autofree char* str = jsc_value_to_string(value.get());
                text = str;
              } else {
                text = std::string("error: ") + error.message();
              }
              static_cast<State*>(data)->done(text);
            },
            s);
      }),
      state, [](gpointer data, GClosure*) { delete static_cast<State*>(data); }, GConnectFlags(0));
}

TEST(ShellWindow, EmbeddedPageIsServedPlainScriptsRunInOrderAndLastCloseEndsWithZero) {
  auto context = test_context();
  // The array is created by the global script and only extended by the window's init script. In
  // the opposite order the push would fail on an undefined value, so "global+init" proves the
  // order.
  context.global_scripts = {"window.__order = ['global'];"};
  std::string answer;
  auto shell = Shell::build(
      std::move(context), [](CommandCall) { return false; },
      [&answer](AppHandle app) -> Status {
        auto options = options_for("main", EmbeddedPage{"index.html"});
        options.init_script = "window.__order.push('init');";
        auto window = app.build_window(options);
        if (!window) return fail(window.error());
        // The callback runs after this hook has returned, so it holds its own copy of the window
        // handle. `answer` is captured by reference and lives in the test body until after run().
        return window->with_webview([&answer, window = *window](WebKitWebView* view) {
          when_loaded_run_js(view,
                             "const page = await fetch('/index.html');"
                             "const missing = await fetch('/missing.html');"
                             "const text = await page.text();"
                             "const bin = await (await fetch('/x.bin')).arrayBuffer();"
                             "return [location.href, page.status, text.length,"
                             " text.slice(0, 15), missing.status,"
                             " window.__order.join('+'), new Uint8Array(bin).join()].join(' ');",
                             [&answer, window](std::string text) {
                               // The answer is stored before the close, because closing the only
                               // window ends the loop and lets the test go on to read it.
                               answer = std::move(text);
                               (void)window.close();
                             });
        });
      });
  ASSERT_TRUE(shell) << shell.error();
  EXPECT_EQ(shell->run(), 0);
  // The fields follow the script's return list. 472 is the length of the embedded page's text and
  // changes whenever that page does, while 15 characters are just "<!doctype html>". The bytes
  // 97,0,98,0,99,255 are a, NUL, b, NUL, c and 0xff, so the binary file was neither cut at a NUL
  // nor converted as text.
  EXPECT_EQ(
      answer,
      "tamvo://localhost/index.html 200 472 <!doctype html> 404 global+init 97,0,98,0,99,255");
}

TEST(ShellWindow, HandlesWorkFromOtherThreadsAndFailClearlyOnceTheWindowIsGone) {
  std::thread worker;
  std::atomic<bool> checked{false};
  auto shell = Shell::build(
      test_context(), [](CommandCall) { return false; },
      [&](AppHandle app) -> Status {
        auto options = options_for("main", ExternalUrl{"about:blank"});
        options.maximized = true;
        options.min_width = 480;
        options.min_height = 360;
        auto window = app.build_window(options);
        if (!window) return fail(window.error());
        // The handles are used from here while the main thread is inside run(). They are copied in
        // because the hook's locals are gone by then, whereas `checked` belongs to the test body,
        // which joins the thread.
        worker = std::thread([app, window = *window, &checked] {
          auto duplicate = app.build_window(options_for("main", ExternalUrl{"about:blank"}));
          // ASSERT leaves only this lambda, not the test. That is why `checked` is set on its last
          // line and examined at the end.
          ASSERT_FALSE(duplicate);
          EXPECT_EQ(duplicate.error(), "a window with the label \"main\" already exists");

          // The callback writes w and h by reference and they are read straight after, so this
          // depends on with_webview having run it before returning.
          auto size_of = [&window] {
            int w = 0, h = 0;
            (void)window.with_webview([&](WebKitWebView* view) {
              GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
              gtk_window_get_size(GTK_WINDOW(top), &w, &h);
            });
            return std::make_pair(w, h);
          };
          // The threshold needs a display wider than 1000 pixels.
          EXPECT_TRUE(eventually([&] { return size_of().first > 1000; }));  // maximized
          // Leaving maximization and resizing at once: the size must hold afterwards.
          EXPECT_TRUE(window.unmaximize());
          EXPECT_TRUE(window.set_inner_size(900, 700));
          EXPECT_TRUE(window.center());
          EXPECT_TRUE(eventually([&] { return size_of() == std::make_pair(900, 700); }))
              << size_of().first << "x" << size_of().second;
          // A second size, now with no maximized state to leave, shows that plain resizing works
          // as well.
          EXPECT_TRUE(window.set_inner_size(1000, 750));
          EXPECT_TRUE(eventually([&] { return size_of() == std::make_pair(1000, 750); }));

          auto url = window.current_url();
          ASSERT_TRUE(url);
          EXPECT_EQ(*url, "about:blank");
          EXPECT_TRUE(window.clear_all_website_data());
          EXPECT_TRUE(app.window("main").has_value());

          EXPECT_TRUE(window.close());
          // Closing is completed by the main loop, so the handle's view of the window is polled
          // before the next calls expect it gone.
          EXPECT_TRUE(eventually([&] { return !window.exists(); }));
          auto gone = window.show();
          ASSERT_FALSE(gone);
          // Closing the last window also ends the loop, so the worker may get here before or after
          // that end, and either answer is right.
          EXPECT_TRUE(gone.error() == "window not found" ||
                      gone.error() == "the event loop has ended")
              << gone.error();
          EXPECT_FALSE(app.window("main").has_value());
          checked = true;
        });
        return {};
      });
  ASSERT_TRUE(shell) << shell.error();
  EXPECT_EQ(shell->run(), 0);
  // The join comes after run() because the worker's calls need the loop to be turning; waiting for
  // it earlier would block both threads.
  worker.join();
  EXPECT_TRUE(checked);
}

TEST(ShellWindow, ExitRequestEndsTheLoopWithItsStatus) {
  auto shell = Shell::build(
      test_context(), [](CommandCall) { return false; },
      [](AppHandle app) -> Status {
        auto window = app.build_window(options_for("main", ExternalUrl{"about:blank"}));
        if (!window) return fail(window.error());
        // The window is still open when the request is made, so 7 can only come from exit(), as
        // ending by the last close gives 0. The detached thread owns its copy of the handle and
        // touches nothing of the test's.
        std::thread([app] { app.exit(7); }).detach();
        return {};
      });
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->run(), 7);
}

TEST(ShellWindow, SetupHookErrorIsFatal) {
  auto shell = Shell::build(
      test_context(), [](CommandCall) { return false; },
      [](AppHandle) -> Status { return fail("no window for you"); });
  ASSERT_TRUE(shell);
  // Capture starts once build() has succeeded, so the hook's error must be both printed and turned
  // into status 101 by run().
  testing::internal::CaptureStderr();
  EXPECT_EQ(shell->run(), 101);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no window for you"), std::string::npos);
}

TEST(ShellWindow, FocusChangesReachTheWindowsHandlers) {
  std::thread worker;
  std::mutex mutex;
  std::vector<bool> seen;
  auto shell = Shell::build(
      test_context(), [](CommandCall) { return false; },
      [&](AppHandle app) -> Status {
        auto main = app.build_window(options_for("main", ExternalUrl{"about:blank"}));
        if (!main) return fail(main.error());
        // The handler is registered before the worker starts, so the worker cannot begin waiting
        // for a focus change that nobody records. It appends to `seen` while the worker reads it,
        // hence the mutex on both sides.
        auto registered = main->on_focus_changed([&](bool focused) {
          std::lock_guard lock(mutex);
          seen.push_back(focused);
        });
        if (!registered) return registered;
        worker = std::thread([app, main = *main, &mutex, &seen] {
          // Only the latest value counts, so extra focus changes in between do no harm. Before the
          // first change the list is empty and the answer is false.
          auto last_is = [&](bool value) {
            std::lock_guard lock(mutex);
            return !seen.empty() && seen.back() == value;
          };
          EXPECT_TRUE(eventually([&] { return last_is(true); }));
          // Opening a second window moves the focus to it, which the first window must see as a
          // loss.
          auto other = app.build_window(options_for("other", ExternalUrl{"about:blank"}));
          ASSERT_TRUE(other);
          EXPECT_TRUE(eventually([&] { return last_is(false); }));
          EXPECT_TRUE(main.set_focus());
          EXPECT_TRUE(eventually([&] { return last_is(true); }));
          // Both windows have to be closed, since the loop ends with the last one.
          EXPECT_TRUE(other->close());
          EXPECT_TRUE(main.close());
        });
        return {};
      });
  ASSERT_TRUE(shell) << shell.error();
  EXPECT_EQ(shell->run(), 0);
  worker.join();
}

}  // namespace
}  // namespace tamvo::shell
