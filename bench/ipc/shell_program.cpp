// The shell's transport under the benchmark page: the program's real capability tables and
// an immediate handler for the same two calls as the raw baseline.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "main/app_context.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"
#include "tamvo/build_settings.hpp"

using namespace tamvo;

int main() {
  std::ifstream in(BENCH_PAGE);
  std::stringstream page_text;
  page_text << in.rdbuf();
  std::string page = page_text.str();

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
  auto built = shell::Shell::build(app::build_app_context(shell::embedded_asset_table()), handler,
                                   [&page](shell::AppHandle app) -> Status {
                                     shell::WindowOptions options;
                                     options.label = "main";
                                     options.title = "bench";
                                     options.url = shell::ExternalUrl{"about:blank"};
                                     auto window = app.build_window(std::move(options));
                                     if (!window) return fail(window.error());
                                     std::string base =
                                         "https://" + std::string(build::kWebHost) + "/";
                                     return window->with_webview([&](WebKitWebView* view) {
                                       webkit_web_view_load_html(view, page.c_str(), base.c_str());
                                     });
                                   });
  if (!built) return 101;
  return built->run();
}
