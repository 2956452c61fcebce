/*
 * Builds the shared sign-in record, writes it as JSON and parses it back strictly.
 * make_shared_record and parse_shared_record apply the same two validators, and
 * shared_record_to_json relies on them because it escapes nothing. The validators are plain checks
 * on bytes, and no state is shared.
 */
#include "shared-signin/src/record/shared_record.hpp"

#include <nlohmann/json.hpp>

#include <limits>

#include "shared-signin/src/store/store_dir.hpp"

namespace tamvo::signin {
namespace {

using nlohmann::json;

// Plain range checks do not depend on the locale, and the bytes of non-ASCII characters fail them.
bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// parse_shared_record pairs these with its `seen` counters by index, so a further key also needs a
// larger array and loop bound there.
constexpr std::string_view kKeys[] = {"v", "user_id", "refresh_token", "updated_at"};

}  // namespace

// "a-b_1" passes; "a.b" and a text of 65 bytes do not.
bool is_valid_user_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    if (!is_ascii_alnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

// Stricter than refresh_session, which lets an empty token through: 15 bytes are too few here, 16
// are enough.
bool is_valid_refresh_token(std::string_view token) {
  if (token.size() < 16 || token.size() > 4096) return false;
  for (char c : token) {
    if (!is_ascii_alnum(c) && std::string_view("+-./=_~").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

std::optional<SharedRecord> make_shared_record(std::string_view user_id,
                                               std::string_view refresh_token) {
  if (!is_valid_user_id(user_id) || !is_valid_refresh_token(refresh_token)) return std::nullopt;
  return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_ms()};
}

// Call it with a validated record: a quote or backslash in either text would break the JSON.
std::string shared_record_to_json(const SharedRecord& record) {
  // The alphabets of both texts need no JSON escaping, so the text is assembled directly.
  std::string out = "{\"v\":";
  out += std::to_string(record.v);
  out += ",\"user_id\":\"";
  out += record.user_id;
  out += "\",\"refresh_token\":\"";
  out += record.refresh_token;
  out += "\",\"updated_at\":";
  out += std::to_string(record.updated_at);
  out += '}';
  return out;
}

std::optional<SharedRecord> parse_shared_record(std::string_view json_text) {
  // The parser keeps the last of duplicate keys; the record's keys must not repeat, so count
  // them at the top level while parsing.
  bool duplicate = false;
  int seen[4] = {0, 0, 0, 0};
  const json::parser_callback_t count_keys = [&](int depth, json::parse_event_t event,
                                                 json& parsed) {
    // Depth 1 is the outermost object, so {"v":1,"x":{"v":2}} has no duplicate, while a second
    // outer "v" raises seen[0] to 2. Unknown keys are ignored, even repeated ones.
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const auto& key = parsed.get_ref<const std::string&>();
      for (int i = 0; i < 4; ++i) {
        if (key == kKeys[i] && ++seen[i] > 1) duplicate = true;
      }
    }
    // Returning false would drop the value from the parsed document.
    return true;
  };
  const json doc = json::parse(json_text.begin(), json_text.end(), count_keys,
                               /*allow_exceptions=*/false);
  if (doc.is_discarded() || duplicate || !doc.is_object()) return std::nullopt;

  const auto v = doc.find("v");
  const auto user_id = doc.find("user_id");
  const auto token = doc.find("refresh_token");
  const auto updated = doc.find("updated_at");
  // updated_at may be absent, but is checked below when present.
  if (v == doc.end() || user_id == doc.end() || token == doc.end()) return std::nullopt;
  // Integers only: 1.0 and 1e0 are floats to the parser and fail here.
  if (!v->is_number_integer() || v->get<std::int64_t>() != 1) return std::nullopt;
  if (!user_id->is_string() || !token->is_string()) return std::nullopt;
  SharedRecord record;
  record.user_id = user_id->get<std::string>();
  record.refresh_token = token->get<std::string>();
  if (updated != doc.end()) {
    if (updated->is_number_unsigned()) {
      const auto u = updated->get<std::uint64_t>();
      // 9223372036854775807 still fits; one more would not survive the cast and is refused.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      record.updated_at = static_cast<std::int64_t>(u);
    } else if (updated->is_number_integer()) {
      // The parser stores non-negative integers as unsigned, so this branch takes negative ones
      // such as -5.
      record.updated_at = updated->get<std::int64_t>();
    } else {
      return std::nullopt;
    }
  }
  if (!is_valid_user_id(record.user_id) || !is_valid_refresh_token(record.refresh_token)) {
    return std::nullopt;
  }
  return record;
}

}  // namespace tamvo::signin
