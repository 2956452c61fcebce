/*
 * Turns raw host text into its serialised form, or nothing when it is invalid. Bracketed text goes
 * to the IPv6 parser, hosts of non-special schemes are only checked and percent-encoded, and the
 * rest are percent-decoded and mapped to ASCII. The IPv4 test comes after that mapping, so digits
 * written as escapes or in full width still count as an address. The only lasting state is the ICU
 * converter, opened on first use.
 */
#include "url/host.hpp"

#include <unicode/uidna.h>

#include <memory>

#include "shared-signin/src/base/utf8.hpp"
#include "url/ascii.hpp"
#include "url/percent_encode.hpp"

namespace tamvo::url {
namespace {

// '%' is left out on purpose of this set, so an opaque host may carry escapes; the domain check
// below adds it.
bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Applied to decoded names. Decoding runs once, so "%2541" arrives as "%41" and is refused for its
// '%'.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1f || c == '%' || c == 0x7f;
}

// The IPv4 number parser. Values above 2^32 are clamped: any of them is out of range anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  // The prefix goes after the empty check, so a bare "0x" gives 0. A lone "0" stays decimal, "010"
  // gives 8 and "08" fails, as 8 is no octal digit.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  std::uint64_t value = 0;
  constexpr std::uint64_t kCap = std::uint64_t{1} << 40;
  for (char c : input) {
    int d = hex_digit_value(c);
    if (d < 0 || static_cast<unsigned>(d) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(d);
    // Clamping at each digit keeps the next multiplication far below 64 bits, however long the
    // input is.
    if (value > kCap) value = kCap;
  }
  return value;
}

bool ends_in_a_number(std::string_view input) {
  if (input.empty()) return false;
  std::string_view rest = input;
  if (rest.back() == '.') rest.remove_suffix(1);
  const auto dot = rest.rfind('.');
  std::string_view last = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits = all_digits && is_ascii_digit(c);
  // Digits alone are enough, even where the number parser would refuse them: "a.09" counts as
  // ending in a number, so parse_host then rejects it instead of taking it for a domain.
  if (all_digits) return true;
  return parse_ipv4_number(last).has_value();
}

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// The converter is immutable once opened and ICU allows concurrent use of a const UIDNA.
const UIDNA* uts46() {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* p =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    // A failed open leaves null here for the life of the process, and domain_to_ascii_icu then
    // refuses every name.
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? p : nullptr);
  }();
  return idna.get();
}

// Errors that UTS #46 reports but that URL hosts do not care about: hyphen rules
// (CheckHyphens is off) and DNS lengths (VerifyDnsLength is off).
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Looks at the start of each label in either case, so "a.XN--b" matches but "axn--b" does not.
// Such labels need ICU's validation, which lower-casing alone would skip.
bool has_xn_label(std::string_view domain) {
  std::size_t start = 0;
  while (start <= domain.size()) {
    if (domain.size() - start >= 4 && ascii_lower(domain[start]) == 'x' &&
        ascii_lower(domain[start + 1]) == 'n' && domain[start + 2] == '-' &&
        domain[start + 3] == '-') {
      return true;
    }
    const auto dot = domain.find('.', start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return false;
}

// Runs after the mapping because mapping can produce forbidden characters: a full-width slash
// becomes '/'.
std::optional<std::string> finish_domain(std::string ascii) {
  if (ascii.empty()) return std::nullopt;
  for (char c : ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return ascii;
}

// An empty opaque host is valid and gives an empty string, unlike an empty domain.
std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return percent_encode(input, EncodeSet::C0Control);
}

}  // namespace

std::optional<std::string> domain_to_ascii_icu(std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || !is_valid_utf8(domain)) return std::nullopt;
  std::string out(domain.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t n =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    // On overflow ICU returns the length it needs, so the second attempt gets a buffer of that
    // size plus one.
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<std::size_t>(n) + 1, '\0');
      continue;
    }
    // ICU reports bad labels in info.errors while status stays successful, so both must be tested.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    return finish_domain(std::move(out));
  }
  return std::nullopt;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii || has_xn_label(domain)) return domain_to_ascii_icu(domain);
  std::string out(domain);
  for (char& c : out) c = ascii_lower(c);
  return finish_domain(std::move(out));
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::string_view parts[4];
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    const auto dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (dot == std::string_view::npos) {
      // A trailing empty part (a final dot) is dropped, unless it is the only part.
      if (!(part.empty() && count > 0)) {
        if (count == 4) return std::nullopt;
        parts[count++] = part;
      }
      break;
    }
    if (count == 4) return std::nullopt;
    parts[count++] = part;
    start = dot + 1;
  }
  std::uint64_t numbers[4];
  for (std::size_t i = 0; i < count; ++i) {
    auto n = parse_ipv4_number(parts[i]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last part must fit the remaining 5 - count bytes: below 2^8 with four parts, below 2^32
  // with one. count is at least 1 here, since even empty input stores one part.
  if (numbers[count - 1] >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// Fills pieces from the left and notes in `compress` the index just after the "::" gap; the pieces
// behind the gap are moved to the right end once the input is used up.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    // The gap takes up one piece itself, so "::" stands for at least one zero piece.
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && hex_digit_value(at(p)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hexadecimal belong to a dotted IPv4 tail, so step back and read
      // them again as decimal. The tail fills two pieces, hence the limit of 6 below.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(at(p))) return std::nullopt;
        while (is_ascii_digit(at(p))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A digit after a leading zero is refused, so "01" fails here although parse_ipv4
            // accepts it as octal.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal numbers share a piece: 127 and 0 give 127 * 256 + 0 = 0x7f00. The piece
        // index moves on after the second and the fourth.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      // A single colon must be followed by something, so "1:" fails.
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // For "1::2", compress is 2 and piece is 3, so one swap moves the 2 from index 2 to index 7
    // and leaves zeros between.
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

void append_ipv4(std::string& out, std::uint32_t address) {
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((address >> (8 * i)) & 0xff);
    if (i != 0) out.push_back('.');
  }
}

void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1;
  // Starting at 1 means a single zero piece is never compressed, and the strict comparison below
  // keeps the first of equal runs.
  int best = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  constexpr char kHex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (compress == i) {
      // An earlier piece has already written its own colon, so one more completes the "::"; at
      // index 0 both are needed.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned v = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned d = (v >> shift) & 0xf;
      // Leading zeros are dropped, but the last digit is always written, so a zero piece prints as
      // "0".
      if (d != 0 || started || shift == 0) {
        out.push_back(kHex[d]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
}

std::optional<std::string> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    std::string out = "[";
    append_ipv6(out, *address);
    out.push_back(']');
    return out;
  }
  if (!special) return parse_opaque_host(input);
  std::optional<std::string> ascii;
  if (input.find('%') == std::string_view::npos) {
    ascii = domain_to_ascii(input);
  } else {
    ascii = domain_to_ascii(percent_decode(input));
  }
  if (!ascii) return std::nullopt;
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return std::nullopt;
    std::string out;
    append_ipv4(out, *address);
    return out;
  }
  return ascii;
}

}  // namespace tamvo::url
