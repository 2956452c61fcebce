// Messages from the two channels: parsed strictly, refused whole when malformed.
#include <gtest/gtest.h>

#include "shell/ipc/call.hpp"
#include "shell/ipc/invoke_key.hpp"

using namespace tamvo::shell;
using namespace tamvo::shell::ipc;

namespace {

// The relay sends a JSON array whose places carry the meaning: origin, key, command name, payload.
// The payload may be any JSON value, and the second message shows that an array there stays one
// value and is not spread into further fields.
TEST(RelayMessage, CarriesOriginKeyNameAndPayload) {
  auto call = parse_relay_message(R"(["https://app.tamvo.net","k","tts_speak",{"text":"hi"}])");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->origin, "https://app.tamvo.net");
  EXPECT_EQ(call->key, "k");
  EXPECT_EQ(call->name, "tts_speak");
  ASSERT_FALSE(call->payload.is_bytes());
  EXPECT_EQ(call->payload.json(), (Json{{"text", "hi"}}));

  auto array = parse_relay_message(R"(["o","k","n",[1,2]])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->payload.json(), Json::array({1, 2}));
}

TEST(RelayMessage, RefusesAnythingButExactlyFourFields) {
  // The page supplies only the last field; whatever it writes there cannot add or replace
  // the fields the relay wrote before it.
  const char* cases[] = {
      "",
      "not json",
      R"({"origin":"o"})",
      R"(["o","k","n"])",
      R"(["o","k","n",1,"https://app.tamvo.net"])",
      R"(["o","k","n",1],["x"])",
      R"([1,"k","n",{}])",
      R"(["o",2,"n",{}])",
      R"(["o","k",null,{}])",
      R"(["o","k","n",{])",
  };
  // The cases cover a wrong outer type, too few and too many fields, a second value after the
  // array, non-string values in the first three places and broken JSON. All of them give the same
  // text, so the caller does not learn which part was wrong.
  for (const char* text : cases) {
    auto call = parse_relay_message(text);
    EXPECT_FALSE(call) << text;
    // EXPECT_FALSE lets the loop go on after a failure, so the error is read only when there is
    // one.
    if (!call) {
      EXPECT_EQ(call.error(), "IPC call refused: malformed message");
    }
  }
}

// Builds a request that has an origin, a key and a name, so that a test can spoil one part and
// know what caused the refusal. The command is percent-encoded, as in a URL: %3A is ":" and %7C is
// "|".
SchemeRequest scheme_request(std::string type, std::string body) {
  SchemeRequest r;
  r.origin = "https://app.tamvo.net";
  r.key = "k";
  r.command = "plugin%3Aevent%7Cemit";
  r.content_type = std::move(type);
  r.body = std::move(body);
  return r;
}

TEST(SchemeRequest, KeepsBytesAsBytesAndParsesJson) {
  // The explicit length of 3 keeps the zero byte; without it the string would end after the first
  // byte.
  auto bytes = parse_scheme_request(
      scheme_request("application/octet-stream", std::string("\x01\x00\xff", 3)));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->name, "plugin:event|emit");
  ASSERT_TRUE(bytes->payload.is_bytes());
  EXPECT_EQ(bytes->payload.bytes(), (std::vector<std::uint8_t>{1, 0, 0xff}));

  // The type is recognised in any case and with parameters behind it.
  auto json = parse_scheme_request(scheme_request("Application/JSON; charset=utf-8", R"({"a":1})"));
  ASSERT_TRUE(json);
  EXPECT_EQ(json->payload.json(), (Json{{"a", 1}}));
}

TEST(SchemeRequest, JoinsALongTextBodyToTheOtherArguments) {
  // The body is one long string argument, while the others travel in `args` as percent-encoded
  // JSON. `text_key` names the argument that the body becomes, so the two parts join to
  // {"total":3,"data":"héllo"}.
  auto r = scheme_request("text/plain;charset=UTF-8", "h\xc3\xa9llo");
  r.args = "%7B%22total%22%3A3%7D";  // {"total":3}
  r.text_key = "data";
  auto call = parse_scheme_request(r);
  ASSERT_TRUE(call) << call.error();
  EXPECT_EQ(call->payload.json(), (Json{{"total", 3}, {"data", "h\u00e9llo"}}));

  auto missing = r;
  missing.text_key.reset();
  auto clash = r;
  // "total" is already among the arguments, and the body must not replace it silently.
  clash.text_key = "total";
  auto not_object = r;
  not_object.args = "%5B%5D";  // []
  auto bad_text = scheme_request("text/plain", "\xff");
  // The arguments are a valid empty object, so the body's stray byte is the only fault, and it has
  // an error text of its own.
  bad_text.args = "%7B%7D";
  bad_text.text_key = "data";
  auto bad_key = r;
  bad_key.text_key = "data%EC%FF";  // decodes to bytes that are not UTF-8
  const std::string malformed = "IPC call refused: malformed message";
  // Pointers to the locals above spare copying the requests; the locals outlive the loop.
  const std::pair<SchemeRequest*, std::string> refused[] = {
      {&missing, malformed},    {&clash, malformed},
      {&not_object, malformed}, {&bad_text, "IPC call refused: the text is not UTF-8"},
      {&bad_key, malformed},
  };
  for (const auto& [bad, error] : refused) {
    auto call = parse_scheme_request(*bad);
    ASSERT_FALSE(call) << error;
    EXPECT_EQ(call.error(), error);
  }
}

TEST(SchemeRequest, RefusesMissingPartsBadNamesAndBadBodies) {
  auto no_origin = scheme_request("application/json", "{}");
  no_origin.origin.reset();
  auto no_key = scheme_request("application/json", "{}");
  no_key.key.reset();
  auto bad_name = scheme_request("application/json", "{}");
  // The escape is cut short, with one hex digit where two are needed. The "%FF" case further down
  // is a complete escape whose byte is not UTF-8.
  bad_name.command = "tts%2";
  auto no_name = scheme_request("application/json", "{}");
  no_name.command.reset();
  auto not_utf8_name = scheme_request("application/json", "{}");
  not_utf8_name.command = "tts_stop%FF";
  // A text body is refused without `args` and `text_key`, even though this one happens to be valid
  // JSON.
  auto text_without_args = scheme_request("text/plain", "{}");
  auto unknown_type = scheme_request("text/html", "{}");
  for (auto* r : {&no_origin, &no_key, &bad_name, &no_name, &not_utf8_name, &text_without_args,
                  &unknown_type}) {
    auto call = parse_scheme_request(*r);
    ASSERT_FALSE(call) << r->content_type << " " << r->command.value_or("(no name)");
    EXPECT_EQ(call.error(), "IPC call refused: malformed message");
  }
  auto bad_json = parse_scheme_request(scheme_request("application/json", "{\"a\":"));
  ASSERT_FALSE(bad_json);
  // `rfind` with position 0 tests for a prefix. Only the fixed start is pinned, and the detail
  // after it may change.
  EXPECT_EQ(bad_json.error().rfind("IPC call refused: invalid JSON", 0), 0u) << bad_json.error();
}

TEST(CallerOrigin, OwnSchemeIsLocalWebOriginsAreRemoteTheRestNothing) {
  auto local = caller_origin_from("tamvo://localhost");
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->is_local());
  auto remote = caller_origin_from("https://app.tamvo.net");
  ASSERT_TRUE(remote);
  // Has to hold before the next line, which goes through the address of a remote origin.
  ASSERT_FALSE(remote->is_local());
  EXPECT_EQ(remote->address()->hostname(), "app.tamvo.net");
  // The text must be exactly an origin, so even a lone trailing slash is too much. Browsers send
  // "null" for a page with an opaque origin, and that gets no identity here. The own scheme is
  // matched in lower case only.
  for (const char* text : {"null", "", "https://app.tamvo.net/path", "https://app.tamvo.net/",
                           "file://", "data:text/html,x", "tamvo-ipc://localhost", "TAMVO://x"})
    EXPECT_FALSE(caller_origin_from(text)) << text;
}

TEST(InvokeKey, IsFreshHexAndComparedExactly) {
  auto a = make_invoke_key();
  auto b = make_invoke_key();
  ASSERT_TRUE(a && b);
  // 32 hex digits at 4 bits each carry 128 bits.
  EXPECT_EQ(a->size(), 32u);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(invoke_key_matches(*a, *a));
  EXPECT_FALSE(invoke_key_matches(*a, *b));
  // A key cut by one digit and one with a digit added are both refused, so the length counts as
  // well as the content.
  EXPECT_FALSE(invoke_key_matches(*a, a->substr(0, 31)));
  EXPECT_FALSE(invoke_key_matches(*a, *a + "0"));
  EXPECT_FALSE(invoke_key_matches(*a, ""));
  EXPECT_FALSE(invoke_key_matches("", ""));  // no key at all admits nobody
}

}  // namespace
