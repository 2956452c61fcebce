/*
 * Brings up GTK and the core in build, then runs the setup hook and the main loop in run. The core
 * is filled in order of need: context and loop, web context, icon, transport, plugins. The hook
 * can end the loop early through request_exit, and run returns the status recorded there, or 0
 * when there is none.
 */
#include "shell/application.hpp"

#include <cstdio>
#include <exception>

#include "shell/detail/app_core.hpp"
#include "shell/detail/main_loop.hpp"
#include "shell/detail/web_context.hpp"
#include "shell/plugins/register.hpp"

namespace tamvo::shell {

namespace {

constexpr int kFatalStatus = 101;

void report_fatal(const std::string& text) {
  std::fprintf(stderr, "error while running tamvo desktop shell: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

Shell::Shell(std::shared_ptr<detail::AppCore> core, SetupHook setup)
    : core_(std::move(core)), setup_(std::move(setup)) {}

Result<Shell> Shell::build(AppContext context, CommandHandler handler, SetupHook setup) {
  // The command line is not GTK's to read; the window class comes from the product name.
  if (!g_get_prgname() && !context.config.product_name.empty()) {
    std::string name = context.config.product_name;
    // Only ASCII letters change, so the bytes of other UTF-8 characters stay intact: "My App"
    // gives the program name "my app". This must come before gtk_init_check, where GTK takes its
    // default window class from the program name.
    for (char& c : name) c = static_cast<char>(g_ascii_tolower(c));
    g_set_prgname(name.c_str());
    g_set_application_name(context.config.product_name.c_str());
  }
  if (!gtk_init_check(nullptr, nullptr))
    return fail("failed to initialise GTK: cannot open the display");
  // The constructor records the calling thread as the main one, so run belongs on this same
  // thread.
  auto core = std::make_shared<detail::AppCore>(std::move(context), std::move(handler));
  core->main_context = g_main_context_default();
  core->loop = g_main_loop_new(core->main_context, FALSE);

  auto web_context = detail::make_web_context(*core);
  if (!web_context) return fail(web_context.error());
  core->web_context = std::move(*web_context);

  const Icon& icon = core->context.default_icon;
  if (icon.rgba && icon.width > 0 && icon.height > 0) {
    // The pixbuf borrows the pixels and has no destroy callback, so they must outlive it. Rows are
    // packed at four bytes a pixel: a 32-pixel-wide icon has a stride of 128.
    core->icon = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
        static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
  }

  core->transport = std::make_unique<ipc::Transport>(
      core->web_context.get(), core->context.capabilities, core->handler, AppHandle(core));
  register_core_plugins(core->transport->plugins(), core->context);
  return Shell(std::move(core), std::move(setup));
}

AppHandle Shell::handle() const { return AppHandle(core_); }

int Shell::run() {
  // An idle source, not invoke_on: that would run the hook at once, before the loop has
  // started.
  detail::post_idle(core_->main_context, [core = core_, setup = std::move(setup_)]() mutable {
    if (!setup) return;
    Status result;
    try {
      result = setup(AppHandle(core));
    } catch (const std::exception& e) {
      result = fail(std::string("setup hook failed: ") + e.what());
    }
    setup = nullptr;
    if (!result) {
      report_fatal(result.error());
      // The first status asked for wins: a hook that calls exit(3) and then fails still ends with
      // 3, not 101.
      core->request_exit(kFatalStatus);
    }
  });

  g_main_loop_run(core_->loop);
  // Releases threads still waiting in call_on_main; without it they would wait for a loop that no
  // longer turns.
  core_->mark_loop_ended();

  int status = 0;
  {
    std::lock_guard lock(core_->exit_mutex);
    status = core_->exit_status.value_or(0);
  }
  return status;
}

}  // namespace tamvo::shell
