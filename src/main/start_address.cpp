#include "main/start_address.hpp"

#include "shared-signin/src/base/utf8.hpp"
#include "url/url.hpp"

namespace tamvo::app {

std::string choose_start_address(const std::vector<std::string>& args) {
  std::string builtin = builtin_start_address();
  if (args.size() < 2) return builtin;
  const std::string& candidate = args[1];
  // The parser reads broken UTF-8 as U+FFFD; such an argument must never become the address.
  if (!is_valid_utf8(candidate)) return builtin;
  auto parsed = url::parse(candidate);
  auto reference = url::parse(builtin);
  if (!parsed || !reference) return builtin;
  if (parsed->scheme() != "https") return builtin;
  if (!parsed->host() || !reference->host() || *parsed->host() != *reference->host())
    return builtin;
  return candidate;
}

}  // namespace tamvo::app
