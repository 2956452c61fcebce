// The watch's focus handler on a real window in this process: when the main window gains the
// input focus, a newer signed-out marker is acted on at once, before the focus event has
// finished reaching the window's handlers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "e2e/support/sandbox.hpp"
#include "e2e/support/wait.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"
#include "signin/start_decision.hpp"

namespace tamvo::signin_cmd {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tamvo::test::wait_until;

shell::AppContext test_context() {
  shell::AppContext context;
  context.config.product_name = "signin-focus-test";
  context.config.identifier = "io.tamvo.test.signin-focus";
  context.assets = shell::embedded_asset_table();
  context.default_icon = shell::embedded_default_icon();
  return context;
}

shell::WindowOptions window(std::string label) {
  shell::WindowOptions options;
  options.label = std::move(label);
  options.url = shell::ExternalUrl{"about:blank"};
  options.title = "signin focus test";
  return options;
}

TEST(SignedOutFocus, FocusGainActsOnANewerMarkerAtOnce) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display";
  const tamvo::test::Sandbox sandbox;
  const fs::path& dir = sandbox.signin;
  fs::create_directories(dir);
  setenv("TAMVO_SIGNIN_DIR", dir.c_str(), 1);
  const std::string start = "about:blank?signed-out";
  signed_out_baseline.store(0);

  std::atomic<bool> focused{false}, armed{false};
  std::atomic<std::int64_t> baseline_at_focus{-1};
  std::thread worker;
  auto app_shell = shell::Shell::build(
      test_context(), [](shell::CommandCall) { return false; },
      [&](shell::AppHandle app) -> Status {
        auto main = app.build_window(window("main"));
        if (!main) return fail(main.error());
        start_signed_out_watch(*main, start);
        // Registered after the watch's handler, so it runs after it for the same event.
        auto registered = main->on_focus_changed([&](bool gained) {
          focused = gained;
          if (gained && armed) baseline_at_focus = signed_out_baseline.load();
        });
        if (!registered) return registered;
        worker =
            std::thread([app, main = *main, &focused, &armed, &baseline_at_focus, &dir, &start] {
              EXPECT_TRUE(wait_until([&] { return focused.load(); }, 20s));
              auto other = app.build_window(window("other"));
              ASSERT_TRUE(other);
              EXPECT_TRUE(wait_until([&] { return !focused.load(); }, 20s));
              std::ofstream(dir / "signed-out-at") << "5000\n";
              armed = true;
              EXPECT_TRUE(main.set_focus());
              EXPECT_TRUE(wait_until([&] { return baseline_at_focus.load() != -1; }, 20s));
              EXPECT_EQ(baseline_at_focus.load(), 5000)
                  << "the focus gain did not check the marker";
              EXPECT_TRUE(wait_until(
                  [&] { return main.current_url().ok() && *main.current_url() == start; }, 20s))
                  << "the window was not sent to the start address";
              EXPECT_TRUE(other->close());
              EXPECT_TRUE(main.close());
            });
        return {};
      });
  ASSERT_TRUE(app_shell) << app_shell.error();
  EXPECT_EQ(app_shell->run(), 0);
  worker.join();
  unsetenv("TAMVO_SIGNIN_DIR");
}

}  // namespace
}  // namespace tamvo::signin_cmd
