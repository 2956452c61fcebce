#include "main/speech_command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamvo::app {
namespace {

TEST(SpeechRate, FollowsTheFormulaAndItsBounds) {
  const struct {
    float rate;
    int expected;
  } cases[] = {
      {0.0f, -90}, {0.1f, -90},  {0.5f, -50},  {0.75f, -25}, {0.9f, -10},   {0.995f, 0},
      {1.005f, 0}, {1.0f, 0},    {1.25f, 25},  {1.5f, 50},   {1.995f, 100}, {2.0f, 100},
      {3.0f, 100}, {10.0f, 100}, {-2.0f, -90}, {1e38f, 100}, {-1e38f, -90}, {1.0f / 0.0f, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(speech_rate_argument(c.rate), c.expected) << "rate " << c.rate;
  }
}

TEST(SpeechLanguage, IsCutBeforeTheFirstDashOrUnderscore) {
  const struct {
    const char* lang;
    const char* expected;
  } cases[] = {
      {"fa-IR", "fa"}, {"en_US", "en"}, {"de_DE.UTF-8", "de"}, {"", ""},
      {"FA", "FA"},    {"-x", ""},      {"pt_BR-x", "pt"},     {"fa.UTF-8", "fa.UTF"},
  };
  for (const auto& c : cases) EXPECT_EQ(speech_language_part(c.lang), c.expected) << c.lang;
}

std::string repeat(std::string_view unit, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += unit;
  return s;
}

TEST(SpeechText, IsCutAfter400CharactersNotBytes) {
  EXPECT_EQ(speech_text_piece(repeat("a", 401)), repeat("a", 400));
  EXPECT_EQ(speech_text_piece(repeat("a", 400)), repeat("a", 400));
  EXPECT_EQ(speech_text_piece("short"), "short");
  EXPECT_EQ(speech_text_piece(""), "");
  // Persian letters take two bytes each: 400 of them are 800 bytes and pass whole.
  EXPECT_EQ(speech_text_piece(repeat("س", 400)), repeat("س", 400));
  EXPECT_EQ(speech_text_piece(repeat("س", 401)), repeat("س", 400));
  // Characters beyond the Basic Multilingual Plane are one character, not two.
  EXPECT_EQ(speech_text_piece(repeat("😀", 401)), repeat("😀", 400));
  EXPECT_EQ(speech_text_piece(repeat("a", 399) + "€" + "tail"), repeat("a", 399) + "€");
}

TEST(SpeechText, BlankMeansOnlyUnicodeWhiteSpace) {
  EXPECT_TRUE(is_blank_speech_text(""));
  EXPECT_TRUE(is_blank_speech_text(" \t\n\r"));
  EXPECT_TRUE(is_blank_speech_text("\u00a0\u3000\u2028 "));
  EXPECT_FALSE(is_blank_speech_text("  a  "));
  EXPECT_FALSE(is_blank_speech_text("\u200b"));  // zero-width space is not white space
  // Only the cut piece is looked at: 400 blanks hide the words behind them.
  EXPECT_TRUE(is_blank_speech_text(speech_text_piece(repeat(" ", 400) + "words")));
}

using Argv = std::vector<std::string>;

TEST(SpeechCommandLines, AreTheFixedArgumentVectors) {
  EXPECT_EQ(probe_command_line(), (Argv{"which", "spd-say"}));
  EXPECT_EQ(stop_command_line(), (Argv{"spd-say", "-C"}));
  EXPECT_EQ(speak_command_line("hi", std::nullopt, std::nullopt),
            (Argv{"spd-say", "-r", "0", "--", "hi"}));
  EXPECT_EQ(speak_command_line("-C now", std::string("fa-IR"), 0.5f),
            (Argv{"spd-say", "-r", "-50", "-l", "fa", "--", "-C now"}));
  EXPECT_EQ(speak_command_line(" a ", std::string(""), 2.0f),
            (Argv{"spd-say", "-r", "100", "-l", "", "--", " a "}));
}

}  // namespace
}  // namespace tamvo::app
