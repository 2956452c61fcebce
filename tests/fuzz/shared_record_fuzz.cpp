// The shared record's JSON form on any bytes. Properties: an accepted record keeps the
// rules (v 1, a valid user id and refresh token), serialises without white space and reads
// back as itself; and a record built from the input's bytes, when its texts pass the rules,
// is accepted back from its own JSON text.
#include <string>

#include "fuzz_check.hpp"
#include "shared-signin/src/record/shared_record.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;
using tamvo::signin::SharedRecord;

bool same(const SharedRecord& a, const SharedRecord& b) {
  return a.v == b.v && a.user_id == b.user_id && a.refresh_token == b.refresh_token &&
         a.updated_at == b.updated_at;
}

void check_round_trip(const SharedRecord& record, std::string_view input) {
  const std::string json = tamvo::signin::shared_record_to_json(record);
  check(json.find_first_of(" \t\r\n") == std::string::npos, "the JSON form has no white space",
        printable(json));
  const auto again = tamvo::signin::parse_shared_record(json);
  check(again && same(*again, record), "an accepted record reads back as itself",
        "input " + printable(input) + " json " + printable(json));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  if (const auto record = tamvo::signin::parse_shared_record(input)) {
    const std::string detail = "input " + printable(input);
    check(record->v == 1, "an accepted record has v 1", detail);
    check(tamvo::signin::is_valid_user_id(record->user_id), "an accepted user id is valid", detail);
    check(tamvo::signin::is_valid_refresh_token(record->refresh_token),
          "an accepted refresh token is valid", detail);
    check_round_trip(*record, input);
  }

  // The input as "user id \n refresh token \n updated_at".
  const auto first = input.find('\n');
  if (first == std::string_view::npos) return 0;
  const auto second = input.find('\n', first + 1);
  SharedRecord built;
  built.user_id = std::string(input.substr(0, first));
  built.refresh_token = std::string(input.substr(first + 1, second - first - 1));
  if (second != std::string_view::npos) {
    std::uint64_t at = 0;
    for (char c : input.substr(second + 1)) at = at * 31 + static_cast<unsigned char>(c);
    built.updated_at = static_cast<std::int64_t>(at);
  }
  const bool valid = tamvo::signin::is_valid_user_id(built.user_id) &&
                     tamvo::signin::is_valid_refresh_token(built.refresh_token);
  const auto made = tamvo::signin::make_shared_record(built.user_id, built.refresh_token);
  check(made.has_value() == valid, "a record is made exactly when its texts are valid",
        "input " + printable(input));
  if (valid) check_round_trip(built, input);
  return 0;
}
