/*
 * Draws 16 random bytes, spells them as hexadecimal text, and compares two such texts byte by
 * byte.
 */
#include "shell/ipc/invoke_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "shared-signin/src/base/io_error.hpp"

namespace tamvo::shell::ipc {

Result<std::string> make_invoke_key() {
  std::uint8_t bytes[16];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    // A call may return fewer bytes than asked for, so each round requests only the remainder.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot make the invoke key: " + last_os_error_text());
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(32);
  for (std::uint8_t b : bytes) {
    // High nibble first: 0x3F becomes "3f".
    key += kHex[b >> 4];
    key += kHex[b & 0xF];
  }
  return key;
}

bool invoke_key_matches(std::string_view expected, std::string_view given) {
  // Equal sizes are required because the loop indexes both texts by the size of `expected`.
  if (expected.empty() || expected.size() != given.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    diff |= static_cast<unsigned char>(expected[i] ^ given[i]);
  return diff == 0;
}

}  // namespace tamvo::shell::ipc
