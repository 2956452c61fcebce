#include "shared-signin/src/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace tamvo::signin {

void signin_log(std::string_view message) {
  std::string line = "[tamvo-signin] ";
  line.append(message);
  line.push_back('\n');
  // One write call; a short write (a full pipe) is finished rather than dropped.
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace tamvo::signin
