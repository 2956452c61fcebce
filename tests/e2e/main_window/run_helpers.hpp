// Starting the program for a window test and closing it as a user does.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/support/program.hpp"

namespace tamvo::test {

inline const std::string kPersianName =
    "\u0641\u0648\u0644\u0627\u0631\u06cc\u200c\u0647\u0627\u06cc";

inline ProgramOptions with_locale(std::vector<std::string> args,
                                  std::map<std::string, std::optional<std::string>> locale = {}) {
  ProgramOptions options;
  options.args = std::move(args);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    options.env[name] = std::nullopt;
  for (auto& [name, value] : locale) options.env[name] = value;
  return options;
}

// Closes the window the way a user does, through the window manager, and gives the status.
inline std::optional<int> close_and_wait(Program& program, const std::string& window) {
  run_capture({"wmctrl", "-i", "-c", window});
  return program.wait_exit(30s);
}

}  // namespace tamvo::test
