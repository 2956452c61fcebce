/*
 * Compiles URL pattern text into a UrlPattern and tests parsed URLs against it. Compilation cuts
 * the text into scheme, authority, path, query and fragment, refuses syntax it does not support,
 * and brings each literal part into the form the URL parser stores, using parse_host, parse and
 * the percent-encoder. matches() can then compare plain strings component by component. Both sides
 * have to be canonicalised alike, so a change to how URLs are stored affects the patterns too.
 */
#include "url/url_pattern.hpp"

#include "url/ascii.hpp"
#include "url/host.hpp"
#include "url/percent_encode.hpp"

namespace tamvo::url {
namespace {

// Characters that carry meaning in URL-pattern syntax; a literal part may hold none of them.
constexpr std::string_view kPatternSyntax = "*(){}+\\:";

bool is_literal(std::string_view part) {
  return part.find_first_of(kPatternSyntax) == std::string_view::npos;
}

Err<std::string> refuse(std::string_view text, std::string_view reason) {
  std::string message = "URL pattern \"";
  message.append(text);
  message.append("\": ");
  message.append(reason);
  return fail(std::move(message));
}

// Requires a leading letter and scheme characters after it, so "*" or a group in the scheme's
// place is refused.
bool valid_scheme(std::string_view s) {
  if (s.empty() || !is_ascii_alpha(s[0])) return false;
  for (char c : s) {
    if (!is_scheme_code_point(c)) return false;
  }
  return true;
}

// An absent query or fragment compares as an empty one.
std::string_view text_or_empty(const std::optional<std::string>& text) {
  return text ? std::string_view(*text) : std::string_view();
}

}  // namespace

Result<UrlPattern> compile_url_pattern(std::string_view text) {
  UrlPattern pattern;
  const auto sep = text.find("://");
  if (sep == std::string_view::npos) {
    return refuse(text, "must begin with a scheme and \"://\"");
  }
  const std::string_view scheme = text.substr(0, sep);
  if (!valid_scheme(scheme)) return refuse(text, "the scheme must be a literal scheme name");
  for (char c : scheme) {
    pattern.scheme_.push_back(ascii_lower(c));
  }
  const bool special = is_special_scheme(pattern.scheme_);

  std::string_view rest = text.substr(sep + 3);
  // The authority ends at the first of these, so the remainder is empty or starts with '/', '?' or
  // '#'.
  const auto authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  if (authority.find('@') != std::string_view::npos) {
    return refuse(text, "a user name or password is not supported");
  }

  std::string_view host = authority;
  std::string_view port;
  bool has_port = false;
  // With a bracketed IPv6 host the port's colon is searched from the ']' on; in "[::1]:8080" the
  // first colon would otherwise split the address.
  const auto bracket = authority.find(']');
  const auto colon = authority.find(
      ':', authority.starts_with('[') && bracket != std::string_view::npos ? bracket : 0);
  if (colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    has_port = true;
  }

  // A lone "*" leaves host_ empty, since matches() does not look at it for this kind.
  if (host == "*") {
    pattern.host_kind_ = UrlPattern::HostKind::Any;
  } else {
    std::string_view literal = host;
    pattern.host_kind_ = UrlPattern::HostKind::Exact;
    if (host.starts_with("*.")) {
      pattern.host_kind_ = UrlPattern::HostKind::Subdomain;
      literal = host.substr(2);
    }
    if (literal.empty()) {
      if (special || pattern.host_kind_ == UrlPattern::HostKind::Subdomain) {
        return refuse(text, "the host is missing");
      }
    } else if (!is_literal(literal) && !literal.starts_with('[')) {
      return refuse(text, "the host must be literal, \"*\", or \"*.\" and a literal domain");
    }
    auto canonical = parse_host(literal, special);
    if (!canonical) return refuse(text, "the host is not a valid host");
    pattern.host_ = std::move(*canonical);
  }

  if (has_port && !port.empty()) {
    std::uint32_t value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return refuse(text, "the port must be a literal number");
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      // Checking after each digit keeps the value from wrapping on long input.
      if (value > 65535) return refuse(text, "the port is out of range");
    }
    if (default_port(pattern.scheme_) != value) pattern.port_ = static_cast<std::uint16_t>(value);
  }

  // The fragment is cut off before the query is looked for, because a '?' after '#' belongs to the
  // fragment.
  const auto hash = rest.find('#');
  std::string_view fragment;
  bool has_fragment = false;
  if (hash != std::string_view::npos) {
    fragment = rest.substr(hash + 1);
    has_fragment = true;
    rest = rest.substr(0, hash);
  }
  const auto question = rest.find('?');
  std::string_view query;
  bool has_query = false;
  if (question != std::string_view::npos) {
    // "/a*?x" could mean an optional wildcard or a query, so it is refused instead of guessed at.
    if (question > 0 && rest[question - 1] == '*') {
      return refuse(text, "a \"?\" modifier is not supported");
    }
    query = rest.substr(question + 1);
    has_query = true;
    rest = rest.substr(0, question);
  }

  const std::string_view path = rest;
  if (path.empty() || path == "/" || path == "*" || path == "/*") {
    pattern.path_kind_ = UrlPattern::PathKind::Any;
  } else {
    std::string_view literal = path;
    pattern.path_kind_ = UrlPattern::PathKind::Exact;
    if (literal.ends_with('*')) {
      pattern.path_kind_ = UrlPattern::PathKind::Prefix;
      literal.remove_suffix(1);
    }
    if (!is_literal(literal)) return refuse(text, "the path must be literal or end in \"*\"");
    auto canonical = parse(pattern.scheme_ + "://h" + std::string(literal));
    if (!canonical || canonical->has_opaque_path()) return refuse(text, "the path is not valid");
    pattern.path_ = canonical->path();
    // A prefix keeps its trailing slash, which parsing might otherwise have changed.
    if (pattern.path_kind_ == UrlPattern::PathKind::Prefix && literal.ends_with('/') &&
        !pattern.path_.ends_with('/')) {
      pattern.path_.push_back('/');
    }
  }

  if (has_query && !query.empty() && query != "*") {
    if (!is_literal(query)) return refuse(text, "the search must be literal or \"*\"");
    // Uses the same encode set as the URL parser does for this kind of scheme; otherwise equal
    // queries could be stored differently.
    pattern.query_ = percent_encode(query, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
  }
  if (has_fragment && !fragment.empty() && fragment != "*") {
    if (!is_literal(fragment)) return refuse(text, "the hash must be literal or \"*\"");
    pattern.fragment_ = percent_encode(fragment, EncodeSet::Fragment);
  }
  return pattern;
}

bool UrlPattern::matches(const Url& url) const {
  if (url.scheme() != scheme_) return false;
  switch (host_kind_) {
    case HostKind::Any:
      break;
    case HostKind::Exact:
      if (!url.host() || *url.host() != host_) return false;
      break;
    case HostKind::Subdomain: {
      if (!url.host()) return false;
      const std::string_view h = *url.host();
      // At least one label in front of the domain: the bare domain does not match.
      if (h.size() < host_.size() + 2 || !h.ends_with(host_) ||
          h[h.size() - host_.size() - 1] != '.') {
        return false;
      }
      break;
    }
  }
  // Absent equals absent, so a pattern without a port rejects a URL with an explicit non-default
  // one.
  if (url.port() != port_) return false;
  switch (path_kind_) {
    case PathKind::Any:
      break;
    case PathKind::Exact:
      if (url.path() != path_) return false;
      break;
    case PathKind::Prefix:
      if (!url.path().starts_with(path_)) return false;
      break;
  }
  // A stored query is non-empty, so a URL without a query fails here.
  if (query_ && text_or_empty(url.query()) != *query_) return false;
  if (fragment_ && text_or_empty(url.fragment()) != *fragment_) return false;
  return true;
}

}  // namespace tamvo::url
