// The signed-out marker's number on any bytes, against a reference: after trimming Unicode
// white space, an optional "+" or "-" and one or more decimal digits whose value fits int64.
// The bytes are also written as a real marker file and read back: 0 for anything unparsable
// or not UTF-8.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz_check.hpp"
#include "shared-signin/src/base/utf8.hpp"
#include "shared-signin/src/locale.hpp"
#include "shared-signin/src/store/marker.hpp"

namespace {

std::optional<std::int64_t> reference(std::string_view text) {
  std::string_view t = tamvo::signin::trim_unicode_whitespace(text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  __int128 value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > (__int128{1} << 63)) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT64_MAX || value < INT64_MIN) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

// A store directory of this run's own (scripts/fuzz gives each run a TMPDIR that it removes).
const std::filesystem::path& store_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tamvo-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void write_marker(std::string_view text) {
  const std::string path = (store_dir() / "signed-out-at").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    std::abort();
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const auto value = tamvo::signin::parse_signed_out_at(input);
  const auto expected = reference(input);
  const std::string detail = "input " + tamvo::fuzz::printable(input);
  tamvo::fuzz::check(value.has_value() == expected.has_value(),
                     "the marker is read exactly when the reference reads it", detail);
  if (value) tamvo::fuzz::check(*value == *expected, "the marker's value is right", detail);
  write_marker(input);
  const std::int64_t stored = tamvo::signin::read_signed_out_at(store_dir());
  const std::int64_t expected_stored = tamvo::is_valid_utf8(input) ? expected.value_or(0) : 0;
  tamvo::fuzz::check(stored == expected_stored, "the marker file reads as its text", detail);
  if (value) {
    // The value that follows never goes backwards and never overflows.
    const auto next = tamvo::signin::next_signed_out_at(*value, *value);
    tamvo::fuzz::check(next >= *value, "the next marker value does not go backwards", detail);
  }
  return 0;
}
