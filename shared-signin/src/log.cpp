/*
 * Builds the prefixed line in memory and hands it to write_all in one call, ignoring any write
 * error.
 */
#include "shared-signin/src/log.hpp"

#include <unistd.h>

#include <string>

#include "shared-signin/src/base/write_all.hpp"

namespace tamvo::signin {

void signin_log(std::string_view message) {
  std::string line = "[tamvo-signin] ";
  line.append(message);
  line.push_back('\n');
  (void)write_all(STDERR_FILENO, line.data(), line.size());
}

}  // namespace tamvo::signin
