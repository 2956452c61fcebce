// What the differential test cannot see: the parsed components (absent versus empty), the
// percent-encode sets on their own, ill-formed UTF-8, and the ASCII shortcut past ICU.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "url/host.hpp"
#include "url/percent_encode.hpp"
#include "url/url.hpp"

namespace {

using tamvo::url::EncodeSet;
using tamvo::url::parse;

// Parses fixed and generated addresses and checks their parts, their serialised text and the
// helpers for encoding and hosts. Table rows fill this struct by position, so its field order and
// the rows must change together. The two generated tests each draw from their own generator with a
// constant seed, so a failing input comes back on the next run. One compares parse with itself
// through href(), the other compares the domain shortcut with ICU; literal expectations pin what
// such agreement alone would not show.
struct Components {
  const char* input;
  const char* scheme;
  const char* username;
  const char* password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  const char* path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  bool special;
  bool opaque_path;
};

TEST(url_parse, gives_each_component_with_absent_apart_from_empty) {
  const std::optional<std::string> none;
  const std::optional<std::uint16_t> no_port;
  const Components cases[] = {
      {"https://app.tamvo.net/app/folari?standalone=1&sv=1.0.0.16", "https", "", "",
       "app.tamvo.net", no_port, "/app/folari", "standalone=1&sv=1.0.0.16", none, true, false},
      {" HTTPS://U:P@App.Example:8443/a/../b?#", "https", "U", "P", "app.example", 8443, "/b", "",
       "", true, false},
      {"http://h:80", "http", "", "", "h", no_port, "/", none, none, true, false},
      {"http://h:0/", "http", "", "", "h", 0, "/", none, none, true, false},
      {"http://[0:0::1]:8080", "http", "", "", "[::1]", 8080, "/", none, none, true, false},
      {"mailto:a@b.example", "mailto", "", "", none, no_port, "a@b.example", none, none, false,
       true},
      {"file:///C|/x", "file", "", "", "", no_port, "/C:/x", none, none, true, false},
      {"file://localhost/x", "file", "", "", "", no_port, "/x", none, none, true, false},
      {"foo://", "foo", "", "", "", no_port, "", none, none, false, false},
      {"sc:/a?q", "sc", "", "", none, no_port, "/a", "q", none, false, false},
      {"sc://:@h:1/", "sc", "", "", "h", 1, "/", none, none, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = parse(c.input);
    // Must stay an ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->username(), c.username);
    EXPECT_EQ(url->password(), c.password);
    EXPECT_EQ(url->host(), c.host);
    EXPECT_EQ(url->port(), c.port);
    EXPECT_EQ(url->path(), c.path);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
    EXPECT_EQ(url->is_special(), c.special);
    EXPECT_EQ(url->has_opaque_path(), c.opaque_path);
  }
}

TEST(url_parse, host_serialized_and_origin) {
  const auto url = parse("https://u:p@APP.tamvo.net:8443/x?y#z");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host_serialized(), "app.tamvo.net:8443");
  EXPECT_EQ(url->hostname(), "app.tamvo.net");
  EXPECT_EQ(url->origin(), "https://app.tamvo.net:8443");
  EXPECT_EQ(parse("mailto:x")->host_serialized(), "");
  EXPECT_EQ(parse("file:///x")->origin(), "null");
  // A blob address takes its origin from the address held in its path.
  EXPECT_EQ(parse("blob:https://a.example/uuid")->origin(), "https://a.example");
}

TEST(url_parse, reads_ill_formed_utf8_as_replacement_characters) {
  // One U+FFFD per maximal ill-formed subsequence: a lone continuation byte, a truncated
  // three-byte sequence, an overlong lead byte, a surrogate.
  EXPECT_EQ(parse("http://h/\x80")->path(), "/%EF%BF%BD");
  // The escape \x82 ends at "x" only because "x" is no hex digit; a letter such as "a" there would
  // be read into the escape.
  EXPECT_EQ(parse("http://h/\xE2\x82x")->path(), "/%EF%BF%BDx");
  EXPECT_EQ(parse("http://h/\xC0\xAF")->path(), "/%EF%BF%BD%EF%BF%BD");
  // After the lead byte 0xED only 0x80 to 0x9F may follow, so 0xA0 breaks the sequence at once and
  // the three bytes are replaced one by one.
  EXPECT_EQ(parse("http://h/\xED\xA0\x80")->path(), "/%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(parse("http://h/?\xFF#\xFF")->href(), "http://h/?%EF%BF%BD#%EF%BF%BD");
  // U+FFFD is not allowed in a domain, raw or percent-encoded.
  EXPECT_FALSE(parse("http://a\xFF.example/"));
  // The host is percent-decoded before it is checked, so %FF ends up as the same forbidden
  // character as the raw byte.
  EXPECT_FALSE(parse("http://a%FF.example/"));
  // A scheme that is not special keeps its host opaque, so the replacement character is
  // percent-encoded instead of refused.
  EXPECT_EQ(parse("sc://a\xFF/")->host(), "a%EF%BF%BD");
}

TEST(url_parse, survives_huge_and_repetitive_inputs) {
  // As many "../" as "a/" segments, so the path shrinks back to exactly "/".
  std::string deep = "http://h/";
  for (int i = 0; i < 100000; ++i) deep += "a/";
  for (int i = 0; i < 100000; ++i) deep += "../";
  EXPECT_EQ(parse(deep)->href(), "http://h/");

  // Only the last "@" ends the credentials; the 99999 before it belong to the username and are
  // encoded.
  std::string ats = "http://";
  for (int i = 0; i < 100000; ++i) ats += "u@";
  ats += "h/";
  const auto url = parse(ats);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host(), "h");
  EXPECT_EQ(url->username().size(), 100000 * 4 - 3);  // "u%40" repeated, without the last "%40"

  EXPECT_FALSE(parse("http://h:" + std::string(100000, '9') + "/"));
  // Leading zeros do not count towards the port's range, so a limit on the number of digits would
  // wrongly refuse this.
  EXPECT_EQ(parse("http://h:" + std::string(100000, '0') + "8/")->port(), 8);
  // A last label made of digits is read as an IPv4 number, and this one is far too large.
  EXPECT_FALSE(parse("http://" + std::string(100000, '1') + "/"));
  EXPECT_FALSE(parse("http://[" + std::string(100000, ':') + "]/"));
  // The label is longer than a 16-bit length can hold, and no DNS length limit applies: 70000 plus
  // the 8 of ".example".
  EXPECT_EQ(parse("http://" + std::string(70000, 'a') + ".example/")->hostname().size(), 70008u);
}

TEST(url_parse, reparsing_a_serialised_address_gives_it_back) {
  // Random bytes around URL-shaped prefixes, ill-formed UTF-8 included: nothing crashes, and
  // every address that parses serialises to text that parses to the same address.
  const char* prefixes[] = {"http://",  "https://u:p@", "file:", "file:///", "sc:",         "sc://",
                            "http://[", "blob:",        "",      "ws://h/",  "https://h:1/"};
  const std::string bytes = "/\\:@.%?#[]0x19aZ \t\x01\x7f\x80\xc3\xa9\xff|^`{}'\"<>~-_";
  // Must not be zero, since xorshift would then return zero forever. Adding or reordering calls to
  // next changes every later input.
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  auto next = [&x](std::size_t n) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return static_cast<std::size_t>(x % n);
  };
  int parsed = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string input = prefixes[next(std::size(prefixes))];
    const std::size_t len = next(24);
    for (std::size_t k = 0; k < len; ++k) input.push_back(bytes[next(bytes.size())]);
    const auto url = parse(input);
    if (!url) continue;
    ++parsed;
    const std::string href = url->href();
    const auto again = parse(href);
    ASSERT_TRUE(again) << href;
    EXPECT_EQ(again->href(), href) << "from " << input;
    // Equal text is not enough: the parts must also be split the same way after the round trip.
    EXPECT_EQ(*again, *url) << href;
  }
  // Rejected inputs are skipped, so without this floor the loop could pass while checking almost
  // nothing.
  EXPECT_GT(parsed, 5000);
}

TEST(url_percent_encode, each_set_encodes_exactly_its_bytes) {
  const std::string input = "a! \"#$%&'()*+,/:;<=>?@[\\]^`{|}~\x7f\xC3\xA9";
  // The sets are not simply nested: Fragment encodes the backquote but not "#", Query the reverse.
  // SpecialQuery adds only the apostrophe to Query. "%" is left alone up to Userinfo, so existing
  // escapes survive; Component and FormUrlencoded encode it again.
  const struct {
    EncodeSet set;
    const char* expected;
  } cases[] = {
      {EncodeSet::C0Control, "a! \"#$%&'()*+,/:;<=>?@[\\]^`{|}~%7F%C3%A9"},
      {EncodeSet::Fragment, "a!%20%22#$%&'()*+,/:;%3C=%3E?@[\\]^%60{|}~%7F%C3%A9"},
      {EncodeSet::Query, "a!%20%22%23$%&'()*+,/:;%3C=%3E?@[\\]^`{|}~%7F%C3%A9"},
      {EncodeSet::SpecialQuery, "a!%20%22%23$%&%27()*+,/:;%3C=%3E?@[\\]^`{|}~%7F%C3%A9"},
      {EncodeSet::Path, "a!%20%22%23$%&'()*+,/:;%3C=%3E%3F@[\\]^%60%7B|%7D~%7F%C3%A9"},
      {EncodeSet::Userinfo,
       "a!%20%22%23$%&'()*+,%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D~%7F%C3%A9"},
      {EncodeSet::Component,
       "a!%20%22%23%24%25%26'()*%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D~%7F%C3%A9"},
      {EncodeSet::FormUrlencoded,
       "a%21%20%22%23%24%25%26%27%28%29*%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D%"
       "7E%7F%C3%A9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.set));
    EXPECT_EQ(tamvo::url::percent_encode(input, c.set), c.expected);
    // The input string has no bytes below 0x20, so they are checked here.
    for (int b = 0; b < 0x20; ++b) EXPECT_TRUE(tamvo::url::in_encode_set(b, c.set));
  }
  // With the last argument true a space becomes "+", and a literal "+" must become %2B to stay
  // distinct.
  EXPECT_EQ(tamvo::url::percent_encode("a b+c", EncodeSet::FormUrlencoded, true), "a+b%2Bc");
  // Malformed escapes stay as they are: in "%4%c3" the "%4" lacks a second digit, and decoding
  // resumes at "%c3".
  EXPECT_EQ(tamvo::url::percent_decode("%41%zz%4%c3%A9%"), "A%zz%4\xC3\xA9%");
}

TEST(url_host, ascii_shortcut_gives_what_icu_gives) {
  // Names without "xn--" labels skip ICU; UTS #46 must agree with the shortcut on all of them.
  const std::string alphabet = "abcXYZ019-._~!$&'()*+,;=\"`{}|^<>%@[]:/ \x01\x7f";
  std::uint64_t x = 0x2545F4914F6CDD1DULL;
  auto next = [&x](std::size_t n) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return static_cast<std::size_t>((x * 0x2545F4914F6CDD1DULL) % n);
  };
  // The random alphabet cannot spell "xn--": names with such a label (first, inner or last),
  // which must not take the shortcut, are listed here.
  const char* fixed[] = {"App.Tamvo.NET", "a..b",    ".",    "..",      "a.",           "-a-.b--c",
                         "x_y",           "1.2.3.4", "0x7f", "",        "EXAMPLE.COM.", "a*b",
                         "a.xn--a.de",    "a.XN--A", "xn--", "axn--b.c"};
  std::vector<std::string> names(std::begin(fixed), std::end(fixed));
  for (int i = 0; i < 5000; ++i) {
    std::string name;
    const std::size_t len = 1 + next(12);
    for (std::size_t k = 0; k < len; ++k) name.push_back(alphabet[next(alphabet.size())]);
    names.push_back(name);
  }
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    // Both sides may be nullopt, so refusing the same name counts as agreement.
    EXPECT_EQ(tamvo::url::domain_to_ascii(name), tamvo::url::domain_to_ascii_icu(name));
  }
  EXPECT_EQ(tamvo::url::domain_to_ascii("App.Tamvo.NET"), "app.tamvo.net");
  EXPECT_EQ(tamvo::url::domain_to_ascii("XN--MNCHEN-3YA.de"), "xn--mnchen-3ya.de");
  // A malformed "xn--" label refuses the whole name; the next line shows this holds for an inner
  // label and in upper case.
  EXPECT_EQ(tamvo::url::domain_to_ascii("xn--a.de"), std::nullopt);
  EXPECT_EQ(tamvo::url::domain_to_ascii("a.XN--a.de"), std::nullopt);
}

}  // namespace
