/*
 * Parses JSON by recursive descent over one pair of pointers. value_into looks at the first byte
 * of a value and hands over to the routine for its kind; objects and arrays call value_into again
 * for their contents. Each routine leaves p_ just past what it took, or returns false, which its
 * callers pass straight up, so error_ keeps the message set where parsing stopped. Strings are
 * copied in plain ASCII runs, with escapes and multi-byte sequences handled between them.
 */
#include "shell/ipc/json_reader.hpp"

#include "shared-signin/src/base/utf8.hpp"

#include <cstdint>
#include <cstring>
#include <string>

namespace tamvo::shell::ipc {
namespace {

// Length of the well-formed UTF-8 sequence at `p` (at most `n` bytes), or 0.
std::size_t utf8_sequence(const unsigned char* p, std::size_t n) {
  return utf8_sequence_length(std::string_view(reinterpret_cast<const char*>(p), n));
}

bool plain_byte(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// Eight bytes at once: true when none is a control character, non-ASCII, '"' or '\\'.
bool plain_word(const unsigned char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::uint64_t w;
  // memcpy allows any alignment, but the caller must guarantee eight readable bytes.
  std::memcpy(&w, p, sizeof w);
  std::uint64_t quote = w ^ (kOnes * '"');
  std::uint64_t backslash = w ^ (kOnes * '\\');
  // Each term sets the top bit of a byte that must stop the scan. The first catches bytes from
  // 0x80 up, the second those below 0x20: a newline gives 0x0A - 0x20 = 0xEA, top bit set, while
  // 'A' gives 0x21. The XORs above turn a quote or backslash into zero, which subtracting one
  // makes 0xFF. A borrow can mark a higher byte wrongly, but only when a lower byte is a true hit,
  // so the test against zero stays exact.
  std::uint64_t special = (w & kHigh) | ((w - kOnes * 0x20) & ~w & kHigh) |
                          ((quote - kOnes) & ~quote & kHigh) |
                          ((backslash - kOnes) & ~backslash & kHigh);
  return special == 0;
}

// The lead byte tells the sequence length and each later byte carries six bits: U+20AC becomes E2
// 82 AC. Surrogates and values past U+10FFFF are not checked here; escape_into passes neither.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

  Result<Json> document() {
    Json value;
    if (!value_into(value, 0)) return fail(error_);
    // value_into skips space only before a value, so trailing space is taken here ahead of the end
    // test.
    skip_space();
    if (p_ != end_) return fail("invalid JSON: unexpected text after the value");
    return value;
  }

 private:
  bool failed(const char* what) {
    error_ = std::string("invalid JSON: ") + what;
    return false;
  }

  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool literal(const char* word, Json value, Json& out) {
    std::size_t n = std::strlen(word);
    // Only the prefix is compared: "nullx" passes here, and the leftover x is refused by the
    // caller's next check.
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0)
      return failed("unexpected character");
    p_ += n;
    out = std::move(value);
    return true;
  }

  bool value_into(Json& out, int depth) {
    skip_space();
    if (p_ == end_) return failed("unexpected end of input");
    switch (*p_) {
      case '{':
        // The level is counted on entry to a container, from 0 in document: 256 nested arrays pass
        // and the 257th is refused.
        return object_into(out, depth + 1);
      case '[':
        return array_into(out, depth + 1);
      case '"': {
        std::string s;
        if (!string_into(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        return literal("true", true, out);
      case 'f':
        return literal("false", false, out);
      case 'n':
        return literal("null", nullptr, out);
      default:
        return number_into(out);
    }
  }

  bool object_into(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return failed("nested too deeply");
    ++p_;
    out = Json::object();
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (p_ == end_ || *p_ != '"') return failed("expected a member name");
      std::string key;
      if (!string_into(key)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return failed("expected ':'");
      ++p_;
      Json member;
      if (!value_into(member, depth)) return false;
      out[std::move(key)] = std::move(member);  // a repeated name keeps the last value
      skip_space();
      if (p_ == end_) return failed("unexpected end of input");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      return failed("expected ',' or '}'");
    }
  }

  bool array_into(Json& out, int depth) {
    if (depth > kMaxJsonDepth) return failed("nested too deeply");
    ++p_;
    out = Json::array();
    skip_space();
    // The empty array needs its own test because the loop demands a value: in "[1,]" the bracket
    // after the comma goes to number_into and fails.
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      Json item;
      if (!value_into(item, depth)) return false;
      out.push_back(std::move(item));
      skip_space();
      if (p_ == end_) return failed("unexpected end of input");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      return failed("expected ',' or ']'");
    }
  }

  bool hex4(std::uint32_t& cp) {
    if (end_ - p_ < 4) return failed("bad \\u escape");
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      unsigned char c = *p_++;
      cp <<= 4;
      if (c >= '0' && c <= '9')
        cp |= c - '0';
      else if (c >= 'a' && c <= 'f')
        cp |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        cp |= c - 'A' + 10;
      else
        return failed("bad \\u escape");
    }
    return true;
  }

  bool escape_into(std::string& s) {
    if (p_ == end_) return failed("unexpected end of input");
    unsigned char c = *p_++;
    switch (c) {
      case '"':
        s += '"';
        return true;
      case '\\':
        s += '\\';
        return true;
      case '/':
        s += '/';
        return true;
      case 'b':
        s += '\b';
        return true;
      case 'f':
        s += '\f';
        return true;
      case 'n':
        s += '\n';
        return true;
      case 'r':
        s += '\r';
        return true;
      case 't':
        s += '\t';
        return true;
      case 'u': {
        std::uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return failed("unpaired surrogate escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          std::uint32_t low = 0;
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
            return failed("unpaired surrogate escape");
          p_ += 2;
          if (!hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return failed("unpaired surrogate escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(s, cp);
        return true;
      }
      default:
        return failed("bad escape");
    }
  }

  bool string_into(std::string& s) {
    ++p_;  // the opening quote
    for (;;) {
      // Bulk copy of the plain ASCII run: the hot loop for long base64 texts.
      const unsigned char* run = p_;
      // When a word fails the test, one plain byte is stepped over and the word test is tried
      // again, so the run ends exactly at the first byte that is not plain. Fewer than eight
      // remaining bytes go singly, since plain_word would read past the end.
      for (;;) {
        while (end_ - p_ >= 8 && plain_word(p_)) p_ += 8;
        if (p_ == end_ || !plain_byte(*p_)) break;
        ++p_;
      }
      s.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return failed("unterminated string");
      unsigned char c = *p_;
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        ++p_;
        if (!escape_into(s)) return false;
        continue;
      }
      if (c < 0x20) return failed("control character in string");
      // Quotes, escapes and control characters are dealt with above, so this byte is 0x80 or
      // higher.
      std::size_t len = utf8_sequence(p_, static_cast<std::size_t>(end_ - p_));
      if (len == 0) return failed("ill-formed UTF-8");
      s.append(reinterpret_cast<const char*>(p_), len);
      p_ += len;
    }
  }

  bool number_into(Json& out) {
    // Check the JSON number grammar here; the library then gives it its usual type.
    const unsigned char* start = p_;
    if (p_ != end_ && *p_ == '-') ++p_;
    if (p_ == end_) return failed("unexpected character");
    // A leading zero stands alone: "01" ends the token after the 0, and the caller refuses the 1
    // that is left.
    if (*p_ == '0') {
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    } else {
      return failed("unexpected character");
    }
    if (p_ != end_ && *p_ == '.') {
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return failed("bad number");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return failed("bad number");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    std::string_view token(reinterpret_cast<const char*>(start),
                           static_cast<std::size_t>(p_ - start));
    // The token already fits the grammar, so a discarded result means a value out of the library's
    // range, such as 1e999.
    out = Json::parse(token, nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded()) return failed("bad number");
    return true;
  }

  // Both point into the caller's text, which must stay alive while the Reader runs; parsed strings
  // are copies.
  const unsigned char* p_;
  const unsigned char* end_;
  std::string error_;
};

}  // namespace

// Syntax errors come back as a failed Result and exceptions are turned into one, so callers have a
// single failure path.
Result<Json> read_json(std::string_view text) {
  try {
    return Reader(text).document();
  } catch (const std::exception&) {
    // Only memory exhaustion can get here.
    return fail("invalid JSON: the payload is too large");
  }
}

}  // namespace tamvo::shell::ipc
