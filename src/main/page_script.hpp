// The page scripts that the program gives its windows: the page globals followed by the
// bridge script.
#pragma once

#include <string>
#include <string_view>

namespace tamvo::app {

// The bridge script built into the program (page-scripts/bridge.js), empty while there is
// none.
std::string_view bridge_script();

// The main window's script: __TV_PANEL_URL and __TV_BOOT_LANG as string literals, then
// the bridge script unchanged.
std::string main_page_script(std::string_view start_address, std::string_view boot_language,
                             std::string_view bridge);

// The script of a further window: __TV_PANEL_URL only, then the bridge script.
std::string extra_window_page_script(std::string_view panel_url, std::string_view bridge);

}  // namespace tamvo::app
