// Whether a calling webview shows the application's own page in the main window.
#pragma once

#include <string_view>

#include "shell/window_handle.hpp"

namespace tamvo::app {

// True when the window is labelled "main" and its current address is https on the host of the
// built-in start address (port, path, query and fragment are not compared). Never fails:
// every problem gives false. Callable from any thread; the address query then waits for the
// main thread.
bool is_own_page(const shell::WindowHandle& window);

// The same rule for a label and an address text.
bool is_own_page_address(std::string_view label, std::string_view current_url);

}  // namespace tamvo::app
