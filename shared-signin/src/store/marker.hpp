// The signed-out marker "signed-out-at": the time of the latest sign-out everywhere, in
// milliseconds since the Unix epoch, written as decimal digits and one line feed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tamvo::signin {

// The marker's value; 0 when it is absent, unreadable or unparsable. Creates nothing.
std::int64_t read_signed_out_at(const std::filesystem::path& dir);

// Parses the marker's text: trimmed, an optional sign and decimal digits within int64.
std::optional<std::int64_t> parse_signed_out_at(std::string_view text);

// The value that follows `present` at time `now`: now, but at least present + 1.
std::int64_t next_signed_out_at(std::int64_t present, std::int64_t now);

// Raises the marker to next_signed_out_at(current value, now_ms()). Best effort: failures
// are ignored. Call it only while holding the device lock.
void raise_signed_out_at(const std::filesystem::path& dir);

}  // namespace tamvo::signin
