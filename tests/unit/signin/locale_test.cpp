#include "shared-signin/src/locale.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tamvo::signin {
namespace {

TEST(SigninPersianLocale, Table) {
  struct Case {
    std::string tag;
    bool persian;
  };
  const Case cases[] = {
      {"fa", true},
      {"FA_ir", true},
      {"fa-Arab-IR", true},
      {"pes_IR@latin", true},
      {"prs.UTF-8", true},
      {"per", true},
      {"FAS", true},
      {"  fa\t\n", true},
      {"\u00a0fa\u3000", true},     // no-break space and ideographic space
      {"\u2003fa_IR\u2029", true},  // em space, paragraph separator
      {"far", false},
      {"f", false},
      {"persian", false},
      {"fa IR", false},
      {"_IR", false},
      {"", false},
      {"   ", false},
      {" _fa", false},
      {"fa\u200b", false},                  // zero-width space is not White_Space
      {"\xef\xbc\xa6\xef\xbc\xa1", false},  // full-width F A: only ASCII is lower-cased
      {"fa\xff", false},
      {"fa\xc0\xa0", false},  // an overlong space is no space
      {"\xc3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_persian_locale(c.tag), c.persian) << "tag: " << c.tag;
  }
}

TEST(SigninTrimWhitespace, Table) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"\u0085a b\u00a0", "a b"},
      {"\u1680\u2000\u200a x \u2028\u202f\u205f\u3000", "x"},
      {"\u200bx", "\u200bx"},
      {"\xe2\x80", "\xe2\x80"},  // a truncated sequence is not white space
      {"a\xc2", "a\xc2"},
      {"\xc2\xa0\xc2", "\xc2"},
      {"\xe0\x80\xa0x\xc0\xa0", "\xe0\x80\xa0x\xc0\xa0"},  // overlong spaces are not white space
      {"\xe2\x80\xa8\xed\xa0\x80", "\xed\xa0\x80"},        // nor is a surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_unicode_whitespace(c.in), c.out) << "input: " << c.in;
  }
}

}  // namespace
}  // namespace tamvo::signin
