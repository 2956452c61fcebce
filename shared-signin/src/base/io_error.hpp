// The one form of I/O error text used everywhere:
// "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace tamvo {

std::string os_error_text(int error_number);
// Text for the current errno, read at the call.
std::string last_os_error_text();

}  // namespace tamvo
