/*
 * Checks the stored sign-in record in both directions: strict parsing of its JSON text, and
 * building and writing a new one. Parsing and building apply the same limits to the user id and
 * token, and a written record must parse back to equal fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared-signin/src/record/shared_record.hpp"
#include "shared-signin/src/store/store_dir.hpp"

namespace tamvo::signin {
namespace {

using std::string;

// The shortest token accepted; 15 bytes are refused below.
const string kToken = "abcdefghijklmnop";  // 16 bytes

// Pastes its arguments in without escaping, so a case can pass raw JSON escapes in `user`. The
// tail lands before the closing brace and must bring its own leading comma.
string record_json(const string& user, const string& token, const string& tail = "") {
  return "{\"v\":1,\"user_id\":\"" + user + "\",\"refresh_token\":\"" + token + "\"" + tail + "}";
}

TEST(SigninSharedRecord, AcceptedJsonForm) {
  struct Case {
    string text;
    bool valid;
  };
  const Case cases[] = {
      {record_json("u1", kToken, ",\"updated_at\":5"), true},
      {" \t\r\n" + record_json("u1", kToken) + "\n ", true},
      {"{\"updated_at\":5,\"refresh_token\":\"" + kToken + "\",\"user_id\":\"u\",\"v\":1}", true},
      {record_json("u1", kToken, ",\"extra\":[1,{\"v\":2,\"v\":3}],\"x\":null"), true},
      {record_json("u1", kToken, ",\"updated_at\":-9223372036854775808"), true},
      {record_json("u1", kToken, ",\"updated_at\":9223372036854775807"), true},
      {record_json("\\u0075\\u0031", kToken), true},  // escapes for plain letters
      {record_json(string(64, 'a'), kToken), true},
      {record_json("A-z_0", "+-./=_~" + string(9, 'x')), true},
      {record_json("u1", string(4096, 't')), true},
      {"{\"v\":2,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":1.0,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":1e0,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":\"1\",\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":-1,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":257,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":1,\"refresh_token\":\"" + kToken + "\"}", false},
      {"{\"v\":1,\"user_id\":\"u\"}", false},
      {record_json("u1", kToken, ",\"v\":1"), false},
      {record_json("u1", kToken, ",\"user_id\":\"u1\""), false},
      {record_json("u1", kToken, ",\"updated_at\":1,\"updated_at\":1"), false},
      {record_json("u1", kToken) + "x", false},
      {record_json("u1", kToken) + "{}", false},
      {record_json("", kToken), false},
      {record_json(string(65, 'a'), kToken), false},
      {record_json("a.b", kToken), false},
      {record_json("a b", kToken), false},
      {record_json("\xc3\xa9", kToken), false},
      {record_json("\\u00e9", kToken), false},
      {record_json("a\\u0000", kToken), false},
      {record_json("a\\/b", kToken), false},
      {record_json("u1", string(15, 't')), false},
      {record_json("u1", string(4097, 't')), false},
      {record_json("u1", kToken + " "), false},
      {record_json("u1", kToken + ","), false},
      {record_json("u1", kToken, ",\"updated_at\":9223372036854775808"), false},
      {record_json("u1", kToken, ",\"updated_at\":1.5"), false},
      {record_json("u1", kToken, ",\"updated_at\":\"5\""), false},
      {record_json("u1", kToken, ",\"updated_at\":null"), false},
      {"[1]", false},
      {"", false},
      {"{", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    // The text is cut to 120 bytes so that a case with a token of 4096 does not flood the failure
    // message.
    EXPECT_EQ(parse_shared_record(c.text).has_value(), c.valid) << c.text.substr(0, 120);
  }
}

TEST(SigninSharedRecord, ParsedFields) {
  const auto record = parse_shared_record(record_json("u\\u0031", kToken, ",\"updated_at\":-3"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->v, 1);
  EXPECT_EQ(record->user_id, "u1");
  EXPECT_EQ(record->refresh_token, kToken);
  EXPECT_EQ(record->updated_at, -3);
  const auto without_time = parse_shared_record(record_json("u", kToken));
  ASSERT_TRUE(without_time);
  // A missing time reads as 0, so 0 does not tell whether the key was there.
  EXPECT_EQ(without_time->updated_at, 0);
}

TEST(SigninSharedRecord, MakeAndSerialise) {
  // The record takes its time from the clock, so the test brackets the call between two readings
  // instead of expecting an exact value.
  const auto before = now_ms();
  // Ten characters of punctuation and letters plus six more make exactly the minimum of 16.
  const auto record = make_shared_record("user-1_A", "tok/+=.~_-" + string(6, 'z'));
  const auto after = now_ms();
  ASSERT_TRUE(record);
  EXPECT_GE(record->updated_at, before);
  EXPECT_LE(record->updated_at, after);
  // The output is compared as text: keys in this fixed order, no spaces, and the time always
  // written.
  EXPECT_EQ(shared_record_to_json(*record),
            "{\"v\":1,\"user_id\":\"user-1_A\",\"refresh_token\":\"tok/+=.~_-zzzzzz\","
            "\"updated_at\":" +
                std::to_string(record->updated_at) + "}");
  // Filling the struct directly sets a known time, here a negative one, which make_shared_record()
  // offers no way to choose.
  EXPECT_EQ(shared_record_to_json(SharedRecord{1, "u", kToken, -12}),
            "{\"v\":1,\"user_id\":\"u\",\"refresh_token\":\"" + kToken + "\",\"updated_at\":-12}");
  // What is written reads back as the same record.
  const auto again = parse_shared_record(shared_record_to_json(*record));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->user_id, record->user_id);
  EXPECT_EQ(again->refresh_token, record->refresh_token);
  EXPECT_EQ(again->updated_at, record->updated_at);

  // Each call breaks one rule: empty id, token too short, then a quote in the token and in the id.
  // Building fails with an empty result, so such values never reach the writer this way.
  EXPECT_FALSE(make_shared_record("", kToken));
  EXPECT_FALSE(make_shared_record("u", "short"));
  EXPECT_FALSE(make_shared_record("u", kToken + "\""));
  EXPECT_FALSE(make_shared_record("u\"", kToken));
}

}  // namespace
}  // namespace tamvo::signin
