#include "main/display_name.hpp"

#include <glib.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "shared-signin/src/base/utf8.hpp"
#include "shared-signin/src/locale.hpp"

namespace tamvo::app {

namespace {

void append_utf8(std::string& out, char32_t c) {
  char buffer[6];
  int n = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
  out.append(buffer, static_cast<std::size_t>(n));
}

std::optional<std::string> read_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  std::string text(value);
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The first non-empty entry of LANGUAGE, each entry trimmed.
std::optional<std::string> language_entry(const std::optional<std::string>& language) {
  if (!language) return std::nullopt;
  std::string_view rest = signin::trim_unicode_whitespace(*language);
  while (true) {
    auto colon = rest.find(':');
    std::string_view entry = signin::trim_unicode_whitespace(rest.substr(0, colon));
    if (!entry.empty()) return std::string(entry);
    if (colon == std::string_view::npos) return std::nullopt;
    rest = rest.substr(colon + 1);
  }
}

}  // namespace

std::string latin_display_name() { return "Folari"; }

std::string persian_display_name() {
  static constexpr char32_t kName[] = {0x0641, 0x0648, 0x0644, 0x0627, 0x0631,
                                       0x06CC, 0x200C, 0x0647, 0x0627, 0x06CC};
  std::string out;
  for (char32_t c : kName) append_utf8(out, c);
  return out;
}

std::string display_name_for_locale() {
  // All four are read before any decision.
  auto language = read_variable("LANGUAGE");
  std::optional<std::string> candidates[] = {read_variable("LC_ALL"), read_variable("LC_MESSAGES"),
                                             read_variable("LANG")};
  std::optional<std::string> locale;
  for (const auto& value : candidates) {
    if (!value) continue;
    std::string_view trimmed = signin::trim_unicode_whitespace(*value);
    if (!trimmed.empty()) {
      locale = std::string(trimmed);
      break;
    }
  }
  if (!locale) return latin_display_name();
  if (*locale == "C" || *locale == "POSIX" || locale->starts_with("C."))
    return latin_display_name();
  std::string tag = language_entry(language).value_or(*locale);
  return signin::is_persian_locale(tag) ? persian_display_name() : latin_display_name();
}

}  // namespace tamvo::app
