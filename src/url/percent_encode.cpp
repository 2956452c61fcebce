/*
 * Encodes and decodes percent escapes with a lookup table built at compile time. Each byte value
 * has one entry whose bits name the sets it belongs to, so a membership test is one lookup and one
 * mask. Encoding copies untouched stretches whole and writes escapes between them; decoding is a
 * single pass.
 */
#include "url/percent_encode.hpp"

#include <array>

#include "url/ascii.hpp"

namespace tamvo::url {
namespace {

// One bit per set and byte; every set is a superset of the one listed before it except
// Fragment and SpecialQuery, which branch off C0Control and Query.
struct SetTable {
  std::array<std::uint8_t, 256> bits{};

  constexpr void add(EncodeSet set, std::string_view chars) {
    for (char c : chars) bits[static_cast<unsigned char>(c)] |= bit(set);
  }
  static constexpr std::uint8_t bit(EncodeSet set) {
    // The enumerator's value is the bit position, so the eight sets exactly fill the byte; a ninth
    // would need a wider entry type.
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(set));
  }

  constexpr SetTable() {
    for (unsigned b = 0; b < 256; ++b) {
      // All eight bits at once: control bytes, DEL and non-ASCII bytes are in every set.
      if (b < 0x20 || b > 0x7e) bits[b] = 0xff;
    }
    constexpr std::string_view fragment = " \"<>`";
    constexpr std::string_view query = " \"#<>";
    constexpr std::string_view path_extra = "?`{}";
    constexpr std::string_view userinfo_extra = "/:;=@[\\]^|";
    constexpr std::string_view component_extra = "$%&+,";
    constexpr std::string_view form_extra = "!'()~";
    // Fragment is filled on its own because it has the backtick but not '#'.
    add(EncodeSet::Fragment, fragment);
    for (EncodeSet s : {EncodeSet::Query, EncodeSet::SpecialQuery, EncodeSet::Path,
                        EncodeSet::Userinfo, EncodeSet::Component, EncodeSet::FormUrlencoded}) {
      add(s, query);
    }
    add(EncodeSet::SpecialQuery, "'");
    for (EncodeSet s :
         {EncodeSet::Path, EncodeSet::Userinfo, EncodeSet::Component, EncodeSet::FormUrlencoded}) {
      add(s, path_extra);
    }
    for (EncodeSet s : {EncodeSet::Userinfo, EncodeSet::Component, EncodeSet::FormUrlencoded}) {
      add(s, userinfo_extra);
    }
    for (EncodeSet s : {EncodeSet::Component, EncodeSet::FormUrlencoded}) {
      add(s, component_extra);
    }
    add(EncodeSet::FormUrlencoded, form_extra);
  }
};

constexpr SetTable kSets{};
constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  return (kSets.bits[byte] & SetTable::bit(set)) != 0;
}

void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set,
                            bool space_as_plus) {
  const std::uint8_t mask = SetTable::bit(set);
  std::size_t run = 0;  // start of the pending run of bytes that need no encoding
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto b = static_cast<unsigned char>(input[i]);
    // Tested before the table, so a space becomes '+' even for a set that does not contain it. A
    // literal '+' is escaped only by Component and FormUrlencoded.
    const bool plus = space_as_plus && b == ' ';
    if (!plus && (kSets.bits[b] & mask) == 0) continue;
    // Flush what came before this byte and restart the run after it: "a b" appends "a", then
    // "%20", and the final append adds "b".
    out.append(input.data() + run, i - run);
    run = i + 1;
    if (plus) {
      out.push_back('+');
    } else {
      const char enc[3] = {'%', kHex[b >> 4], kHex[b & 0xf]};
      out.append(enc, 3);
    }
  }
  out.append(input.data() + run, input.size() - run);
}

std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus) {
  std::string out;
  out.reserve(input.size());
  append_percent_encoded(out, input, set, space_as_plus);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Both digits must lie inside the input, so a cut-off "%4" is copied as it stands.
    if (input[i] == '%' && i + 2 < input.size()) {
      const int hi = hex_digit_value(input[i + 1]);
      const int lo = hex_digit_value(input[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // Skips the two digits, and the decoded byte is not looked at again: "%2541" gives "%41",
        // not "A".
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

}  // namespace tamvo::url
