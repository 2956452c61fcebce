/*
 * Checks the validation of UTF-8, the replacement of ill-formed bytes and the length of a leading
 * sequence.
 */
#include "shared-signin/src/base/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8, AcceptsWellFormedTextOnly) {
  EXPECT_TRUE(tamvo::is_valid_utf8(""));
  EXPECT_TRUE(tamvo::is_valid_utf8(std::string(1000, 'a') + "\xd9\x81\xd9\x88 \xf0\x9f\x98\x80" +
                                   std::string(13, 'b')));
  // In turn: a lone continuation byte, a sequence cut off at the end, an overlong form, a
  // surrogate, a value above U+10FFFF, and a byte that UTF-8 never uses.
  for (const char* bad : {"\x80", "abcdefgh\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                          "12345678\xff"
                          "12345678"})
    EXPECT_FALSE(tamvo::is_valid_utf8(bad)) << bad;
}

TEST(Utf8, ReplacesEachMaximalIllFormedSubpart) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xff" "b", "a\uFFFD" "b"},
      {"\xe2\x82", "\uFFFD"},                      // a truncated sequence is one subpart
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},      // a surrogate: three
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},    // well-formed stays
      {"\xc0\xaf", "\uFFFD\uFFFD"},                // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(tamvo::replace_invalid_utf8(c.in), c.out) << c.in;
  // The x isn't counted, and a lead byte without its continuation gives 0.
  EXPECT_EQ(tamvo::utf8_sequence_length("\xd9\x81x"), 2u);
  EXPECT_EQ(tamvo::utf8_sequence_length("\xd9"), 0u);
}
