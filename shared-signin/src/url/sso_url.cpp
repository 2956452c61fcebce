/*
 * Builds the address that hands a ticket to the web host's session endpoint. next_path reduces a
 * full address to a path without its host, and sso_session_url encodes ticket and path so that
 * their own "&" or "#" cannot end a query value early.
 */
#include "shared-signin/src/url/sso_url.hpp"

#include "shared-signin/src/locale.hpp"
#include "shared-signin/src/net/http_client.hpp"

namespace tamvo::signin {

std::string percent_encode_component(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string next_path(std::string_view address) {
  std::string_view rest = trim_unicode_whitespace(address);
  if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos) {
    rest.remove_prefix(scheme_end + 3);
  }
  const auto start = rest.find_first_of("/?#");
  if (start == std::string_view::npos) return "/";
  rest.remove_prefix(start);
  std::string result;
  result.reserve(rest.size() + 1);
  if (rest.front() != '/') result.push_back('/');
  result.append(rest);
  size_t extra = 0;
  while (result.size() - extra > 1 && result.compare(extra, 2, "//") == 0) ++extra;
  return result.substr(extra);
}

std::string sso_session_url(std::string_view ticket, std::string_view next) {
  return web_base_address() + "/api/sso/session?ticket=" + percent_encode_component(ticket) +
         "&next=" + percent_encode_component(next);
}

}  // namespace tamvo::signin
