// Host parsing as the URL parser does it: domains through UTS #46 (ICU), IPv4 in all its
// number forms, IPv6, and the opaque hosts of non-special schemes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamvo::url {

// Parses `input` (the raw host text between the authority's delimiters) and gives the host's
// serialised form ("example.com", "127.0.0.1", "[::1]", an opaque host's encoded text), or
// nothing when the host is invalid. `special` is whether the URL's scheme is a special one.
std::optional<std::string> parse_host(std::string_view input, bool special);

std::optional<std::uint32_t> parse_ipv4(std::string_view input);
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);
void append_ipv4(std::string& out, std::uint32_t address);
void append_ipv6(std::string& out, const std::array<std::uint16_t, 8>& address);

// Domain to ASCII (not strict), including the forbidden-domain-code-point check.
// `domain` is UTF-8 (already percent-decoded). Plain ASCII names without "xn--" labels skip
// ICU: for them UTS #46 reduces to lower-casing.
std::optional<std::string> domain_to_ascii(std::string_view domain);
// The same, always through ICU; exposed so that tests can hold the shortcut against it.
std::optional<std::string> domain_to_ascii_icu(std::string_view domain);

}  // namespace tamvo::url
