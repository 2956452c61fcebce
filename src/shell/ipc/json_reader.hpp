// Reads page payloads as JSON. Long strings (downloads arrive as base64 text) are the
// common case, so strings are scanned in bulk; numbers keep the JSON library's own typing
// (unsigned, signed or floating), which the argument reader relies on.
#pragma once

#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"

namespace tamvo::shell::ipc {

// Nesting deeper than this is refused rather than risking the stack.
inline constexpr int kMaxJsonDepth = 256;

// Parses exactly one JSON value, surrounded by optional white space. Ill-formed UTF-8 and
// unpaired surrogate escapes are refused, so that every string in the result is valid UTF-8.
[[nodiscard]] Result<Json> read_json(std::string_view text);

}  // namespace tamvo::shell::ipc
