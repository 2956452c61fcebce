// The built-in start address (the panel page on the platform's web host) and the start
// address in use, fixed once at start-up from the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tamvo/build_settings.hpp"

namespace tamvo::app {

inline constexpr std::string_view kStartPathAndQuery = "/app/folari?standalone=1&sv=1.0.0.16";

// "https://" + the web host + kStartPathAndQuery.
inline std::string builtin_start_address() {
  return "https://" + std::string(build::kWebHost) + std::string(kStartPathAndQuery);
}

// Element 1 of `args`, unchanged, when it is valid UTF-8 and parses as an https address on
// the built-in start address's host; otherwise a copy of the built-in start address.
std::string choose_start_address(const std::vector<std::string>& args);

}  // namespace tamvo::app
