// Stand-in until the window commands land (open_app_window is in window_app_instance.cpp).
#include "main/window_commands.hpp"

namespace tamvo::app {

Status window_ctl(const shell::WindowHandle&, const std::string&, std::optional<double>,
                  std::optional<double>) {
  return fail("tamvo_window_ctl: not yet built");
}
Status open_window(const shell::AppHandle&, const std::string&, std::optional<double>,
                   std::optional<double>, const std::optional<std::string>&,
                   const std::optional<std::string>&) {
  return fail("tamvo_open_window: not yet built");
}

}  // namespace tamvo::app
