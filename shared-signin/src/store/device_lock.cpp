#include "shared-signin/src/store/device_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "shared-signin/src/base/io_error.hpp"
#include "shared-signin/src/store/store_dir.hpp"

namespace tamvo::signin {
namespace {

constexpr const char* kLockName = "device.lock";

// Same device and inode; the change time tells the file apart from a later one that got the
// freed inode number again.
bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::chrono::system_clock::time_point modification_time(const struct stat& st) {
  const auto since =
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

// Removes a stale lock file if it is still the very file that was judged stale, so that a
// lock that another taker created in between is left alone. True when the caller may retry
// at once.
bool break_stale_lock(const std::filesystem::path& path, const struct stat& judged) {
  struct stat now {};
  if (::lstat(path.c_str(), &now) != 0) return errno == ENOENT;
  if (!same_file(now, judged)) return false;
  if (::unlink(path.c_str()) == 0) return true;
  // Gone already (another taker broke it): retry at once. Not removable (a read-only
  // directory): wait like for a held lock, so the acquisition ends by its time-out.
  return errno == ENOENT;
}

}  // namespace

DeviceLock::DeviceLock(std::filesystem::path path, const struct stat& created)
    : path_(std::move(path)), armed_(true), created_(created) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      armed_(std::exchange(other.armed_, false)),
      created_(other.created_) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    armed_ = std::exchange(other.armed_, false);
    created_ = other.created_;
  }
  return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

void release_device_lock(DeviceLock& lock) {
  if (!lock.armed_) return;
  lock.armed_ = false;
  struct stat st {};
  if (::lstat(lock.path_.c_str(), &st) != 0) return;
  // A holder that overran the staleness limit may find another taker's file here.
  if (!same_file(st, lock.created_)) return;
  (void)::unlink(lock.path_.c_str());
}

bool is_lock_stale(std::chrono::system_clock::time_point modified,
                   std::chrono::system_clock::time_point now) {
  return modified <= now && now - modified > kLockStaleAfter;
}

Result<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                  std::chrono::nanoseconds timeout) {
  if (Status ready = prepare_store_dir(dir); !ready) {
    return fail_with(LockError{LockError::Kind::Failed, ready.error()});
  }
  const std::filesystem::path path = dir / kLockName;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      const std::string pid = std::to_string(::getpid()) + "\n";
      (void)!::write(fd, pid.data(), pid.size());
      // Taken after the write, which changes the file's change time.
      struct stat st {};
      if (::fstat(fd, &st) != 0) {
        const std::string text = last_os_error_text();
        ::close(fd);
        (void)::unlink(path.c_str());
        return fail_with(LockError{LockError::Kind::Failed, text});
      }
      ::close(fd);
      return DeviceLock(path, st);
    }
    if (errno != EEXIST) return fail_with(LockError{LockError::Kind::Failed, last_os_error_text()});

    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 &&
        is_lock_stale(modification_time(st), std::chrono::system_clock::now()) &&
        break_stale_lock(path, st)) {
      continue;
    }
    if (std::chrono::steady_clock::now() - start >= timeout) {
      return fail_with(LockError{LockError::Kind::Timeout, "the device lock is held by another"});
    }
    std::this_thread::sleep_for(kLockPollPeriod);
  }
}

}  // namespace tamvo::signin
