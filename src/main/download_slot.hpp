// The two download slots: one temporary file each, with the announced and received sizes.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

struct DownloadState {
  std::optional<std::string> path;  // absent when idle
  std::uint64_t total = 0;          // 0 when the page announced no size
  std::uint64_t received = 0;
};

// A slot behind its own mutex. A body that fails abnormally (an exception unwinds) while it
// holds the slot poisons it; from then on every lock answers "state poisoned".
class DownloadSlot {
 public:
  DownloadSlot() = default;
  // Only for handing a new slot to the shared-state registry; the mark moves with the entry.
  DownloadSlot(DownloadSlot&& other) noexcept {
    std::lock_guard lock(other.mutex_);
    poisoned_ = other.poisoned_;
    state_ = std::move(other.state_);
  }

  // Runs `fn(state)` under the slot's mutex and returns its result, or "state poisoned".
  template <class Fn>
  [[nodiscard]] auto with_state(Fn&& fn) -> decltype(fn(std::declval<DownloadState&>())) {
    std::unique_lock lock(mutex_);
    if (poisoned_) return fail("state poisoned");
    try {
      return fn(state_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  DownloadState state_;
};

// Distinct types, so that shared state finds each command exactly the slot it names.
struct UpdateSlot : DownloadSlot {};
struct CatalogueSlot : DownloadSlot {};

}  // namespace tamvo::app
