// The download chunk decoder on any bytes. Properties: the input's own decoding agrees with a
// plain reference decoder of the same rules (skip tab, LF, CR and space; stop at the first
// "="; keep the whole bytes of a last partial group; fail on any other byte); and the input
// taken as data, encoded by a reference encoder (padded, unpadded, and wrapped in lines),
// decodes back to itself. AddressSanitizer watches the fast path for over-runs.
#include <optional>
#include <string>

#include "fuzz_check.hpp"
#include "main/base64.hpp"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encode(std::string_view bytes, bool pad) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
    if (pad) out.append(rest == 1 ? "==" : "=");
  }
  return out;
}

std::optional<std::string> reference_decode(std::string_view text) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
    if (c == '=') break;
    const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
    if (!at) return std::nullopt;
    acc = (acc << 6 | static_cast<unsigned>(at - kAlphabet)) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  return out;
}

void check_decodes_to(std::string_view encoded, std::string_view expected, const char* what) {
  const auto decoded = tamvo::app::decode_base64_chunk(encoded);
  tamvo::fuzz::check(decoded && decoded->view() == expected, what,
                     "encoded " + tamvo::fuzz::printable(encoded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);

  const auto decoded = tamvo::app::decode_base64_chunk(input);
  const auto expected = reference_decode(input);
  tamvo::fuzz::check(decoded.ok() == expected.has_value(),
                     "the decoder fails exactly where the reference does",
                     "input " + tamvo::fuzz::printable(input));
  if (decoded) {
    tamvo::fuzz::check(decoded->view() == *expected, "the decoder agrees with the reference",
                       "input " + tamvo::fuzz::printable(input));
  }

  check_decodes_to(encode(input, true), input, "padded encoding round-trips");
  check_decodes_to(encode(input, false), input, "unpadded encoding round-trips");
  std::string wrapped = encode(input, true);
  for (std::size_t at = 76; at < wrapped.size(); at += 78) wrapped.insert(at, "\r\n");
  check_decodes_to(wrapped, input, "line-wrapped encoding round-trips");

  if (const auto strict = tamvo::app::decode_base64_strict(encode(input, true)); !input.empty()) {
    tamvo::fuzz::check(strict && std::string_view(reinterpret_cast<const char*>(strict->data()),
                                                  strict->size()) == input,
                       "the strict decoder reads canonical base64 back",
                       "input " + tamvo::fuzz::printable(input));
  }
  (void)tamvo::app::decode_base64_strict(input);
  return 0;
}
