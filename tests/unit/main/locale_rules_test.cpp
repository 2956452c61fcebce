// The display name and the boot language, both chosen from the locale variables.
#include <gtest/gtest.h>

#include "main/boot_language.hpp"
#include "main/display_name.hpp"
#include "scoped_env.hpp"

namespace tamvo::app {
namespace {

using test::ScopedEnv;

// Neither byte can occur in UTF-8, so a variable holding this text must be treated as if it were
// not set.
const std::string kNotUtf8 = "\xff\xfe";
// Expands inside the braces of ScopedEnv's first argument. Clearing all four names keeps the
// locale of the machine running the tests out of the results; a further variable read by the
// locale rules has to be added here.
#define LOCALE_VARS "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"

TEST(DisplayName, PersianNameIsTenCharactersWithZeroWidthNonJoinerSeventh) {
  const std::string name = persian_display_name();
  // Nine letters of two bytes plus a joiner of three: 18 + 3 = 21 bytes. The joiner is invisible
  // in most editors, so its loss would be easy to miss without these checks.
  EXPECT_EQ(name.size(), 21u);
  EXPECT_EQ(name, "\u0641\u0648\u0644\u0627\u0631\u06cc\u200c\u0647\u0627\u06cc");
  // The seventh character: the six before it are two bytes each.
  EXPECT_EQ(name.substr(12, 3), "\xe2\x80\x8c");
  EXPECT_EQ(latin_display_name(), "Folari");
}

// The text in what labels a failure; persian tells which of the two names is expected.
struct NameCase {
  const char* what;
  ScopedEnv::Values env;
  bool persian;
};

TEST(DisplayName, FollowsLocaleAndLanguage) {
  // The first of LC_ALL, LC_MESSAGES and LANG that is neither blank nor invalid gives the locale.
  // With no locale, or with C or POSIX, LANGUAGE has no say. Otherwise its first non-blank entry
  // replaces the locale: LANG=fa_IR.UTF-8 with LANGUAGE=en_US:fa yields en_US and so the Latin
  // name. The language part must then match a Persian code whole and in any case, so "FA_ir"
  // counts and "far" does not.
  const NameCase cases[] = {
      {"nothing set", {}, false},
      {"LANGUAGE alone is not a locale", {{"LANGUAGE", "fa"}}, false},
      {"C.UTF-8 ignores LANGUAGE", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fa"}}, false},
      {"C ignores LANGUAGE", {{"LANG", "C"}, {"LANGUAGE", "fa"}}, false},
      {"POSIX ignores LANGUAGE", {{"LANG", "POSIX"}, {"LANGUAGE", "fa"}}, false},
      {"POSIX with a suffix is ordinary", {{"LANG", "POSIX.UTF-8"}, {"LANGUAGE", "fa"}}, true},
      {"lower-case c is ordinary", {{"LANG", "c"}, {"LANGUAGE", "fa"}}, true},
      {"blank-padded C is still C", {{"LANG", " C "}, {"LANGUAGE", "fa"}}, false},
      {"empty LC_ALL is passed over", {{"LC_ALL", ""}, {"LC_MESSAGES", "fa_IR.UTF-8"}}, true},
      {"blank LC_ALL is passed over", {{"LC_ALL", " \t"}, {"LC_MESSAGES", "fa_IR.UTF-8"}}, true},
      {"non-UTF-8 LC_ALL is absent", {{"LC_ALL", kNotUtf8}, {"LANG", "fa_IR"}}, true},
      {"LC_ALL wins over LANG", {{"LC_ALL", "en_US"}, {"LANG", "fa_IR"}}, false},
      {"LANGUAGE replaces the locale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "fa:en"}}, true},
      {"first LANGUAGE entry wins", {{"LANG", "fa_IR.UTF-8"}, {"LANGUAGE", "en_US:fa"}}, false},
      {"empty LANGUAGE uses the locale", {{"LANG", "fa_IR"}, {"LANGUAGE", ""}}, true},
      {"blank LANGUAGE uses the locale", {{"LANG", "fa_IR"}, {"LANGUAGE", "  "}}, true},
      {"colons-only LANGUAGE uses the locale", {{"LANG", "fa_IR"}, {"LANGUAGE", ":::"}}, true},
      {"empty entries are skipped", {{"LANG", "en_US"}, {"LANGUAGE", ": :fa"}}, true},
      {"non-UTF-8 LANGUAGE is absent", {{"LANG", "fa_IR"}, {"LANGUAGE", kNotUtf8}}, true},
      {"fas_IR", {{"LANG", "fas_IR"}}, true},
      {"FA_ir", {{"LANG", "FA_ir"}}, true},
      {"fa-Arab-IR", {{"LANG", "fa-Arab-IR"}}, true},
      {"pes_IR@latin", {{"LANG", "pes_IR@latin"}}, true},
      {"prs.UTF-8", {{"LANG", "prs.UTF-8"}}, true},
      {"far", {{"LANG", "far"}}, false},
      {"persian", {{"LANG", "persian"}}, false},
      {"fa IR", {{"LANG", "fa IR"}}, false},
      {"_IR", {{"LANG", "_IR"}}, false},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so the old values return at the end of the iteration and no row sees
    // the variables of the one before.
    ScopedEnv env({LOCALE_VARS}, c.env);
    EXPECT_EQ(display_name_for_locale(), c.persian ? persian_display_name() : latin_display_name())
        << c.what;
  }
}

// An empty expected text means that no boot language was found.
struct LangCase {
  ScopedEnv::Values env;
  const char* expected;
};

TEST(BootLanguage, FirstVariableWithTwoByteCode) {
  // The rules differ from those of the display name. C or POSIX does not end the search:
  // LC_ALL=C.UTF-8 is passed over and LANG=fa_IR.UTF-8 gives "fa". LANGUAGE is not consulted, a
  // three-letter code such as "fas" gives nothing, and blanks are not trimmed, so " fa" gives
  // nothing either.
  const LangCase cases[] = {
      {{}, ""},
      {{{"LC_ALL", "C.UTF-8"}, {"LANG", "fa_IR.UTF-8"}}, "fa"},
      {{{"LANG", "fas_IR"}}, ""},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "de@euro"}}, "de"},
      {{{"LANG", "EN_us"}}, "en"},
      {{{"LANG", "pt-BR"}}, "pt"},
      {{{"LANG", " fa"}}, ""},
      {{{"LANG", "fa"}}, "fa"},
      {{{"LANGUAGE", "de"}, {"LANG", "C"}}, ""},
      {{{"LC_ALL", "POSIX"}, {"LC_MESSAGES", "it_IT"}}, "it"},
      {{{"LC_ALL", kNotUtf8}, {"LANG", "sv_SE"}}, "sv"},
      {{{"LC_MESSAGES", "nb.UTF-8"}, {"LANG", "fa"}}, "nb"},
  };
  for (const auto& c : cases) {
    ScopedEnv env({LOCALE_VARS}, c.env);
    std::string seen;
    // Rows have no label, so the variables that were set serve as the failure message.
    for (const auto& [name, value] : c.env) seen += name + "=" + value.value_or("") + " ";
    EXPECT_EQ(boot_language(), c.expected) << seen;
  }
}

}  // namespace
}  // namespace tamvo::app
