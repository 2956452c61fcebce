// The start-up sign-in decision and the signed-out-elsewhere watch, as the setup hook uses them.
#pragma once

#include <string>

#include "shell/window_handle.hpp"

namespace tamvo::signin_cmd {

// The address the main window opens: the start address itself, or a single-sign-on hand-off
// address. Never fails; writes exactly one "[tamvo-signin] " line. Blocks while it works.
std::string decide_start_url(const std::string& start_address);

// Registers the focus handler and starts the watch thread for the main window (only called
// when shared sign-in is on).
void start_signed_out_watch(const shell::WindowHandle& main_window,
                            const std::string& start_address);

}  // namespace tamvo::signin_cmd
