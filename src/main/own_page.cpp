#include "main/own_page.hpp"

#include "main/start_address.hpp"
#include "url/url.hpp"

namespace tamvo::app {

bool is_own_page_address(std::string_view label, std::string_view current_url) {
  if (label != "main") return false;
  const auto start = url::parse(builtin_start_address());
  if (!start || !start->host()) return false;
  const auto current = url::parse(current_url);
  if (!current || current->scheme() != "https" || !current->host()) return false;
  return *current->host() == *start->host();
}

bool is_own_page(const shell::WindowHandle& window) {
  // The label goes first: it is free, while the address query may cross threads.
  if (window.label() != "main") return false;
  const auto current = window.current_url();
  return current && is_own_page_address(window.label(), *current);
}

}  // namespace tamvo::app
