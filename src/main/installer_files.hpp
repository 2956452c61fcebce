// Files of downloads and installers: private download directories in the shared temporary
// directory, descriptors opened without following symbolic links, and path texts.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

inline constexpr std::string_view kUpdateDirectoryName = "tamvo-update";
inline constexpr std::string_view kCatalogueDirectoryName = "tamvo-morvak";
inline constexpr std::string_view kNotPrivateText = "download directory is not private";

// One owned file descriptor, closed with its owner.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now and reports a failure of the close itself.
  [[nodiscard]] Status close();

 private:
  void reset();
  int fd_ = -1;
};

// TMPDIR when it is set, else "/tmp".
std::string temp_directory();
// Joins like a path library: an empty base gives the name alone, no doubled slash.
std::string join_path(std::string_view base, std::string_view name);
// The text after the last slash; empty when the path ends with one.
std::string_view last_component(std::string_view path);

// mkdir -p: missing parents with 0777, the last one with `mode` (both less the umask).
[[nodiscard]] Status make_directories(const std::string& path, mode_t mode);

// The download directory `name` inside the temporary directory, created with mode 0700 when
// missing. One that is a symbolic link or not owned by this user is refused with
// kNotPrivateText; one of ours that others could enter is closed to them.
[[nodiscard]] Result<std::string> prepare_download_directory(std::string_view name);

// Opens a download file without following a symbolic link, after checking that its directory
// is private. `flags` are open(2) access flags (O_CREAT needs `mode`). Only a regular file of
// this user is accepted.
[[nodiscard]] Result<UniqueFd> open_download_file(const std::string& path, int flags,
                                                  mode_t mode = 0);

}  // namespace tamvo::app
