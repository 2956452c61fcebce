/*
 * Checks the conversion of text into a script string literal in two ways: against literals written
 * out by hand, and by letting JavaScriptCore evaluate the literal and report the code points it
 * holds. For the second way, engine_code_points and code_points must print the same form, decimal
 * numbers joined by commas, so that plain string comparison works. The last test covers the page
 * scripts, which put such literals in front of the bridge code.
 */
#include "main/script_literal.hpp"

#include <gtest/gtest.h>

#include <glib.h>
#include <jsc/jsc.h>

#include "main/page_script.hpp"

namespace tamvo::app {
namespace {

TEST(ScriptStringLiteral, EscapesWhatWouldBreakOrHideInAScript) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain https://x/?a=1&b=2", R"("plain https://x/?a=1&b=2")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"it's", R"("it's")"},
      {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
      {std::string("nul\0end", 7), R"("nul\0end")"},
      // "\0" before a digit would be read as an octal escape.
      {std::string("\0"
                   "7",
                   2),
       R"("\u{0}7")"},
      {"zw\u200cnj", R"("zw\u{200c}nj")"},
      {"e\u0301", R"("e\u{301}")"},
      {"line\u2028sep", R"("line\u{2028}sep")"},
      {"para\u2029sep", R"("para\u{2029}sep")"},
      {"nbsp\u00a0x", R"("nbsp\u{a0}x")"},
      {"bell\x07", R"("bell\u{7}")"},
      {"bom\ufeff", R"("bom\u{feff}")"},
      {"private\ue000", R"("private\u{e000}")"},
      {"unassigned\U000e0080", R"("unassigned\u{e0080}")"},
      {"astral \U0001F600 ok", "\"astral \U0001F600 ok\""},
      {"\u0641\u0627\u0631\u0633\u06cc", "\"\u0641\u0627\u0631\u0633\u06cc\""},
      {"broken \xff byte", R"("broken \u{fffd} byte")"},
  };
  for (const auto& [text, literal] : cases) EXPECT_EQ(script_string_literal(text), literal);
}

// The code points a script engine reads back from the literal, in strict mode.
std::string engine_code_points(const std::string& literal) {
  JSCContext* context = jsc_context_new();
  // Strict mode turns an octal escape into a syntax error, so a zero wrongly written before a
  // digit cannot slip through. Array.from splits by code point, not by UTF-16 unit: U+1F600 gives
  // the single number 128512.
  std::string source = "'use strict'; Array.from(" + literal +
                       ").map(function (c) { return c.codePointAt(0); }).join(',')";
  // The length -1 means the source ends at its first zero byte, so the literal must not contain a
  // raw one.
  JSCValue* value = jsc_context_evaluate(context, source.c_str(), -1);
  std::string out = "exception";
  // After an exception the result stays "exception", which can equal no list of numbers, so the
  // comparison fails.
  if (!jsc_context_get_exception(context)) {
    char* text = jsc_value_to_string(value);
    out = text;
    g_free(text);
  }
  g_object_unref(value);
  g_object_unref(context);
  return out;
}

std::string code_points(const std::string& text) {
  std::string out;
  // Bounded by the size and not by a zero byte, so embedded zeros are counted. The step length
  // comes from the lead byte, so the text must be valid UTF-8.
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (!out.empty()) out += ',';
    out += std::to_string(*p ? g_utf8_get_char(p) : 0);
  }
  return out;
}

TEST(ScriptStringLiteral, ScriptEngineReadsBackTheSameText) {
  // The last text ends in a backslash, which would swallow the closing quote if it were left
  // unescaped.
  const std::string texts[] = {
      "a\"b\\c'd",
      "tab\tcr\rlf\n",
      std::string("nul\0"
                  "1\0",
                  6),
      "\u2028\u2029\u0085",
      "\u200c\u0301\ufeff",
      "\U0001F600 \u0641",
      "https://h/?q=\"x\"&y=\\",
  };
  for (const auto& text : texts)
    EXPECT_EQ(engine_code_points(script_string_literal(text)), code_points(text)) << text;
}

TEST(MainPageScript, GlobalsThenBridgeUnchanged) {
  // The quote in the address must arrive escaped, and an empty boot language still gets its
  // assignment. Extra windows get the address but no language line.
  EXPECT_EQ(
      main_page_script("https://h/a\"b", "", "bridge();\n"),
      "window.__TV_PANEL_URL=\"https://h/a\\\"b\";\nwindow.__TV_BOOT_LANG=\"\";\nbridge();\n");
  EXPECT_EQ(extra_window_page_script("https://h/", "b"),
            "window.__TV_PANEL_URL=\"https://h/\";\nb");
}

}  // namespace
}  // namespace tamvo::app
