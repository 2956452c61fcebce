// The main window: the address it opens and its settings.
#pragma once

#include <string>

#include "shared-signin/src/base/result.hpp"
#include "shell/window_options.hpp"

namespace tamvo::app {

using WindowUrl = decltype(shell::WindowOptions::url);

// Text beginning with "http" is parsed as an absolute address ("invalid start address: ..."
// when it does not parse); any other text opens the embedded "index.html".
[[nodiscard]] Result<WindowUrl> window_url_for(const std::string& url_text);

// Label "main", maximized, 1280 x 800 restored, never below 480 x 360, the shell's own
// drag-and-drop off, and `page_script` for the main frame.
shell::WindowOptions main_window_options(std::string title, WindowUrl url, std::string page_script);

}  // namespace tamvo::app
