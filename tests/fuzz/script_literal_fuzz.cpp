// Script string literals on any bytes. Properties: the literal starts and ends with a double
// quote, holds no raw line terminator (LF, CR, U+2028, U+2029), no raw control character, no
// unescaped quote or backslash, only the escapes \" \\ \t \r \n \0 (never before a digit) and
// \u{hex}; read back by a small decoder it gives the input (with U+FFFD for ill-formed UTF-8)
// and is itself well-formed UTF-8.
#include <unicode/utf8.h>

#include <optional>
#include <string>

#include "fuzz_check.hpp"
#include "main/script_literal.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;

void append_utf8(std::string& out, UChar32 c) {
  char buffer[4];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, 4, c, error);
  check(!error, "an escape names a code point that UTF-8 can hold", std::to_string(c));
  out.append(buffer, static_cast<std::size_t>(length));
}

// The input as a page reads it: every ill-formed sequence becomes U+FFFD.
std::string lossy(std::string_view text) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    append_utf8(out, c < 0 ? 0xFFFD : c);
  }
  return out;
}

bool is_well_formed(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// Reads the literal back; the failure text names what was wrong.
std::string decode(std::string_view literal, std::string_view detail) {
  check(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"',
        "the literal starts and ends with a double quote", detail);
  check(literal.find("\xe2\x80\xa8") == std::string_view::npos &&
            literal.find("\xe2\x80\xa9") == std::string_view::npos,
        "the literal holds no raw U+2028 or U+2029", detail);
  std::string out;
  const std::string_view body = literal.substr(1, literal.size() - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    check(c >= 0x20 && c != 0x7f, "the literal holds no raw control character", detail);
    check(c != '"', "a double quote inside the literal is escaped", detail);
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    check(i + 1 < body.size(), "a backslash is not the last character", detail);
    const char e = body[++i];
    switch (e) {
      case '"':
      case '\\':
        out.push_back(e);
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case '0':
        check(i + 1 >= body.size() || body[i + 1] < '0' || body[i + 1] > '9',
              "\\0 is never followed by a digit", detail);
        out.push_back('\0');
        break;
      case 'u': {
        check(i + 1 < body.size() && body[i + 1] == '{', "\\u is followed by {", detail);
        const auto close = body.find('}', i + 2);
        check(close != std::string_view::npos && close > i + 2 && close - i - 2 <= 6,
              "\\u{ holds one to six hex digits and a }", detail);
        UChar32 value = 0;
        for (std::size_t k = i + 2; k < close; ++k) {
          const char h = body[k];
          const int digit = (h >= '0' && h <= '9')   ? h - '0'
                            : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                            : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                     : -1;
          check(digit >= 0, "\\u{} holds hex digits only", detail);
          value = value * 16 + digit;
        }
        check(value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF), "\\u{} names a scalar value",
              detail);
        append_utf8(out, value);
        i = close;
        break;
      }
      default:
        check(false, "only the known escapes are written", detail);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const std::string literal = tamvo::app::script_string_literal(input);
  const std::string detail = "input " + printable(input) + " literal " + printable(literal);
  check(is_well_formed(literal), "the literal is well-formed UTF-8", detail);
  check(decode(literal, detail) == lossy(input), "the literal reads back as the input", detail);
  return 0;
}
