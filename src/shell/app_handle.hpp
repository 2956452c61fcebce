// The shell's access to all windows, events, shared state, the runtime and exit.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"
#include "shell/window_handle.hpp"
#include "shell/window_options.hpp"

namespace tamvo::shell {

class Runtime;
class StateRegistry;

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppCore> core);

  std::optional<WindowHandle> window(std::string_view label) const;
  std::vector<WindowHandle> windows() const;
  // Builds a window and its webview (on the main thread; waits when called elsewhere).
  Result<WindowHandle> build_window(WindowOptions options) const;

  // Sends an event to every listener of every window; failures are dropped.
  void emit(std::string_view event, Json payload) const;
  void emit(std::string_view event, JsonText payload) const;
  // Sends an event to the listeners of one window.
  void emit_to(std::string_view label, std::string_view event, Json payload) const;

  // Asks the event loop to end; the process then exits with `status`.
  void exit(int status) const;

  StateRegistry& state() const;
  Runtime& runtime() const;

 private:
  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace tamvo::shell
