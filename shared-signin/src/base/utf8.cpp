/*
 * Checks and repairs UTF-8 on top of one classifier, sequence_length, whose sign tells well-formed
 * from ill-formed and whose size tells how far to move on. The validator stops at the first
 * negative answer, while the repairer copies or replaces and goes on.
 */
#include "utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tamvo {
namespace {

// Length of the well-formed sequence at the start of `s`, or the length of its maximal
// ill-formed subpart (at least 1) negated.
int sequence_length(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  int need;
  // These bounds apply to the second byte only; the loop resets them to the full continuation
  // range afterwards.
  unsigned char lo = 0x80, hi = 0xbf;
  if (b0 >= 0xc2 && b0 <= 0xdf) {
    need = 1;
  } else if (b0 >= 0xe0 && b0 <= 0xef) {
    need = 2;
    // E0 followed by 80 to 9F would be an overlong form.
    if (b0 == 0xe0) lo = 0xa0;
    if (b0 == 0xed) hi = 0x9f;  // no surrogates
  } else if (b0 >= 0xf0 && b0 <= 0xf4) {
    need = 3;
    if (b0 == 0xf0) lo = 0x90;
    if (b0 == 0xf4) hi = 0x8f;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    if (static_cast<std::size_t>(k) >= s.size()) return -k;
    const auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(k)]);
    // The offending byte is not counted: E2 82 41 gives -2, so the 41 is examined again as a
    // character of its own.
    if (b < lo || b > hi) return -k;
    lo = 0x80;
    hi = 0xbf;
  }
  return need + 1;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes) {
  const int n = sequence_length(bytes);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool is_valid_utf8(std::string_view bytes) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Large payloads are mostly ASCII: skip eight bytes at a time.
    while (bytes.size() - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      // The word may still begin with ASCII; those bytes are then stepped over singly below.
      if (word & kHigh) break;
      i += 8;
    }
    if (i == bytes.size()) break;
    const int n = sequence_length(bytes.substr(i));
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 8);
  for (std::size_t i = 0; i < bytes.size();) {
    const int n = sequence_length(bytes.substr(i));
    if (n > 0) {
      out.append(bytes.data() + i, static_cast<std::size_t>(n));
      i += static_cast<std::size_t>(n);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

}  // namespace tamvo
