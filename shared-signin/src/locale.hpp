// Language-tag test and the Unicode white-space trimming shared by the locale code.
#pragma once

#include <string_view>

namespace tamvo::signin {

// Removes Unicode White_Space characters (UTF-8 encoded) from both ends. Bytes that are not
// valid UTF-8 are never white space and stop the trimming.
std::string_view trim_unicode_whitespace(std::string_view text);

// True when the tag names Persian: trimmed, cut before the first - . @ or _, ASCII letters
// lower-cased, then one of fa, fas, per, pes, prs.
bool is_persian_locale(std::string_view tag);

}  // namespace tamvo::signin
