// The page signals of the application's own page: show my window, and I am ready.
#pragma once

#include "shared-signin/src/base/result.hpp"
#include "shell/window_handle.hpp"

namespace tamvo::app {

// Both show the calling window without focusing it, for the own page only
// ("gate: not the application's own page"); a failed show gives the platform's text.
Status gate_open(const shell::WindowHandle& window);
Status gate_show(const shell::WindowHandle& window);
// Succeeds for the own page only ("ready: not the application's own page"); nothing else.
Status app_ready(const shell::WindowHandle& window);

}  // namespace tamvo::app
