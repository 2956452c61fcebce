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

// Seam of the start-up sign-in decision: the address the main window opens. Until the
// decision is plugged in, the start address itself, with no message.
std::string decide_start_url_seam(const std::string& start_address);

// Seam of the signed-out-elsewhere watch (focus handler and watch thread), called only when
// shared sign-in is on. Until the watch is plugged in, it sets up nothing.
void start_signed_out_watch_seam(const shell::WindowHandle& main_window,
                                 const std::string& start_address);

}  // namespace tamvo::app
