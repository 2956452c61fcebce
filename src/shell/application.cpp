#include "shell/application.hpp"

#include <cstdio>
#include <exception>

#include "shell/detail/app_core.hpp"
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
    for (char& c : name) c = static_cast<char>(g_ascii_tolower(c));
    g_set_prgname(name.c_str());
    g_set_application_name(context.config.product_name.c_str());
  }
  if (!gtk_init_check(nullptr, nullptr))
    return fail("failed to initialise GTK: cannot open the display");
  auto core = std::make_shared<detail::AppCore>(std::move(context), std::move(handler));
  core->main_context = g_main_context_default();
  core->loop = g_main_loop_new(core->main_context, FALSE);

  auto web_context = detail::make_web_context(*core);
  if (!web_context) return fail(web_context.error());
  core->web_context = std::move(*web_context);

  const Icon& icon = core->context.default_icon;
  if (icon.rgba && icon.width > 0 && icon.height > 0) {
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
  struct Start {
    std::shared_ptr<detail::AppCore> core;
    SetupHook setup;
  };
  auto* start = new Start{core_, std::move(setup_)};
  // An idle source, not g_main_context_invoke: that would run the hook at once, before the
  // loop has started.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        auto* s = static_cast<Start*>(data);
        if (!s->setup) return G_SOURCE_REMOVE;
        Status result;
        try {
          result = s->setup(AppHandle(s->core));
        } catch (const std::exception& e) {
          result = fail(std::string("setup hook failed: ") + e.what());
        }
        s->setup = nullptr;
        if (!result) {
          report_fatal(result.error());
          s->core->request_exit(kFatalStatus);
        }
        return G_SOURCE_REMOVE;
      },
      start, [](gpointer data) { delete static_cast<Start*>(data); });
  g_source_attach(source, core_->main_context);
  g_source_unref(source);

  g_main_loop_run(core_->loop);
  core_->mark_loop_ended();

  int status = 0;
  {
    std::lock_guard lock(core_->exit_mutex);
    status = core_->exit_status.value_or(0);
  }
  return status;
}

}  // namespace tamvo::shell
