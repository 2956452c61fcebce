// Host parsing on any bytes. Properties: the plain-ASCII shortcut of domain_to_ascii gives
// what ICU gives; a parsed host parses again to itself; IPv4 and IPv6 addresses read back from
// their serialised form.
#include <string>

#include "fuzz_check.hpp"
#include "url/host.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;
namespace url = tamvo::url;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const std::string detail = "input " + printable(input);

  const auto fast = url::domain_to_ascii(input);
  const auto icu = url::domain_to_ascii_icu(input);
  check(fast == icu, "the ASCII shortcut agrees with ICU",
        detail + " shortcut " + printable(fast.value_or("<none>")) + " icu " +
            printable(icu.value_or("<none>")));

  for (const bool special : {true, false}) {
    const auto host = url::parse_host(input, special);
    if (!host) continue;
    const auto again = url::parse_host(*host, special);
    check(again && *again == *host, "a serialised host parses to itself",
          detail + " host " + printable(*host) + " again " + printable(again.value_or("<none>")));
  }

  if (const auto v4 = url::parse_ipv4(input)) {
    std::string text;
    url::append_ipv4(text, *v4);
    check(url::parse_ipv4(text) == v4, "an IPv4 address reads back", detail);
  }
  if (const auto v6 = url::parse_ipv6(input)) {
    std::string text;
    url::append_ipv6(text, *v6);
    check(url::parse_ipv6(text) == v6, "an IPv6 address reads back", detail + " " + text);
  }
  return 0;
}
