#include "main/base64.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tamvo::app {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the fast path stores little-endian words");

constexpr std::uint8_t kSkip = 0x40;
constexpr std::uint8_t kPad = 0x41;
constexpr std::uint8_t kBad = 0x42;

constexpr std::array<std::uint8_t, 256> make_values() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kBad;
  for (int i = 0; i < 26; ++i) {
    t['A' + i] = static_cast<std::uint8_t>(i);
    t['a' + i] = static_cast<std::uint8_t>(26 + i);
  }
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::uint8_t>(52 + i);
  t['+'] = 62;
  t['/'] = 63;
  t['\t'] = t['\n'] = t['\r'] = t[' '] = kSkip;
  t['='] = kPad;
  return t;
}

constexpr auto kValues = make_values();

// Every symbol's value pre-shifted to its place in a 24-bit group; anything else sets the top
// byte, so that one OR over a group tells whether the fast path may take it.
constexpr std::uint32_t kNotSymbol = 0xff000000u;

constexpr std::array<std::uint32_t, 256> make_shifted(int shift) {
  std::array<std::uint32_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    t[c] = kValues[c] < 64 ? std::uint32_t{kValues[c]} << shift : kNotSymbol;
  }
  return t;
}

constexpr auto kShift18 = make_shifted(18);
constexpr auto kShift12 = make_shifted(12);
constexpr auto kShift6 = make_shifted(6);
constexpr auto kShift0 = make_shifted(0);

inline std::uint32_t group_of(const unsigned char* p) {
  return kShift18[p[0]] | kShift12[p[1]] | kShift6[p[2]] | kShift0[p[3]];
}

// Decodes runs of plain symbols, 16 at a time (four groups into 12 bytes), and stops before the
// first run of 16 that holds anything else. The output needs 4 bytes of slack past its end.
inline void decode_plain_runs(const unsigned char* in, std::size_t len, std::size_t& i,
                              unsigned char* out, std::size_t& o) {
  while (i + 16 <= len) {
    const unsigned char* p = in + i;
    const std::uint32_t a = group_of(p);
    const std::uint32_t b = group_of(p + 4);
    const std::uint32_t c = group_of(p + 8);
    const std::uint32_t d = group_of(p + 12);
    if ((a | b | c | d) & kNotSymbol) return;
    const std::uint32_t wa = __builtin_bswap32(a << 8);
    const std::uint32_t wb = __builtin_bswap32(b << 8);
    const std::uint32_t wc = __builtin_bswap32(c << 8);
    const std::uint32_t wd = __builtin_bswap32(d << 8);
    unsigned char* q = out + o;
    std::memcpy(q, &wa, 4);
    std::memcpy(q + 3, &wb, 4);
    std::memcpy(q + 6, &wc, 4);
    std::memcpy(q + 9, &wd, 4);
    i += 16;
    o += 12;
  }
}

}  // namespace

Result<ByteBuffer> decode_base64_chunk(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size();
  // Room for every complete group, the last partial one and the fast path's slack.
  ByteBuffer buffer(len / 4 * 3 + 3 + 4);
  unsigned char* out = buffer.data();
  std::size_t i = 0;
  std::size_t o = 0;
  std::uint32_t acc = 0;
  unsigned pending = 0;  // symbols of the current group read so far
  for (;;) {
    if (pending == 0) decode_plain_runs(in, len, i, out, o);
    if (i >= len) break;
    const std::uint8_t v = kValues[in[i++]];
    if (v < 64) {
      acc = (acc << 6) | v;
      if (++pending == 4) {
        out[o] = static_cast<unsigned char>(acc >> 16);
        out[o + 1] = static_cast<unsigned char>(acc >> 8);
        out[o + 2] = static_cast<unsigned char>(acc);
        o += 3;
        pending = 0;
        acc = 0;
      }
    } else if (v == kSkip) {
      continue;
    } else if (v == kPad) {
      break;
    } else {
      return fail("bad base64");
    }
  }
  if (pending == 2) {
    out[o++] = static_cast<unsigned char>(acc >> 4);
  } else if (pending == 3) {
    out[o++] = static_cast<unsigned char>(acc >> 10);
    out[o++] = static_cast<unsigned char>(acc >> 2);
  }
  buffer.set_size(o);
  return buffer;
}

Result<std::vector<unsigned char>> decode_base64_strict(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return fail("bad base64");
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<unsigned char> out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t acc = 0;
  const std::size_t symbols = text.size() - padding;
  for (std::size_t i = 0; i < symbols; ++i) {
    const std::uint8_t v = kValues[static_cast<unsigned char>(text[i])];
    if (v >= 64) return fail("bad base64");
    acc = (acc << 6) | v;
    if (i % 4 == 3) {
      out.push_back(static_cast<unsigned char>(acc >> 16));
      out.push_back(static_cast<unsigned char>(acc >> 8));
      out.push_back(static_cast<unsigned char>(acc));
      acc = 0;
    }
  }
  if (padding == 2) {
    if (acc & 0xf) return fail("bad base64");
    out.push_back(static_cast<unsigned char>(acc >> 4));
  } else if (padding == 1) {
    if (acc & 0x3) return fail("bad base64");
    out.push_back(static_cast<unsigned char>(acc >> 10));
    out.push_back(static_cast<unsigned char>(acc >> 2));
  }
  return out;
}

}  // namespace tamvo::app
