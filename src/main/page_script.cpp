#include "main/page_script.hpp"

#include "main/page_scripts.hpp"
#include "main/script_literal.hpp"

namespace tamvo::app {

std::string_view bridge_script() { return page_scripts::find("bridge.js").value_or(""); }

std::string main_page_script(std::string_view start_address, std::string_view boot_language,
                             std::string_view bridge) {
  std::string script = "window.__TV_PANEL_URL=";
  script += script_string_literal(start_address);
  script += ";\nwindow.__TV_BOOT_LANG=";
  script += script_string_literal(boot_language);
  script += ";\n";
  script += bridge;
  return script;
}

std::string extra_window_page_script(std::string_view panel_url, std::string_view bridge) {
  std::string script = "window.__TV_PANEL_URL=";
  script += script_string_literal(panel_url);
  script += ";\n";
  script += bridge;
  return script;
}

}  // namespace tamvo::app
