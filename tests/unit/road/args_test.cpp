/*
 * Checks how typed arguments are read out of a command's payload, which is either parsed JSON or
 * raw bytes. Each reader takes the payload, the command name and the key, and returns a result
 * holding a value or an error text. The optional readers nest an optional inside that result, so
 * an absent key differs from a value of the wrong type. Error texts are compared in full, so a
 * change of wording in the readers fails here.
 */
#include "shell/args.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tamvo::shell::args {
namespace {

using tamvo::shell::Json;
using tamvo::shell::Payload;

Payload json(const char* text) { return Payload{Json::parse(text)}; }
Payload bytes() { return Payload{std::vector<std::uint8_t>{1, 2, 3}}; }

// Builds the outer text shared by key errors; the command name is fixed to `cmd`, so each reader
// call compared with it must pass "cmd" too.
std::string wrapped(const std::string& key, const std::string& message) {
  return "invalid args `" + key + "` for command `cmd`: " + message;
}

TEST(ArgsText, ReadsStringsAndRefusesEverythingElse) {
  struct Case {
    const char* payload;
    const char* value;  // null: an error
    std::string error;
  };
  // A payload that is no object gets the same error as an object without the key: `["text"]` and
  // `null` both end here, while `{"text":null}` has the key and is refused for its type.
  const std::string missing = wrapped("text", "command cmd missing required key text");
  const Case cases[] = {
      {R"({"text":"hello"})", "hello", ""},
      {R"({"text":""})", "", ""},
      {R"({"text":"x","other":5})", "x", ""},
      {R"({})", nullptr, missing},
      {R"({"Text":"x"})", nullptr, missing},
      {R"([])", nullptr, missing},
      {R"(["text"])", nullptr, missing},
      {R"("text")", nullptr, missing},
      {R"(null)", nullptr, missing},
      {R"({"text":null})", nullptr, wrapped("text", "invalid type: null, expected a string")},
      {R"({"text":5})", nullptr, wrapped("text", "invalid type: integer `5`, expected a string")},
      {R"({"text":true})", nullptr,
       wrapped("text", "invalid type: boolean `true`, expected a string")},
      {R"({"text":[1]})", nullptr, wrapped("text", "invalid type: sequence, expected a string")},
      {R"({"text":{}})", nullptr, wrapped("text", "invalid type: map, expected a string")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    auto r = text(json(c.payload), "cmd", "text");
    // An empty string is still a value, so the choice rests on the pointer being null and not on
    // the text being empty.
    if (c.value) {
      ASSERT_TRUE(r.ok()) << r.error();
      EXPECT_EQ(*r, c.value);
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.error);
    }
  }
}

TEST(ArgsOptional, AbsentAndNullHaveNoValueWhateverThePayloadShape) {
  // For the optional readers an array, string, number or null payload counts as having no key,
  // where the required reader reports a missing one.
  for (const char* p : {R"({})", R"({"k":null})", R"([1,2])", R"("k")", R"(7)", R"(null)"}) {
    SCOPED_TRACE(p);
    const Payload payload = json(p);
    auto t = optional_text(payload, "cmd", "k");
    auto d = optional_f64(payload, "cmd", "k");
    auto u = optional_u64(payload, "cmd", "k");
    auto f = optional_f32(payload, "cmd", "k");
    // The outer results must hold before the arrow operators below reach the inner optionals.
    ASSERT_TRUE(t.ok() && d.ok() && u.ok() && f.ok());
    EXPECT_FALSE(t->has_value());
    EXPECT_FALSE(d->has_value());
    EXPECT_FALSE(u->has_value());
    EXPECT_FALSE(f->has_value());
  }
}

TEST(ArgsOptional, ValuesAndTypeErrors) {
  auto t = optional_text(json(R"({"k":"fa-IR"})"), "cmd", "k");
  ASSERT_TRUE(t.ok());
  // The first star opens the result, the second the optional inside it.
  EXPECT_EQ(**t, "fa-IR");
  EXPECT_EQ(optional_text(json(R"({"k":1.5})"), "cmd", "k").error(),
            wrapped("k", "invalid type: floating point `1.5`, expected a string"));

  struct Case {
    const char* value;
    std::string f64_error;  // empty: accepted
    std::string u64_error;
  };
  // The f64 reader takes any JSON number, while u64 wants a non-negative integer. A negative
  // integer is an invalid value, but a number parsed as floating point is an invalid type, even a
  // whole one: `1e3` is reported as `1000.0`. The upper edge is 18446744073709551615, the largest
  // u64; one more no longer fits an integer, is parsed as floating point and so gets the type
  // error.
  const Case cases[] = {
      {"100.7", "", "invalid type: floating point `100.7`, expected u64"},
      {"-5", "", "invalid value: integer `-5`, expected u64"},
      {"-1", "", "invalid value: integer `-1`, expected u64"},
      {"2.5", "", "invalid type: floating point `2.5`, expected u64"},
      {"1e3", "", "invalid type: floating point `1000.0`, expected u64"},
      {"0", "", ""},
      {"18446744073709551615", "", ""},
      {"18446744073709551616", "",
       "invalid type: floating point `18446744073709551616.0`, expected u64"},
      {R"("5")", "invalid type: string \"5\", expected f64",
       "invalid type: string \"5\", expected u64"},
      {"false", "invalid type: boolean `false`, expected f64",
       "invalid type: boolean `false`, expected u64"},
      {"[]", "invalid type: sequence, expected f64", "invalid type: sequence, expected u64"},
      {R"({"a":1})", "invalid type: map, expected f64", "invalid type: map, expected u64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The literal is pasted in unquoted, so `-5` becomes `{"k":-5}` and `"5"` brings its own
    // quotes.
    const Payload payload = json((std::string(R"({"k":)") + c.value + "}").c_str());
    auto d = optional_f64(payload, "cmd", "k");
    if (c.f64_error.empty()) {
      ASSERT_TRUE(d.ok()) << d.error();
      // The expected number comes from parsing the same literal, so both sides round alike, also
      // for integers too large for a double to hold exactly.
      EXPECT_EQ(**d, Json::parse(c.value).get<double>());
    } else {
      EXPECT_EQ(d.error(), wrapped("k", c.f64_error));
    }
    auto u = optional_u64(payload, "cmd", "k");
    if (c.u64_error.empty()) {
      ASSERT_TRUE(u.ok()) << u.error();
      EXPECT_EQ(**u, Json::parse(c.value).get<std::uint64_t>());
    } else {
      EXPECT_EQ(u.error(), wrapped("k", c.u64_error));
    }
  }
}

TEST(ArgsOptional, SinglePrecisionRoundsAndOverflowsToInfinity) {
  const auto f32 = [](const char* v) {
    auto r = optional_f32(json((std::string(R"({"rate":)") + v + "}").c_str()), "cmd", "rate");
    EXPECT_TRUE(r.ok());
    // A failed or empty read yields NaN, which equals nothing, so the comparison at the call fails
    // as well instead of dereferencing an absent value.
    return r.ok() && *r ? **r : std::nanf("");
  };
  EXPECT_EQ(f32("1.5"), 1.5f);
  EXPECT_EQ(f32("-5"), -5.0f);
  EXPECT_EQ(f32("0.1"), 0.1f);
  // 1e300 is finite as a double but beyond the range of float; the reader answers with infinity of
  // the same sign and no error.
  EXPECT_EQ(f32("1e300"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(f32("-1e300"), -std::numeric_limits<float>::infinity());
  // This decimal lies slightly above the largest float but rounds to it, so it must not become
  // infinity.
  EXPECT_EQ(f32("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(f32("18446744073709551615"), 18446744073709551615.0f);
  EXPECT_EQ(optional_f32(json(R"({"rate":"fast"})"), "cmd", "rate").error(),
            wrapped("rate", "invalid type: string \"fast\", expected f32"));
}

TEST(ArgsBytes, EveryKeyedArgumentRefusesABytesPayload) {
  // A bytes payload is an error even for the optional readers; it is not treated as an absent key.
  const std::string message =
      wrapped("k", "command cmd expected a value for key k but the IPC call used a bytes payload");
  EXPECT_EQ(text(bytes(), "cmd", "k").error(), message);
  EXPECT_EQ(optional_text(bytes(), "cmd", "k").error(), message);
  EXPECT_EQ(optional_f64(bytes(), "cmd", "k").error(), message);
  EXPECT_EQ(optional_u64(bytes(), "cmd", "k").error(), message);
  EXPECT_EQ(optional_f32(bytes(), "cmd", "k").error(), message);
}

TEST(ArgsDescribe, StringsAreQuotedWithEscapes) {
  EXPECT_EQ(describe_unexpected(Json("a\"b\\c\n\x01")), "string \"a\\\"b\\\\c\\n\\u{1}\"");
  // A whole floating point number keeps its `.0`, which tells it apart from an integer in the
  // message.
  EXPECT_EQ(describe_unexpected(Json(100.0)), "floating point `100.0`");
  EXPECT_EQ(describe_unexpected(Json(-0.5)), "floating point `-0.5`");
}

}  // namespace
}  // namespace tamvo::shell::args
