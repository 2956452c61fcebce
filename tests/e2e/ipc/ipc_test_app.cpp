// A small program on the real shell for the IPC tests: the program's own application context
// and capability tables, with a command handler of its own that shows what reached it.
//   ipc_test_app <label>=<address>...
// Every call that reaches the handler is logged as "call <name> <label>" on standard output.
#include <cstdio>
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
  } else if (call.name == "drop") {
    // Answers nothing: the shell must still settle the page's promise.
  } else if (call.name == "throw") {
    throw std::runtime_error("boom");
  } else {
    return false;
  }
  return true;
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
    }
    return Status();
  });
  if (!built) {
    std::cerr << built.error() << std::endl;
    return 101;
  }
  return built->run();
}
