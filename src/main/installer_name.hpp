// The file name a download is stored under: what the page proposes, reduced to a plain name
// of a known installer kind.
#pragma once

#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

// The last path component, kept to ASCII letters, digits, "-", "." and "_", without dots at
// either end, at most 128 bytes, ending in ".exe", ".msi", ".appimage" or ".deb" (any case).
// Fails with "bad installer name" or "unsupported installer kind".
[[nodiscard]] Result<std::string> check_installer_name(std::string_view proposed);

// ASCII lower case; other bytes unchanged.
std::string ascii_lower(std::string_view text);
bool ends_with_ascii_ci(std::string_view text, std::string_view lower_suffix);

}  // namespace tamvo::app
