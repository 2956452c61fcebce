#include "io_error.hpp"

#include <cerrno>
#include <cstring>

namespace tamvo {

std::string os_error_text(int error_number) {
  char buffer[256];
  // The GNU variant may return a static text instead of filling the buffer.
  const char* description = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(description) + " (os error " + std::to_string(error_number) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace tamvo
