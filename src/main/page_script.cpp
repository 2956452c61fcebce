#include "main/page_script.hpp"

#include "main/page_scripts.hpp"
#include "main/script_literal.hpp"

namespace tamvo::app {

namespace {

// One line "window.<name>=<literal>;".
std::string global_assignment(std::string_view name, std::string_view value) {
  std::string line = "window.";
  line += name;
  line += '=';
  line += script_string_literal(value);
  line += ";\n";
  return line;
}

}  // namespace

std::string_view bridge_script() { return page_scripts::find("bridge.js").value_or(""); }

std::string main_page_script(std::string_view start_address, std::string_view boot_language,
                             std::string_view bridge) {
  std::string script = global_assignment("__TV_PANEL_URL", start_address);
  script += global_assignment("__TV_BOOT_LANG", boot_language);
  script += bridge;
  return script;
}

std::string extra_window_page_script(std::string_view panel_url, std::string_view bridge) {
  std::string script = global_assignment("__TV_PANEL_URL", panel_url);
  script += bridge;
  return script;
}

}  // namespace tamvo::app
