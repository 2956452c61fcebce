#include "shared-signin/src/base/write_all.hpp"

#include <unistd.h>

#include <cerrno>

#include "shared-signin/src/base/io_error.hpp"

namespace tamvo {

Status write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(last_os_error_text());
    // Nothing written and no error: the descriptor takes no more.
    if (n == 0) return fail(os_error_text(EIO));
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace tamvo
