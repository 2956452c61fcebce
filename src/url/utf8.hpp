// UTF-8 checks for the parser's input: the URL parser works on scalar values, so bytes that
// are not well-formed UTF-8 stand for U+FFFD, as a UTF-8 decoder replaces them.
#pragma once

#include <string>
#include <string_view>

namespace tamvo::url {

bool is_valid_utf8(std::string_view bytes);

// Replaces each maximal ill-formed subsequence by U+FFFD (the WHATWG decoder's rule).
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace tamvo::url
