// Writing a whole buffer to a file descriptor: a short write (a full pipe, a signal) is
// finished rather than dropped.
#pragma once

#include <cstddef>

#include "shared-signin/src/base/result.hpp"

namespace tamvo {

// Fails with the I/O error's text; whatever part was written stays written.
[[nodiscard]] Status write_all(int fd, const void* data, std::size_t size);

}  // namespace tamvo
