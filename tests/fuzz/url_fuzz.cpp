// The URL parser on any bytes. Input: the whole text alone, and, when it holds a line feed,
// the part after the first one parsed against the part before it. Property: serialising and
// parsing again is stable (same href, same components).
#include <string>

#include "fuzz_check.hpp"
#include "url/url.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;
using tamvo::url::Url;

void check_reparses(const Url& url, std::string_view input) {
  const std::string href = url.href();
  (void)url.origin();
  (void)url.host_serialized();
  const auto again = tamvo::url::parse(href);
  check(again.has_value(), "a serialised URL parses again",
        "input " + printable(input) + " href " + printable(href));
  check(again->href() == href, "parsing href() gives the same href()",
        "input " + printable(input) + " href " + printable(href) + " then " +
            printable(again->href()));
  check(*again == url, "parsing href() gives the same components",
        "input " + printable(input) + " href " + printable(href));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  if (const auto url = tamvo::url::parse(input)) check_reparses(*url, input);

  const auto newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const auto base = tamvo::url::parse(input.substr(0, newline));
  if (!base) return 0;
  const std::string_view relative = input.substr(newline + 1);
  if (const auto url = tamvo::url::parse(relative, &*base)) {
    check_reparses(*url, input);
    // An absolute address reads the same whatever the base.
    const auto with_base = tamvo::url::parse(url->href(), &*base);
    check(with_base && with_base->href() == url->href(),
          "a serialised URL parses to itself against its base", "input " + printable(input));
  }
  return 0;
}
