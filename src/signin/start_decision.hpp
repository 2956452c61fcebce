// The start-up sign-in decision and the signed-out-elsewhere watch, as the setup hook uses them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "shell/window_handle.hpp"

namespace tamvo::signin_cmd {

// The signed-out marker value this process has last accounted for; 0 at process start.
// Written only with sequentially consistent stores (the start-up decision, the forget-here
// command and the watch) and read only by the watch.
extern std::atomic<std::int64_t> signed_out_baseline;

// The address the main window opens: the start address itself, or a single-sign-on hand-off
// address. Never fails; writes exactly one "[tamvo-signin] " line. Blocks while it works.
std::string decide_start_url(const std::string& start_address);

// Registers the focus handler and starts the watch thread for the main window (only called
// when shared sign-in is on).
void start_signed_out_watch(const shell::WindowHandle& main_window,
                            const std::string& start_address);

// One look at the marker: when it is newer than the baseline, takes it as the baseline, clears
// the window's browsing data and sends the window to the start address. False once the
// window's webview no longer answers (the navigation or the address query failed).
bool check_signed_out_elsewhere(const shell::WindowHandle& main_window,
                                const std::string& start_address);

}  // namespace tamvo::signin_cmd
