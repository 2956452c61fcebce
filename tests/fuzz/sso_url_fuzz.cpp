// The hand-off address pieces on any bytes. Properties: percent_encode_component writes only
// unreserved characters and %XX with upper-case hex, and decoding gives the input back;
// next_path begins with exactly one "/" and is the tail of the trimmed input (after any
// "scheme://"), or "/" in front of such a tail.
#include <string>

#include "fuzz_check.hpp"
#include "shared-signin/src/locale.hpp"
#include "shared-signin/src/url/sso_url.hpp"

namespace tamvo::signin {
// sso_url.cpp also builds the full hand-off address from the web host; that part is not under
// test here, so a fixed base stands in for the HTTPS client's.
std::string web_base_address() { return "https://app.tamvo.localhost"; }
}  // namespace tamvo::signin

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;

bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is not written
}

void check_percent_encoding(std::string_view input) {
  const std::string encoded = tamvo::signin::percent_encode_component(input);
  const std::string detail = "input " + printable(input) + " encoded " + printable(encoded);
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (c == '%') {
      const int hi = i + 1 < encoded.size() ? hex_value(encoded[i + 1]) : -1;
      const int lo = i + 2 < encoded.size() ? hex_value(encoded[i + 2]) : -1;
      check(hi >= 0 && lo >= 0, "a % is followed by two upper-case hex digits", detail);
      const char byte = static_cast<char>(hi << 4 | lo);
      check(!is_unreserved(byte), "an unreserved byte is never encoded", detail);
      decoded.push_back(byte);
      i += 2;
    } else {
      check(is_unreserved(c), "the encoding holds only unreserved characters and %XX", detail);
      decoded.push_back(c);
    }
  }
  check(decoded == input, "decoding the encoding gives the input back", detail);
}

void check_next_path(std::string_view input) {
  const std::string path = tamvo::signin::next_path(input);
  const std::string detail = "input " + printable(input) + " path " + printable(path);
  check(!path.empty() && path[0] == '/', "the next path begins with /", detail);
  check(path.size() < 2 || path[1] != '/', "the next path begins with exactly one /", detail);
  std::string_view rest = tamvo::signin::trim_unicode_whitespace(input);
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
  }
  const std::string_view tail = std::string_view(path).substr(1);
  check(path == "/" || rest.ends_with(path) || rest.ends_with(tail),
        "the next path is a tail of the address", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  check_percent_encoding(input);
  check_next_path(input);
  (void)tamvo::signin::sso_session_url(input, tamvo::signin::next_path(input));
  return 0;
}
