// The per-process invoke key: 128 random bits that only the shell's injected interface
// script holds, checked on every page call.
#pragma once

#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::shell::ipc {

// 32 lower-case hexadecimal digits from the kernel's random source.
[[nodiscard]] Result<std::string> make_invoke_key();

// Compares in time independent of where the texts differ. An empty expected key matches
// nothing.
bool invoke_key_matches(std::string_view expected, std::string_view given);

}  // namespace tamvo::shell::ipc
