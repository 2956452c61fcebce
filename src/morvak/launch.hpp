// Starting an installed program of the maker.
#pragma once

#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::morvak {

// The path without double quotes at its ends.
std::string unquoted_program_path(std::string_view path);
// True when the lower-cased path names the maker ("tamvo" or "تاموو").
bool names_tamvo_program(std::string_view path);

// Starts the program at `path` (no arguments, no shell, not waited for). Fails with
// "not a Tamvo program", "not installed" or the I/O error's text.
[[nodiscard]] Status launch_program(const std::string& path);

}  // namespace tamvo::morvak
