// The signed-out marker's number on any bytes, against a reference: after trimming Unicode
// white space, an optional "+" or "-" and one or more decimal digits whose value fits int64.
#include <optional>
#include <string>

#include "fuzz_check.hpp"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const auto value = tamvo::signin::parse_signed_out_at(input);
  const auto expected = reference(input);
  const std::string detail = "input " + tamvo::fuzz::printable(input);
  tamvo::fuzz::check(value.has_value() == expected.has_value(),
                     "the marker is read exactly when the reference reads it", detail);
  if (value) tamvo::fuzz::check(*value == *expected, "the marker's value is right", detail);
  if (value) {
    // The value that follows never goes backwards and never overflows.
    const auto next = tamvo::signin::next_signed_out_at(*value, *value);
    tamvo::fuzz::check(next >= *value, "the next marker value does not go backwards", detail);
  }
  return 0;
}
