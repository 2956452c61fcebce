#include "shared-signin/src/locale.hpp"

#include <array>
#include <string>

#include "shared-signin/src/base/utf8.hpp"

namespace tamvo::signin {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the white-space character that starts `rest`, or 0 when there is none.
size_t white_space_at(std::string_view rest) {
  // An ill-formed sequence (an overlong space among them) is no character at all.
  const size_t len = utf8_sequence_length(rest);
  if (len == 0 || len > 3) return 0;  // Every white-space character fits in three bytes.
  const auto lead = static_cast<unsigned char>(rest[0]);
  char32_t c = len == 1 ? lead : lead & (len == 2 ? 0x1F : 0x0F);
  for (size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(rest[i]) & 0x3F);
  return is_white_space(c) ? len : 0;
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  while (!text.empty()) {
    const size_t n = white_space_at(text);
    if (n == 0) break;
    text.remove_prefix(n);
  }
  while (!text.empty()) {
    // A trailing character is one, two or three bytes long; try each start.
    size_t n = 0;
    for (size_t len = 1; len <= 3 && len <= text.size(); ++len) {
      if (white_space_at(text.substr(text.size() - len)) == len) {
        n = len;
        break;
      }
    }
    if (n == 0) break;
    text.remove_suffix(n);
  }
  return text;
}

bool is_persian_locale(std::string_view tag) {
  std::string_view part = trim_unicode_whitespace(tag);
  part = part.substr(0, part.find_first_of("-.@_"));
  if (part.empty() || part.size() > 3) return false;
  std::string lower(part);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::array<std::string_view, 5> kTags = {"fa", "fas", "per", "pes", "prs"};
  for (auto t : kTags) {
    if (lower == t) return true;
  }
  return false;
}

}  // namespace tamvo::signin
