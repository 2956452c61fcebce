#include "main/main_window.hpp"

#include "url/url.hpp"

namespace tamvo::app {

Result<WindowUrl> window_url_for(const std::string& url_text) {
  if (!url_text.starts_with("http")) return WindowUrl(shell::EmbeddedPage{"index.html"});
  auto parsed = url::parse(url_text);
  if (!parsed) return fail("invalid start address: " + url_text);
  return WindowUrl(shell::ExternalUrl{parsed->href()});
}

shell::WindowOptions main_window_options(std::string title, WindowUrl url,
                                         std::string page_script) {
  shell::WindowOptions options;
  options.label = "main";
  options.url = std::move(url);
  options.title = std::move(title);
  options.width = 1280;
  options.height = 800;
  options.min_width = 480;
  options.min_height = 360;
  options.maximized = true;
  options.visible = true;
  options.focused = true;
  options.shell_drag_drop = false;
  options.init_script = std::move(page_script);
  return options;
}

}  // namespace tamvo::app
