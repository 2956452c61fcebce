// tamvo_window_ctl and tamvo_open_window.
#include "main/window_commands.hpp"

#include "main/page_script.hpp"
#include "main/start_address.hpp"
#include "main/window_address.hpp"
#include "main/window_rules.hpp"

namespace tamvo::app {
namespace {

Status resize(const shell::WindowHandle& window, std::optional<double> width,
              std::optional<double> height) {
  const WindowSize size = bounded_size(kResizeBounds, width, height);
  // These fail harmlessly on a window that is in neither state.
  (void)window.set_fullscreen(false);
  (void)window.unmaximize();
  if (auto set = window.set_inner_size(size.width, size.height); !set) return set;
  (void)window.center();
  return {};
}

Status bring_forward(const shell::WindowHandle& window) {
  // Showing may fail on a window that is already visible; only the focus counts.
  (void)window.show();
  return window.set_focus();
}

}  // namespace

Status window_ctl(const shell::WindowHandle& window, const std::string& op,
                  std::optional<double> width, std::optional<double> height) {
  if (op == "size") return resize(window, width, height);
  if (op == "close") return window.close();
  if (op == "front") return bring_forward(window);
  if (op == "framed") return window.set_decorations(true);
  if (op == "frameless") return window.set_decorations(false);
  if (op == "maximize") return window.maximize();
  if (op == "fullscreen") return window.set_fullscreen(true);
  return fail("tamvo_window_ctl: unknown op");
}

Status open_window(const shell::AppHandle& app, const std::string& url, std::optional<double> width,
                   std::optional<double> height, const std::optional<std::string>& label,
                   const std::optional<std::string>& title) {
  const std::string panel_address = builtin_start_address();
  auto address = check_window_address(panel_address, url);
  if (!address) return fail("tamvo_open_window: " + std::string(refusal_reason(address.error())));
  const std::string name = window_label(label);
  if (const auto existing = app.window(name)) {
    // An open window is only brought forward: not navigated, resized or retitled.
    (void)bring_forward(*existing);
    return {};
  }
  const auto panel = url::parse(panel_address);  // known to parse: checked above
  const WindowSize size = bounded_size(kNewWindowBounds, width, height);
  shell::WindowOptions options;
  options.label = name;
  options.url = shell::ExternalUrl{address->href()};
  options.title = title ? *title : std::string(kDefaultWindowTitle);
  options.width = size.width;
  options.height = size.height;
  options.visible = true;
  options.focused = true;
  // The panel address in parsed form, and no boot language.
  options.init_script = extra_window_page_script(panel->href(), bridge_script());
  auto built = app.build_window(std::move(options));
  if (!built) return fail(std::move(built).error());
  (void)built->set_focus();
  return {};
}

}  // namespace tamvo::app
