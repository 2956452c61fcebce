// Page payloads: what the reader accepts, how it types numbers, and what it refuses.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shell/ipc/json_reader.hpp"

using tamvo::shell::Json;
using tamvo::shell::ipc::read_json;

namespace {

TEST(JsonReader, AgreesWithTheJsonLibraryOnValidDocuments) {
  const char* cases[] = {
      R"({"text":"hi","lang":null,"rate":1.5})",
      R"( [1, -1, 0, -0, 2.5, 1e3, 1E-2, 18446744073709551615, 18446744073709551616] )",
      R"({"nested":{"a":[true,false,null,{}, []]},"b":""})",
      R"("esc \" \\ \/ \b \f \n \r \t \u00e9 \ud83d\ude00")",
      "\"h\xc3\xa9llo \xe2\x82\xac \xf0\x9f\x98\x80\"",
      R"({"a":1,"a":2})",
      "123",
      "null",
  };
  for (const char* text : cases) {
    auto ours = read_json(text);
    ASSERT_TRUE(ours) << text << ": " << ours.error();
    Json theirs = Json::parse(text);
    EXPECT_EQ(*ours, theirs) << text;
    // Same number kinds: the argument reader tells unsigned, signed and fractional apart.
    if (theirs.is_array()) {
      for (std::size_t i = 0; i < theirs.size(); ++i)
        EXPECT_EQ((*ours)[i].type(), theirs[i].type()) << text << " #" << i;
    }
  }
}

// Random edits of valid documents: the reader and the JSON library agree on every one, on
// acceptance and on the value.
TEST(JsonReader, AgreesWithTheJsonLibraryOnMutatedDocuments) {
  const std::string seeds[] = {
      R"({"text":"hi","lang":null,"rate":-1.5e3,"n":[0,1,true,false]})",
      R"(["a\u00e9\ud83d\ude00",{"k":{"d":[[]]}},18446744073709551615,-0.0])",
      "{\"s\":\"h\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"}",
  };
  const std::string alphabet = "{}[]\",:\\/ntfrue0123456789.-+eE\x01\x7f\x80\xc3\xa9\xed\xf0u";
  std::mt19937 random(42);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text = seeds[round % 3];
    int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      std::size_t at = random() % text.size();
      char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text[at] = c;
          break;
        case 1:
          text.insert(text.begin() + static_cast<long>(at), c);
          break;
        default:
          text.erase(at, 1);
          break;
      }
    }
    Json theirs = Json::parse(text, nullptr, false);
    auto ours = read_json(text);
    ASSERT_EQ(ours.ok(), !theirs.is_discarded()) << text;
    if (ours) {
      ++accepted;
      EXPECT_EQ(*ours, theirs) << text;
    }
  }
  EXPECT_GT(accepted, 100);  // the edits leave enough valid documents to compare
}

TEST(JsonReader, ReadsALongStringWhole) {
  std::string big(3'000'000, 'A');
  auto value = read_json("{\"data\":\"" + big + "\"}");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["data"], big);
}

TEST(JsonReader, RefusesMalformedInput) {
  const std::string cases[] = {
      "",
      "{",
      "[1,]",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "[1] 2",
      "01",
      "1.",
      "-",
      "1e",
      "tru",
      "'x'",
      "\"unterminated",
      "\"bad \\x escape\"",
      "\"\\ud800\"",         // lone high surrogate
      "\"\\udc00\"",         // lone low surrogate
      "\"\\ud800\\u0041\"",  // high surrogate without its low half
      "\"tab\there\"",       // raw control character
      "\"\xff\"",            // not UTF-8
      "\"\xc0\xaf\"",        // overlong
      "\"\xed\xa0\x80\"",    // encoded surrogate
      std::string(300, '[') + std::string(300, ']'),
  };
  for (const auto& text : cases) {
    auto value = read_json(text);
    EXPECT_FALSE(value) << text;
    if (!value) {
      EXPECT_EQ(value.error().rfind("invalid JSON: ", 0), 0u) << value.error();
    }
  }
}

TEST(JsonReader, AcceptsNestingUpToTheLimit) {
  int depth = tamvo::shell::ipc::kMaxJsonDepth;
  EXPECT_TRUE(read_json(std::string(depth, '[') + std::string(depth, ']')));
  EXPECT_FALSE(read_json(std::string(depth + 1, '[') + std::string(depth + 1, ']')));
}

}  // namespace
