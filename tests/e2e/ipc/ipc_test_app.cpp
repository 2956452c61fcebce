// A small program on the real shell for the IPC tests: the program's own application context
// and capability tables, with a command handler of its own that shows what reached it.
//   ipc_test_app <label>=<address>...
// Every call that reaches the handler is logged as "call <name> <label>" on standard output,
// and "report <json>" for the command `report`. $IPC_TEST_EVAL, when set, runs as a page
// script in every window once its page has loaded (for pages that have no script).
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "main/app_context.hpp"
#include "shell/application.hpp"
#include "shell/embedded_assets.hpp"
#include "shell/runtime.hpp"

using namespace tamvo;
using shell::Json;

namespace {

bool handle(shell::CommandCall call) {
  std::cout << "call " << call.name << ' ' << call.window.label() << std::endl;
  const shell::Payload& payload = call.payload;
  if (call.name == "echo") {
    if (payload.is_bytes())
      call.reply.resolve(Json{{"bytes", payload.bytes()}});
    else
      call.reply.resolve(Json{{"json", payload.json()}});
  } else if (call.name == "emit_native") {
    const Json& args = payload.json();
    if (args.contains("label"))
      call.app.emit_to(args["label"].get<std::string>(), args["event"].get<std::string>(),
                       args.value("payload", Json()));
    else
      call.app.emit(args["event"].get<std::string>(), args.value("payload", Json()));
    call.reply.resolve(nullptr);
  } else if (call.name == "reply_later") {
    call.app.runtime().spawn([reply = call.reply] { reply.resolve("from a worker"); });
  } else if (call.name == "report") {
    std::cout << "report " << payload.json().dump() << std::endl;
    call.reply.resolve(nullptr);
  } else if (call.name == "drop") {
    // Answers nothing: the shell must still settle the page's promise.
  } else if (call.name == "throw") {
    throw std::runtime_error("boom");
  } else {
    return false;
  }
  return true;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer script) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_evaluate_javascript(view, static_cast<const char*>(script), -1, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  shell::AppContext context = app::build_app_context(shell::embedded_asset_table());
  auto built = shell::Shell::build(std::move(context), handle, [argc, argv](shell::AppHandle app) {
    for (int i = 1; i < argc; ++i) {
      std::string arg = argv[i];
      auto eq = arg.find('=');
      if (eq == std::string::npos) return Status(fail("bad argument " + arg));
      shell::WindowOptions options;
      options.label = arg.substr(0, eq);
      options.title = "ipc-" + options.label;
      options.url = shell::ExternalUrl{arg.substr(eq + 1)};
      auto window = app.build_window(std::move(options));
      if (!window) return Status(fail(window.error()));
      if (const char* script = std::getenv("IPC_TEST_EVAL")) {
        Status hooked = window->with_webview([script](WebKitWebView* view) {
          g_signal_connect_data(
              view, "load-changed", G_CALLBACK(on_load_changed), g_strdup(script),
              [](gpointer data, GClosure*) { g_free(data); }, GConnectFlags(0));
        });
        if (!hooked) return hooked;
      }
    }
    return Status();
  });
  if (!built) {
    std::cerr << built.error() << std::endl;
    return 101;
  }
  return built->run();
}
