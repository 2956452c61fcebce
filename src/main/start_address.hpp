// The built-in start address: the panel page on the platform's web host.
#pragma once

#include <string>
#include <string_view>

#include "tamvo/build_settings.hpp"

namespace tamvo::app {

inline constexpr std::string_view kStartPathAndQuery = "/app/folari?standalone=1&sv=1.0.0.16";

// "https://" + the web host + kStartPathAndQuery.
inline std::string builtin_start_address() {
  return "https://" + std::string(build::kWebHost) + std::string(kStartPathAndQuery);
}

}  // namespace tamvo::app
