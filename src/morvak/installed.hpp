// The AppImages installed in ~/Applications, as the catalogue lists them.
#pragma once

#include <string>
#include <string_view>

#include "shell/json.hpp"

namespace tamvo::morvak {

// The first run of digits and dots that holds a dot and starts with a digit, without the dots
// at its ends; empty when there is none. "Tool-2.4.1-x86_64.AppImage" gives "2.4.1".
std::string version_from_file_name(std::string_view file_name);

// The file name without every ".AppImage" (exact case) at its end.
std::string program_name_from_file_name(std::string_view file_name);

// An array of {"key","location","name","version"}, in directory order; empty when HOME or the
// directory is missing or unreadable. Blocking work.
shell::Json list_installed_programs();

}  // namespace tamvo::morvak
