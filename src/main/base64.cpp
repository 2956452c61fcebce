#include "main/base64.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)

// Nibble tables of the vector path, derived from the symbol table at compile time. A byte is a
// symbol when its low-nibble entry and its high-nibble entry share no bit: each high nibble
// has one bit of its own class, and the low-nibble entries hold the classes that refuse them.
struct NibbleTables {
  std::array<std::uint8_t, 16> lo{};
  std::array<std::uint8_t, 16> hi{};
  // Added to a symbol to give its value, picked by its high nibble, less one for "/".
  std::array<std::uint8_t, 16> offset{};
};

constexpr NibbleTables make_nibble_tables() {
  NibbleTables t;
  std::array<std::uint16_t, 16> classes{};
  int count = 0;
  for (int h = 0; h < 16; ++h) {
    std::uint16_t valid = 0;
    for (int l = 0; l < 16; ++l) {
      if (kValues[h * 16 + l] < 64) valid = static_cast<std::uint16_t>(valid | 1u << l);
    }
    int k = 0;
    while (k < count && classes[k] != valid) ++k;
    if (k == count) classes[count++] = valid;
    t.hi[h] = static_cast<std::uint8_t>(1u << k);
    for (int l = 0; l < 16; ++l) {
      if (!(valid & 1u << l)) t.lo[l] = static_cast<std::uint8_t>(t.lo[l] | 1u << k);
    }
  }
  for (int c = 0; c < 256; ++c) {
    if (kValues[c] >= 64) continue;
    t.offset[(c >> 4) - (c == '/' ? 1 : 0)] = static_cast<std::uint8_t>(kValues[c] - c);
  }
  return t;
}

constexpr auto kNibbles = make_nibble_tables();

constexpr bool nibble_tables_agree() {
  for (int c = 0; c < 256; ++c) {
    const bool symbol = (kNibbles.lo[c & 15] & kNibbles.hi[c >> 4]) == 0;
    if (symbol != (kValues[c] < 64)) return false;
    const int index = (c >> 4) - (c == '/' ? 1 : 0);
    if (symbol && static_cast<std::uint8_t>(c + kNibbles.offset[index]) != kValues[c]) return false;
  }
  return true;
}
static_assert(nibble_tables_agree(), "the vector path reads symbols as the table does");

__attribute__((target("avx2"))) inline __m256i table_of(const std::array<std::uint8_t, 16>& t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data())));
}

// Thirty-two symbols into 24 bytes per step; stops before the first step that holds anything
// else. The output needs 8 bytes of slack past its end.
__attribute__((target("avx2"))) void decode_plain_runs_avx2(const unsigned char* in,
                                                            std::size_t len, std::size_t& i,
                                                            unsigned char* out, std::size_t& o) {
  const __m256i lo_table = table_of(kNibbles.lo);
  const __m256i hi_table = table_of(kNibbles.hi);
  const __m256i offsets = table_of(kNibbles.offset);
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i slash = _mm256_set1_epi8('/');
  // Each 32-bit word holds four values; merge pairs into 12 bits, then into 24.
  const __m256i merge_pairs = _mm256_set1_epi32(0x01400140);
  const __m256i merge_halves = _mm256_set1_epi32(0x00011000);
  // The three bytes of each word, most significant first, 12 to a 128-bit lane...
  // clang-format off
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                         2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  // clang-format on
  // ... and both lanes' 12 bytes side by side.
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  while (i + 32 <= len) {
    const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
    const __m256i lo = _mm256_and_si256(text, nibble);
    const __m256i refused =
        _mm256_and_si256(_mm256_shuffle_epi8(lo_table, lo), _mm256_shuffle_epi8(hi_table, hi));
    if (!_mm256_testz_si256(refused, refused)) return;
    const __m256i index = _mm256_add_epi8(hi, _mm256_cmpeq_epi8(text, slash));
    const __m256i values = _mm256_add_epi8(text, _mm256_shuffle_epi8(offsets, index));
    const __m256i words =
        _mm256_madd_epi16(_mm256_maddubs_epi16(values, merge_pairs), merge_halves);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, order), join);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), bytes);
    i += 32;
    o += 24;
  }
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

#endif

}  // namespace

Result<ByteBuffer> decode_base64_chunk(std::string_view text) {
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t len = text.size();
  // Room for every complete group, the last partial one and the fast paths' slack.
  ByteBuffer buffer(len / 4 * 3 + 3 + 8);
  unsigned char* out = buffer.data();
  std::size_t i = 0;
  std::size_t o = 0;
  std::uint32_t acc = 0;
  unsigned pending = 0;  // symbols of the current group read so far
  for (;;) {
    if (pending == 0) {
#if defined(__x86_64__)
      if (has_avx2()) decode_plain_runs_avx2(in, len, i, out, o);
#endif
      decode_plain_runs(in, len, i, out, o);
    }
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
