// The capability tables' remote patterns: literal host, "*." subdomains, default port only,
// anything below the host; and pattern syntax that is refused when compiling.
#include <gtest/gtest.h>

#include "url/url.hpp"
#include "url/url_pattern.hpp"

namespace {

using tamvo::url::compile_url_pattern;
using tamvo::url::parse;

// Compiles pattern strings and holds them against parsed URLs, one table row at a time. The
// pattern goes through compile_url_pattern and the address through parse, then matches compares
// the two in normal form, which is why an upper-case host or an explicit :443 makes no difference.
// A second table feeds unsupported syntax to the compiler and expects an error value that opens
// with a set prefix. The tests share no state, so rows can be added or moved freely.
TEST(url_pattern, matches_like_the_capability_tables_need) {
  const struct {
    // The dot after "*" is part of the match: a.b.example.net passes, but example.net and
    // aexample.net do not.
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"https://app.example.net", "https://app.example.net/", true},
      {"https://app.example.net", "https://app.example.net/app/folari?standalone=1#top", true},
      {"https://app.example.net", "https://APP.Example.NET/x", true},
      {"https://app.example.net", "https://user:pw@app.example.net/", true},
      {"https://app.example.net", "https://app.example.net:443/", true},
      {"https://app.example.net", "https://app.example.net:8443/", false},
      {"https://app.example.net", "http://app.example.net/", false},
      {"https://app.example.net", "wss://app.example.net/", false},
      {"https://app.example.net", "https://www.example.net/", false},
      {"https://app.example.net", "https://app.example.net.evil.test/", false},
      {"https://app.example.net", "https://app.example.net./", false},
      {"https://app.example.net", "https://x.app.example.net/", false},
      {"https://*.example.net", "https://a.example.net/", true},
      {"https://*.example.net", "https://a.b.example.net/p?q#h", true},
      {"https://*.example.net", "https://A.EXAMPLE.NET/", true},
      {"https://*.example.net", "https://example.net/", false},
      {"https://*.example.net", "https://aexample.net/", false},
      {"https://*.example.net", "https://example.net.evil.test/", false},
      {"https://*.example.net", "http://a.example.net/", false},
      {"https://*.example.net", "https://a.example.net:8443/", false},
      {"https://*.example.net", "https://a.example.net:443/", true},
      {"https://APP.Example.NET", "https://app.example.net/", true},
      {"https://app.example.net:443", "https://app.example.net/", true},
      {"https://app.example.net:8443", "https://app.example.net:8443/x", true},
      {"https://app.example.net:8443", "https://app.example.net/", false},
      {"https://münchen.example", "https://xn--mnchen-3ya.example/", true},
      {"https://app.example.net/", "https://app.example.net/deep/path", true},
      {"https://app.example.net/*", "https://app.example.net/deep/path", true},
      {"https://app.example.net/app/*", "https://app.example.net/app/folari", true},
      {"https://app.example.net/app/*", "https://app.example.net/other", false},
      {"https://app.example.net/app", "https://app.example.net/app?x", true},
      {"https://app.example.net/app", "https://app.example.net/app/x", false},
      {"https://app.example.net?#", "https://app.example.net/?a#b", true},
      {"https://app.example.net/?a=1", "https://app.example.net/?a=1", true},
      {"https://app.example.net/?a=1", "https://app.example.net/?a=2", false},
      {"https://app.example.net/?a=1", "https://app.example.net/", false},
      {"https://app.example.net/#top", "https://app.example.net/?x#top", true},
      {"https://app.example.net/#top", "https://app.example.net/#other", false},
      {"https://app.example.net/#top", "https://app.example.net/", false},
      {"https://*", "https://anything.test:443/", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " against " + c.url);
    const auto pattern = compile_url_pattern(c.pattern);
    // The error text is streamed only on failure, so error() is not called on a compiled pattern.
    // ASSERT also leaves the test before the dereference below, and the remaining rows then do not
    // run.
    ASSERT_TRUE(pattern) << pattern.error();
    const auto url = parse(c.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(pattern->matches(*url), c.matches);
  }
}

TEST(url_pattern, refuses_syntax_it_does_not_support) {
  const char* refused[] = {
      "app.example.net",
      "https://app.example.net/:id",
      "https://(.*).example.net",
      "https://{app,www}.example.net",
      "https://app.example.net/*?",
      "https://app.example.net/a+",
      "https://app.example.net/a\\.b",
      "https://user:pw@app.example.net",
      "https://a*b.example.net",
      "https://*.",
      "https://",
      "https://app.example.net:port",
      "https://app.example.net:*",
      "https://app.example.net:99999",
      "https://exa mple.net",
      "https://app.example.net/?(a)",
      "1https://app.example.net",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    const auto pattern = compile_url_pattern(text);
    ASSERT_FALSE(pattern);
    // Only the prefix is pinned: the reason after it may be reworded, but the quoted pattern,
    // colon and space may not.
    EXPECT_TRUE(pattern.error().starts_with(std::string("URL pattern \"") + text + "\": "))
        << pattern.error();
  }
}

}  // namespace
