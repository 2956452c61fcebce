// The download file-name check on any bytes. Properties of an accepted name: a plain name of
// 1..128 bytes of [A-Za-z0-9._-] (so no "/", "\" or NUL), neither "." nor "..", no dot at
// either end, a known installer suffix in any case, taken from the last path component only,
// and checking it again gives it back unchanged.
#include <string>

#include "fuzz_check.hpp"
#include "main/installer_name.hpp"

namespace {

bool is_name_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// Whether `part` is `whole` with some bytes left out.
bool is_subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tamvo::fuzz::check;
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const auto name = tamvo::app::check_installer_name(input);
  if (!name) {
    check(name.error() == "bad installer name" || name.error() == "unsupported installer kind",
          "a refusal says why in one of the two texts", tamvo::fuzz::printable(name.error()));
    return 0;
  }
  const std::string& n = *name;
  const std::string detail =
      "input " + tamvo::fuzz::printable(input) + " name " + tamvo::fuzz::printable(n);
  check(!n.empty() && n.size() <= 128, "a name is 1..128 bytes", detail);
  for (char c : n) check(is_name_byte(c), "a name holds only [A-Za-z0-9._-]", detail);
  check(n != "." && n != "..", "a name is never . or ..", detail);
  check(n.front() != '.' && n.back() != '.', "a name has no dot at either end", detail);
  const std::string lower = tamvo::app::ascii_lower(n);
  check(lower.ends_with(".exe") || lower.ends_with(".msi") || lower.ends_with(".appimage") ||
            lower.ends_with(".deb"),
        "a name ends in a known installer suffix", detail);
  const auto slash = input.find_last_of("/\\");
  const std::string_view last = slash == std::string_view::npos ? input : input.substr(slash + 1);
  check(is_subsequence(n, last), "a name comes from the last path component only", detail);
  const auto again = tamvo::app::check_installer_name(n);
  check(again && *again == n, "checking a name again keeps it", detail);
  return 0;
}
