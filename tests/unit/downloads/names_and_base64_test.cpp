/*
 * Pins how proposed installer names are cleaned or refused, and how the two base64 decoders
 * behave. The name check and the strict decoder are held to tables of cases. The lenient chunk
 * decoder is also compared with a slow decoder written here, first on seeded random text and then
 * with each byte value put at many places of a long run. A failure in those comparisons means that
 * the two decoders disagree, so both need a look before either is changed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "main/base64.hpp"
#include "main/installer_name.hpp"

namespace tamvo::app {
namespace {

// One text field serves both outcomes: it holds the cleaned name when `accepted` is true and the
// exact error text when it is false.
struct NameCase {
  std::string proposed;
  std::string cleaned_or_error;
  bool accepted;
};

TEST(InstallerName, CleansOrRefusesProposedNames) {
  // The table uses this stem on both sides of the length limit: 128 bytes pass, and the same name
  // with one more "a" in front, 129 bytes, is a bad name.
  const std::string stem128 = std::string(124, 'a');  // + ".deb" = 128 bytes
  // Only the part after the last slash or backslash counts, characters such as spaces, brackets
  // and non-ASCII letters are dropped, and dots at the ends go. A name with nothing left is "bad",
  // while one that keeps some text but lacks a known ending is "unsupported".
  const NameCase cases[] = {
      {"../../Setup.EXE", "Setup.EXE", true},
      {"C:\\dl\\tool.msi", "tool.msi", true},
      {"my app (2).deb", "myapp2.deb", true},
      {"Tool.AppImage.", "Tool.AppImage", true},
      {"..Tool.appimage...", "Tool.appimage", true},
      {"n\u00e4me\u062a.Deb", "nme.Deb", true},
      {"a/b\\c/x_y-1.2.exe", "x_y-1.2.exe", true},
      {stem128 + ".deb", stem128 + ".deb", true},
      {"downloads/", "bad installer name", false},
      {"...", "bad installer name", false},
      {"", "bad installer name", false},
      {"\u00e4\u00f6", "bad installer name", false},
      {"a" + stem128 + ".deb", "bad installer name", false},
      {".deb", "unsupported installer kind", false},
      {"tool.tar.gz", "unsupported installer kind", false},
      {"tool.deb.txt", "unsupported installer kind", false},
      {"toolexe", "unsupported installer kind", false},
  };
  for (const auto& c : cases) {
    auto result = check_installer_name(c.proposed);
    // Must stop the test on a mismatch, because the next line reads the value or the error
    // depending on what the case expects.
    ASSERT_EQ(result.ok(), c.accepted) << c.proposed;
    EXPECT_EQ(c.accepted ? result.value() : result.error(), c.cleaned_or_error) << c.proposed;
  }
}

// The accumulator algorithm exactly as the page relies on it, byte by byte; the fast decoder
// must give the same answer for every input.
std::optional<std::string> reference_decode(const std::string& text) {
  std::string out;
  unsigned acc = 0;
  unsigned bits = 0;
  for (unsigned char c : text) {
    int v;
    // White space is skipped and "=" ends the reading with success, so "QUI=!!!" gives "AB"
    // without its tail being looked at. Any other byte, \v and \f included, refuses the whole
    // text.
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
      continue;
    else if (c == '=')
      break;
    else
      return std::nullopt;
    // At most 12 low bits are still needed after a shift, so cutting to 16 loses nothing. For
    // "QUI" the values 16, 20 and 8 make acc 16, 1044 and 1288; 1044 >> 4 is 65 ("A"), and the low
    // byte of 1288 >> 2 is 66 ("B").
    acc = ((acc << 6) | unsigned(v)) & 0xffff;
    // `bits` runs through 0, 6, 4, 2 and back to 0, so only the first symbol of each group of four
    // yields no byte. Bits left over at the end are dropped, which is why "Q" decodes to an empty
    // text.
    if (bits < 2) {
      bits += 6;
    } else {
      bits -= 2;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  return out;
}

TEST(Base64Chunk, DecodesLenientlyAsThePageSendsIt) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"QUJD", "ABC"},
      {"QUI=", "AB"},
      {"QUI", "AB"},
      {"QQ", "A"},
      {"Q", ""},
      {"", ""},
      {"QU JD\r\n", "ABC"},
      {"\tQ U\nJ\rD ", "ABC"},
      {"QUI=!!!", "AB"},
      {"QUJD=QUJD", "ABC"},
      {"QUJDQUJDQUJDQUJDQUJD", "ABCABCABCABCABC"},
      {"QUJDQUJDQUJDQUJDQUJDQUJDQUJDQUJDQUI=", "ABCABCABCABCABCABCABCABCAB"},
      {"QU-D", std::nullopt},
      {"QU_D", std::nullopt},
      {"QUJD\vQUJD", std::nullopt},
      {"QUJD\fQUJD", std::nullopt},
      {"QUJD\xc3\xa4", std::nullopt},
      {std::string("QU\0D", 4), std::nullopt},
      {"QUJDQUJDQUJDQUJDQUJDQUJDQUJDQU-D", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    auto decoded = decode_base64_chunk(text);
    if (!expected) {
      ASSERT_FALSE(decoded.ok()) << text;
      EXPECT_EQ(decoded.error(), "bad base64");
    } else {
      ASSERT_TRUE(decoded.ok()) << text;
      EXPECT_EQ(decoded->view(), *expected) << text;
    }
  }
}

TEST(Base64Chunk, MatchesTheByteByByteAlgorithmOnMixedInput) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string rare = " \t\r\n=-\v\x80";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 200);
    for (int i = 0; i < length; ++i) {
      // About one symbol in 40 is a rare one, which leaves clean stretches of many lengths between
      // white space, padding and refused bytes.
      text.push_back(rng() % 40 == 0 ? rare[rng() % rare.size()] : alphabet[rng() % 64]);
    }
    const auto expected = reference_decode(text);
    auto decoded = decode_base64_chunk(text);
    ASSERT_EQ(decoded.ok(), expected.has_value()) << text;
    if (expected) {
      ASSERT_EQ(decoded->view(), *expected) << text;
    }
  }
}

// Long runs take the wide paths: every symbol must read right there, and every other byte at
// any place of a run must stop them.
TEST(Base64Chunk, ReadsEveryByteAtEveryPlaceOfALongRun) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The run has 192 symbols, with the alphabet reversed in the middle so that symbols also turn up
  // at other offsets.
  const std::string run = alphabet + std::string(alphabet.rbegin(), alphabet.rend()) + alphabet;
  for (std::size_t place = 0; place < 70; ++place) {
    // An int is needed here: an unsigned char would wrap from 255 to 0 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = run;
      text[place] = static_cast<char>(byte);
      const auto expected = reference_decode(text);
      auto decoded = decode_base64_chunk(text);
      ASSERT_EQ(decoded.ok(), expected.has_value()) << place << " " << byte;
      if (expected) {
        ASSERT_EQ(decoded->view(), *expected) << place << " " << byte;
      }
    }
  }
}

TEST(Base64Strict, AcceptsOnlyCanonicalPaddedText) {
  // Unused bits must be zero: "QQ==" is fine, but "R" is 17, whose low four bits are 0001, so
  // "QR==" is refused. Empty text is refused too, unlike in the chunk decoder.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"QUJD", "ABC"},         {"QUI=", "AB"},
      {"QQ==", "A"},           {"QUI", std::nullopt},
      {"QUJ=", std::nullopt},  {"QR==", std::nullopt},
      {"QU I=", std::nullopt}, {"QUI=QUJD", std::nullopt},
      {"Q===", std::nullopt},  {"", std::nullopt},
      {"QU-D", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    auto decoded = decode_base64_strict(text);
    ASSERT_EQ(decoded.ok(), expected.has_value()) << text;
    if (expected) {
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *expected) << text;
    }
  }
}

}  // namespace
}  // namespace tamvo::app
