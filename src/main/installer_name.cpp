#include "main/installer_name.hpp"

#include <array>

#include "url/ascii.hpp"

namespace tamvo::app {

namespace {

constexpr std::size_t kMaxNameBytes = 128;
constexpr std::array<std::string_view, 4> kKnownSuffixes = {".exe", ".msi", ".appimage", ".deb"};

bool is_name_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = url::ascii_lower(c);
  return out;
}

bool ends_with_ascii_ci(std::string_view text, std::string_view lower_suffix) {
  if (text.size() < lower_suffix.size()) return false;
  return ascii_lower(text.substr(text.size() - lower_suffix.size())) == lower_suffix;
}

Result<std::string> check_installer_name(std::string_view proposed) {
  const auto slash = proposed.find_last_of("/\\");
  if (slash != std::string_view::npos) proposed.remove_prefix(slash + 1);

  std::string name;
  name.reserve(proposed.size());
  for (char c : proposed) {
    if (is_name_byte(c)) name.push_back(c);
  }
  const auto first = name.find_first_not_of('.');
  if (first == std::string::npos) return fail("bad installer name");
  name = name.substr(first, name.find_last_not_of('.') - first + 1);
  if (name.size() > kMaxNameBytes) return fail("bad installer name");

  for (auto suffix : kKnownSuffixes) {
    if (ends_with_ascii_ci(name, suffix)) return name;
  }
  return fail("unsupported installer kind");
}

}  // namespace tamvo::app
