// The percent-encode sets of URLs and the helpers that encode and decode with them.
// Input and output are UTF-8 bytes; every byte of a non-ASCII code point is in every set,
// so encoding byte by byte gives the same result as encoding code point by code point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamvo::url {

enum class EncodeSet : std::uint8_t {
  C0Control,       // C0 controls and everything above U+007E
  Fragment,        // C0Control + space " < > `
  Query,           // C0Control + space " # < >
  SpecialQuery,    // Query + '
  Path,            // Query + ? ^ ` { }
  Userinfo,        // Path + / : ; = @ [ \ ] |
  Component,       // Userinfo + $ % & + ,
  FormUrlencoded,  // Component + ! ' ( ) ~
};

// True when the byte must be percent-encoded in the set.
bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `input` to `out`, percent-encoding every byte of the set as %XX (upper-case hex).
// With `space_as_plus`, a space becomes "+" (the form encoding's rule).
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set,
                            bool space_as_plus = false);
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus = false);

// Replaces every "%" followed by two hex digits by that byte; anything else stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace tamvo::url
