// The dispatcher's argument reader on any page payload (read as the transport reads it).
// Properties: each reader, asked for every member and a missing key, answers a value or the
// full rejection text; a value always agrees with the member it came from.
#include <cmath>
#include <limits>
#include <string>

#include "fuzz_check.hpp"
#include "main/args.hpp"
#include "shell/ipc/json_reader.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::shell::Json;
namespace args = tamvo::app::args;

// An arbitrary name: the readers use it only in rejection texts, where check_rejection looks for
// it.
constexpr std::string_view kCommand = "fuzz_cmd";

// A template because the readers return different value types; it needs only the test for success
// and error(). An accepted result passes without a check.
template <typename R>
void check_rejection(const R& result, std::string_view key, const std::string& detail) {
  if (result) return;
  const std::string prefix =
      "invalid args `" + std::string(key) + "` for command `" + std::string(kCommand) + "`: ";
  check(result.error().starts_with(prefix), "a rejection names the key and the command",
        detail + " error " + tamvo::fuzz::printable(result.error()));
}

// Runs every reader on one key. A null member pointer means the payload lacks the key, and the
// expectations follow from the JSON type alone.
void read_key(const tamvo::shell::Payload& payload, const Json* member, std::string_view key,
              const std::string& detail) {
  const bool absent = member == nullptr || member->is_null();
  // Called for crashes only; its text is not compared with anything.
  if (member) (void)args::describe_unexpected(*member);

  const auto text = args::text(payload, kCommand, key);
  check_rejection(text, key, detail);
  // A required text has no empty case: a missing or null member must be rejected here, while the
  // optional readers accept both.
  check(text.ok() == (member && member->is_string()), "a text is read exactly from a string member",
        detail);

  const auto optional_text = args::optional_text(payload, kCommand, key);
  check_rejection(optional_text, key, detail);
  // When absent is false the member pointer is not null, so the short-circuit protects the
  // dereference. The same holds for the two checks of this shape below.
  check(optional_text.ok() == (absent || member->is_string()),
        "an optional text is read from a string, null or nothing", detail);

  const auto f64 = args::optional_f64(payload, kCommand, key);
  check_rejection(f64, key, detail);
  check(f64.ok() == (absent || member->is_number()),
        "an f64 is read from a number, null or nothing", detail);

  const auto f32 = args::optional_f32(payload, kCommand, key);
  check_rejection(f32, key, detail);
  check(f32.ok() == f64.ok(), "f32 and f64 accept the same members", detail);
  // The first test asks whether reading succeeded, the second whether a value was there; null
  // succeeds without one.
  if (f32 && *f32) {
    const double d = **f64;
    const float f = **f32;
    if (std::isnan(d)) {
      check(std::isnan(f), "NaN stays NaN", detail);
    } else if (std::fabs(d) <= std::numeric_limits<float>::max()) {
      check(f == static_cast<float>(d), "an f32 in range is the nearest float", detail);
    } else {
      // For example, 1e300 is still accepted, and may become either the largest float or infinity.
      check(std::isinf(f) || std::fabs(f) == std::numeric_limits<float>::max(),
            "an f32 out of range is the largest float or an infinity", detail);
      check(std::signbit(f) == std::signbit(d), "an f32 keeps its sign", detail);
    }
  }

  const auto u64 = args::optional_u64(payload, kCommand, key);
  check_rejection(u64, key, detail);
  // A non-negative number may be stored as signed or unsigned. The unsigned case is tested first,
  // so a value above the int64 range is never read as signed. -1 and 5.0 do not qualify.
  const bool unsigned_member =
      member && (member->is_number_unsigned() ||
                 (member->is_number_integer() && member->get<std::int64_t>() >= 0));
  check(u64.ok() == (absent || unsigned_member),
        "a u64 is read from a non-negative integer, null or nothing", detail);
  if (u64 && *u64) {
    check(**u64 == member->get<std::uint64_t>(), "a u64 is the member's value", detail);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const std::string detail = "input " + tamvo::fuzz::printable(input);

  // Any bytes may also arrive as a raw body: every reader refuses it.
  const tamvo::shell::Payload bytes{std::vector<std::uint8_t>(data, data + size)};
  check(!args::text(bytes, kCommand, "k") && !args::optional_u64(bytes, kCommand, "k"),
        "a bytes payload has no arguments", detail);

  auto json = tamvo::shell::ipc::read_json(input);
  if (!json) return 0;
  const tamvo::shell::Payload payload{std::move(*json)};
  const Json& value = payload.json();
  // An array, string or number has no members, so every key must behave as missing.
  if (!value.is_object()) {
    read_key(payload, nullptr, "", detail);
    return 0;
  }
  // The input may happen to contain this very key; then it is not missing, and the loop below
  // covers it.
  if (!value.contains("fuzz-missing-key")) read_key(payload, nullptr, "fuzz-missing-key", detail);
  for (const auto& [key, member] : value.items()) read_key(payload, &member, key, detail);
  return 0;
}
