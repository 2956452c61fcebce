// URL patterns on any bytes. Input: a pattern text, and after the first line feed an address.
// Properties: compiling and matching never fail abnormally; a pattern without syntax
// characters matches the address that its own text parses to.
#include <string>

#include "fuzz_check.hpp"
#include "url/url.hpp"
#include "url/url_pattern.hpp"

namespace {

// Plain printable ASCII with nothing that patterns give meaning to, and no backslash or
// percent sign, which addresses and patterns legitimately canonicalise differently. Not file:
// its addresses drop the host "localhost", which a pattern, like the standard one, keeps.
bool is_plain_literal(std::string_view text) {
  const auto sep = text.find("://");
  if (sep == std::string_view::npos) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c <= 0x20 || c >= 0x7f) return false;
    if (std::string_view("*(){}+\\%").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
    if (c == ':' && i != sep) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const auto newline = input.find('\n');
  const std::string_view text = input.substr(0, newline);
  const auto pattern = tamvo::url::compile_url_pattern(text);
  if (!pattern) return 0;
  (void)pattern->scheme();
  (void)pattern->host();

  if (newline != std::string_view::npos) {
    if (const auto url = tamvo::url::parse(input.substr(newline + 1))) (void)pattern->matches(*url);
  }
  if (pattern->scheme() != "file" && is_plain_literal(text)) {
    if (const auto own = tamvo::url::parse(text)) {
      tamvo::fuzz::check(pattern->matches(*own), "a literal pattern matches its own address",
                         "pattern " + tamvo::fuzz::printable(text) + " address " +
                             tamvo::fuzz::printable(own->href()));
    }
  }
  return 0;
}
