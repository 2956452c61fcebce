#include "main/boot_language.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>

#include "shared-signin/src/base/utf8.hpp"
#include "url/ascii.hpp"

namespace tamvo::app {

std::string boot_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value) continue;
    std::string text(value);
    if (!is_valid_utf8(text)) continue;
    text = text.substr(0, text.find_first_of("_.-@"));
    std::string lower;
    // ICU's case mapping costs about 1 MiB at start-up; ASCII, the usual case, needs none.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; })) {
      for (char c : text) lower += url::ascii_lower(c);
    } else {
      icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    }
    if (lower.size() == 2) return lower;
  }
  return "";
}

}  // namespace tamvo::app
