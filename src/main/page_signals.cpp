#include "main/page_signals.hpp"

#include "main/own_page.hpp"

namespace tamvo::app {

Status gate_open(const shell::WindowHandle& window) {
  if (!is_own_page(window)) return fail("gate: not the application's own page");
  return window.show();
}

Status gate_show(const shell::WindowHandle& window) { return gate_open(window); }

Status app_ready(const shell::WindowHandle& window) {
  if (!is_own_page(window)) return fail("ready: not the application's own page");
  return {};
}

}  // namespace tamvo::app
