#include "main/run_shell.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main/app_context.hpp"
#include "main/dispatcher.hpp"
#include "main/display_name.hpp"
#include "main/setup_hook.hpp"
#include "main/signin_modes.hpp"
#include "main/start_address.hpp"
#include "shared-signin/src/base/io_error.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"

namespace tamvo::app {

namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct ContextJob {
  std::unique_ptr<shell::AssetTable> assets;
  std::optional<shell::AppContext> context;
  std::string failure;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context.emplace(build_app_context(std::move(job->assets)));
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

// The context is built on a thread of its own with an 8 MiB stack; nullopt after a report
// on standard error when that fails.
std::optional<shell::AppContext> build_context_on_own_thread() {
  ContextJob job{shell::embedded_asset_table(), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, kContextStackBytes);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "tamvo-folari: unable to create thread with 8MiB stack: %s\n",
                 os_error_text(rc).c_str());
    return std::nullopt;
  }
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "tamvo-folari: creating the application context failed: %s\n",
                 job.failure.c_str());
    return std::nullopt;
  }
  return std::move(job.context);
}

}  // namespace

void apply_webkit_environment_defaults() {
  for (const char* name : {"WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE"})
    setenv(name, "1", /*overwrite=*/0);
}

int run_shell(int argc, char** argv) {
  auto context = build_context_on_own_thread();
  if (!context) return kStartupFailure;

  std::vector<std::string> args(argv, argv + argc);
  if (auto status = run_command_line_mode(args)) return *status;

  apply_webkit_environment_defaults();
  SetupCapture capture;
  capture.start_address = choose_start_address(args);
  capture.display_name = display_name_for_locale();
  args.clear();

  auto shell = shell::Shell::build(
      std::move(*context),
      [](shell::CommandCall call) { return dispatch_command(std::move(call)); },
      make_setup_hook(std::move(capture)));
  if (!shell) {
    std::fprintf(stderr, "error while running tamvo desktop shell: %s\n", shell.error().c_str());
    return kStartupFailure;
  }
  return shell->run();
}

}  // namespace tamvo::app
