// URL patterns in the constructor-text form that capability tables use, such as
// "https://app.example.net" or "https://*.example.net". Supported: a literal scheme; a host
// that is literal, "*", or "*." followed by a literal domain; an optional literal port; a
// path that is absent, "/", "*", literal, or a literal prefix ending in "*"; and a search and
// hash that are absent, empty, "*" or literal. Any other pattern syntax (groups, regular
// expressions, modifiers, user name or password) is refused when compiling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "url/url.hpp"

namespace tamvo::url {

class UrlPattern {
 public:
  enum class HostKind { Any, Exact, Subdomain };
  enum class PathKind { Any, Exact, Prefix };

  // True when `url` lies inside the pattern. A pattern without a port admits only the
  // scheme's default port; the user name and password are never looked at.
  bool matches(const Url& url) const;

  std::string_view scheme() const { return scheme_; }
  HostKind host_kind() const { return host_kind_; }
  // The canonical host, or for Subdomain the canonical domain after "*.".
  std::string_view host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }

 private:
  friend Result<UrlPattern> compile_url_pattern(std::string_view text);

  std::string scheme_;
  HostKind host_kind_ = HostKind::Any;
  std::string host_;
  std::optional<std::uint16_t> port_;
  PathKind path_kind_ = PathKind::Any;
  std::string path_;
  std::optional<std::string> query_;     // nothing: any query
  std::optional<std::string> fragment_;  // nothing: any fragment
};

// Compiles the constructor text; the search and hash become "*" when absent or empty, and
// the path "*" when absent, empty or "/".
Result<UrlPattern> compile_url_pattern(std::string_view text);

}  // namespace tamvo::url
