// The setup hook: turns the shell into this program once its event loop has started.
#pragma once

#include <string>

#include "shell/application.hpp"
#include "shell/window_handle.hpp"

namespace tamvo::app {

// What start-up hands to the hook; the hook owns it for its one run.
struct SetupCapture {
  std::string display_name;
  std::string start_address;
};

shell::SetupHook make_setup_hook(SetupCapture capture);

}  // namespace tamvo::app
