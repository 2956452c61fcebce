// The application: GTK start, the main loop, the setup hook and the exit status.
#pragma once

#include <functional>
#include <memory>

#include "shared-signin/src/base/result.hpp"
#include "shell/app_context.hpp"
#include "shell/app_handle.hpp"
#include "shell/command.hpp"

namespace tamvo::shell {

// Runs once on the main thread when the loop starts; an error ends the process (status 101).
using SetupHook = std::function<Status(AppHandle app)>;

class Shell {
 public:
  // Initialises GTK and the web context on the calling thread, which becomes the main thread.
  [[nodiscard]] static Result<Shell> build(AppContext context, CommandHandler handler,
                                           SetupHook setup);

  // Runs the setup hook and then the main loop until the last window has closed (status 0)
  // or an exit was requested; returns the exit status.
  int run();

  AppHandle handle() const;

 private:
  Shell(std::shared_ptr<detail::AppCore> core, SetupHook setup);
  std::shared_ptr<detail::AppCore> core_;
  SetupHook setup_;
};

}  // namespace tamvo::shell
