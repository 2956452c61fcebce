// Text as a script string literal that any page script parses back to the same text.
#pragma once

#include <string>
#include <string_view>

namespace tamvo::app {

// A double-quoted literal: '"' and '\' get a backslash; tab, CR, LF and NUL become \t \r \n
// \0 (NUL before a digit becomes \u{0}, which cannot read as an octal escape); control, format,
// surrogate, private-use, unassigned, line and paragraph separators, space separators other than
// the ASCII space, and Grapheme_Extend characters become \u{hex}; everything else, the single quote
// included, stays as it is. Bytes that are not valid UTF-8 are written as \u{fffd}.
std::string script_string_literal(std::string_view text);

}  // namespace tamvo::app
