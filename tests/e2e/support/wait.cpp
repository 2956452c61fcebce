/*
 * Polls on the steady clock; the condition is tested at least once, and a last time when the
 * deadline has passed.
 */
#include "e2e/support/wait.hpp"

#include <thread>

namespace tamvo::test {

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace tamvo::test
