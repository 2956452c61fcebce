// The shared record: the sign-in credential that all of the maker's desktop programs on one
// machine share, kept only in the desktop keyring as one compact JSON text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamvo::signin {

struct SharedRecord {
  std::uint8_t v = 1;
  std::string user_id;        // 1..64 bytes of [A-Za-z0-9_-]
  std::string refresh_token;  // 16..4096 bytes of [A-Za-z0-9+./=_~-]
  std::int64_t updated_at = 0;
};

bool is_valid_user_id(std::string_view id);
bool is_valid_refresh_token(std::string_view token);

// A record with v 1, copies of both texts and updated_at = now_ms(); nullopt when either
// text breaks its rule.
std::optional<SharedRecord> make_shared_record(std::string_view user_id,
                                               std::string_view refresh_token);

// {"v":1,"user_id":"…","refresh_token":"…","updated_at":N}, without white space.
std::string shared_record_to_json(const SharedRecord& record);

// Reads the stored JSON text: one object with optional surrounding JSON white space, any key
// order, other keys skipped, each of the four keys at most once, "v" an integer equal to 1,
// the two texts as JSON strings that pass their rules, "updated_at" an int64 (0 when
// missing). nullopt for anything else.
std::optional<SharedRecord> parse_shared_record(std::string_view json_text);

}  // namespace tamvo::signin
