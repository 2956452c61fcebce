#pragma once

#include <chrono>
#include <functional>

namespace tamvo::test {

// Polls `condition` until it holds or `timeout` passes; gives its last answer.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
                std::chrono::milliseconds interval = std::chrono::milliseconds(50));

}  // namespace tamvo::test
