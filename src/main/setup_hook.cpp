#include "main/setup_hook.hpp"

#include <cstdio>
#include <cstdlib>

#include "main/boot_language.hpp"
#include "main/download_slot.hpp"
#include "main/main_window.hpp"
#include "main/page_script.hpp"
#include "main/permission_policy.hpp"
#include "main/run_shell.hpp"
#include "shared-signin/src/signout.hpp"
#include "shell/state_registry.hpp"
#include "signin/start_decision.hpp"

namespace tamvo::app {

namespace {

Status run_setup(shell::AppHandle app, const SetupCapture& capture) {
  app.state().manage(UpdateSlot{});
  app.state().manage(CatalogueSlot{});

  std::string url_text = signin_cmd::decide_start_url(capture.start_address);
  auto url = window_url_for(url_text);
  if (!url) {
    // Addresses admitted at start-up and hand-off addresses always parse: this is fatal.
    std::fprintf(stderr, "%s\n", url.error().c_str());
    std::fflush(stderr);
    std::exit(kStartupFailure);
  }

  std::string script = main_page_script(capture.start_address, boot_language(), bridge_script());
  auto window = app.build_window(
      main_window_options(capture.display_name, std::move(*url), std::move(script)));
  if (!window) return fail(window.error());

  // Failures to reach the webview leave the window without that setting; they are ignored.
  (void)window->with_webview(enable_media_capture);
  if (capture.start_address.starts_with("http"))
    (void)window->with_webview(
        install_permission_policy(host_of_address(capture.start_address.c_str())));

  if (signin::shared_signin_enabled())
    signin_cmd::start_signed_out_watch(*window, capture.start_address);
  return {};
}

}  // namespace

shell::SetupHook make_setup_hook(SetupCapture capture) {
  return [capture = std::move(capture)](shell::AppHandle app) { return run_setup(app, capture); };
}

}  // namespace tamvo::app
