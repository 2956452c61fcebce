#include "main/installer_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "shared-signin/src/base/io_error.hpp"

namespace tamvo::app {

namespace {

// The directory's own descriptor, once it is known to be a real directory of this user.
Result<UniqueFd> open_private_directory(const std::string& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return fail(last_os_error_text());
  if (S_ISLNK(st.st_mode)) return fail(std::string(kNotPrivateText));
  if (!S_ISDIR(st.st_mode)) return fail(os_error_text(ENOTDIR));
  UniqueFd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    if (errno == ELOOP || errno == ENOTDIR) return fail(std::string(kNotPrivateText));
    return fail(last_os_error_text());
  }
  if (fstat(fd.get(), &st) != 0) return fail(last_os_error_text());
  if (st.st_uid != geteuid()) return fail(std::string(kNotPrivateText));
  if ((st.st_mode & 077) != 0 && fchmod(fd.get(), 0700) != 0) return fail(last_os_error_text());
  return fd;
}

std::string parent_of(std::string_view path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

}  // namespace

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Status UniqueFd::close() {
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return fail(last_os_error_text());
  return {};
}

std::string temp_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir ? std::string(dir) : std::string("/tmp");
}

std::string join_path(std::string_view base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (!name.empty() && name.front() == '/') return std::string(name);
  std::string out(base);
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string_view last_component(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Status make_directories(const std::string& path, mode_t mode) {
  if (path.empty()) return {};
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fail(os_error_text(EEXIST));
  }
  const std::string parent = parent_of(path);
  if (parent != path && parent != "." && parent != "/") {
    if (auto made = make_directories(parent, 0777); !made) return made;
  }
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return fail(last_os_error_text());
  return {};
}

Result<std::string> prepare_download_directory(std::string_view name) {
  const std::string dir = join_path(temp_directory(), name);
  const std::string parent = parent_of(dir);
  if (parent != "." && parent != "/") {
    if (auto made = make_directories(parent, 0777); !made) return fail(made.error());
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(last_os_error_text());
  auto fd = open_private_directory(dir);
  if (!fd) return fail(fd.error());
  return dir;
}

Result<UniqueFd> open_download_file(const std::string& path, int flags, mode_t mode) {
  auto dir = open_private_directory(parent_of(path));
  if (!dir) return fail(dir.error());
  const std::string name(last_component(path));
  // Non-blocking so that a planted FIFO cannot hold the open; no effect on a regular file.
  UniqueFd fd(openat(dir->get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode));
  if (!fd) {
    if (errno == ELOOP) return fail(std::string(kNotPrivateText));
    return fail(last_os_error_text());
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) return fail(last_os_error_text());
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return fail(std::string(kNotPrivateText));
  return fd;
}

}  // namespace tamvo::app
