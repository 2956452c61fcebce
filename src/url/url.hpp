// URLs as web browsers parse and serialise them (the WHATWG URL Standard): special and
// non-special schemes, relative references against a base, IDNA host names, IPv4 and IPv6.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamvo::url {

class Url {
 public:
  // Scheme in lower case, without ':'.
  std::string_view scheme() const { return scheme_; }
  std::string_view username() const { return username_; }
  std::string_view password() const { return password_; }
  // Serialised host; absent (no authority, as in "mailto:x") is not the same as empty
  // ("file:///x", "foo://").
  const std::optional<std::string>& host() const { return host_; }
  // Absent when the address names none or names the scheme's default port.
  std::optional<std::uint16_t> port() const { return port_; }
  // Serialised path: "/a/b" for a hierarchical path, the text itself for an opaque one.
  std::string_view path() const { return path_; }
  bool has_opaque_path() const { return opaque_path_; }
  // Without the leading '?' / '#'.
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  // http, https, ws, wss, ftp and file are special: they always have a host and a path.
  bool is_special() const { return special_; }

  // The whole serialised address.
  std::string href() const;
  // "scheme://host[:port]" for http, https, ws, wss and ftp (and for blob: addresses that
  // wrap an http or https one); "null" for every opaque origin.
  std::string origin() const;
  // The host followed by ":port" when there is a port; empty without a host.
  std::string host_serialized() const;
  // The host, empty when there is none.
  std::string_view hostname() const {
    return host_ ? std::string_view(*host_) : std::string_view();
  }

  bool operator==(const Url&) const = default;

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  bool opaque_path_ = false;
  bool special_ = false;
};

// Parses `input`, relative to `base` when one is given. Failure is a value (nothing), never
// an exception; any byte string is accepted, with ill-formed UTF-8 read as U+FFFD.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// The default port of a special scheme (80 for http, 443 for https, ...), if it has one.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace tamvo::url
