// The shell's transport under the benchmark page: the program's real capability tables and
// an immediate handler for the same two calls as the raw baseline. With "both" as argument,
// the baseline's raw handlers are added to the same webview and the page alternates between
// the two paths call by call, so that both see the same machine load.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "main/app_context.hpp"
#include "raw_handlers.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"
#include "tamvo/build_settings.hpp"

using namespace tamvo;

int main(int argc, char** argv) {
  const bool both = argc > 1 && std::string(argv[1]) == "both";
  std::ifstream in(BENCH_PAGE);
  std::stringstream page_text;
  page_text << in.rdbuf();
  std::string page = page_text.str();

  std::function<void(const std::string&)> on_result;  // "both": the page's result
  auto handler = [](shell::CommandCall call) {
    if (call.name == "bench_echo") {
      call.reply.resolve(nullptr);
    } else if (call.name == "bench_chunk") {
      const auto& data = call.payload.json()["data"].get_ref<const std::string&>();
      call.reply.resolve(std::to_string(data.size()));
    } else if (call.name == "bench_done") {
      std::printf("%s\n", call.payload.json().dump().c_str());
      std::fflush(stdout);
      call.reply.resolve(nullptr);
      call.app.exit(0);
    } else {
      return false;
    }
    return true;
  };
  auto setup = [&page, &on_result, both](shell::AppHandle app) -> Status {
    shell::WindowOptions options;
    options.label = "main";
    options.title = "bench";
    options.url = shell::ExternalUrl{"about:blank"};
    auto window = app.build_window(std::move(options));
    if (!window) return fail(window.error());
    std::string base = "https://" + std::string(build::kWebHost) + (both ? "/?both" : "/");
    return window->with_webview([&, app](WebKitWebView* view) {
      if (both) {
        on_result = [app](const std::string& result) {
          std::printf("%s\n", result.c_str());
          std::fflush(stdout);
          app.exit(0);
        };
        bench::add_raw_handlers(webkit_web_view_get_context(view),
                                webkit_web_view_get_user_content_manager(view), &on_result);
      }
      webkit_web_view_load_html(view, page.c_str(), base.c_str());
    });
  };
  auto built =
      shell::Shell::build(app::build_app_context(shell::embedded_asset_table()), handler, setup);
  if (!built) return 101;
  return built->run();
}
