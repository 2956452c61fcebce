// Well-formed UTF-8, checked and repaired one way for every layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tamvo {

// Length of the well-formed UTF-8 sequence that starts `bytes`, or 0 when it is ill-formed
// (overlong forms, surrogates and values above U+10FFFF included). `bytes` must not be empty.
std::size_t utf8_sequence_length(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Replaces each maximal ill-formed subsequence by U+FFFD, as a UTF-8 decoder does.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace tamvo
