// The device lock: the file "device.lock" in the store directory, created exclusively by the
// holder, which serialises every change of the shared record between processes and threads.
// A lock file more than 20 seconds old is abandoned and the next taker breaks it.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::signin {

inline constexpr std::chrono::seconds kLockStaleAfter{20};
inline constexpr std::chrono::milliseconds kLockPollPeriod{40};

// A held lock. Moving it hands over the ownership; dropping it releases the lock.
class DeviceLock {
 public:
  DeviceLock(std::filesystem::path path, const struct stat& created);
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  const std::filesystem::path& path() const { return path_; }
  bool armed() const { return armed_; }

 private:
  friend void release_device_lock(DeviceLock& lock);
  std::filesystem::path path_;
  bool armed_ = false;
  // The file this holder created, as fstat saw it: only that file is ever removed.
  struct stat created_ {};
};

struct LockError {
  enum class Kind { Timeout, Failed };
  Kind kind;
  std::string text;  // the file-system error for Failed; never shown to users
};

// Takes the lock in `dir`, waiting up to `timeout` (polling every 40 ms) while a fresh lock
// file stands. The first attempt is always made, even with a zero time-out.
Result<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                  std::chrono::nanoseconds timeout);

// Removes the lock file if this holder still owns it (same device, inode and change time)
// and disarms the lock. A second call does nothing.
void release_device_lock(DeviceLock& lock);

// A lock file is stale when it is strictly more than 20 seconds older than `now`; a
// modification time in the future is never stale.
bool is_lock_stale(std::chrono::system_clock::time_point modified,
                   std::chrono::system_clock::time_point now);

}  // namespace tamvo::signin
