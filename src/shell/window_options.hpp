// Settings of a webview window to build.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace tamvo::shell {

struct ExternalUrl {
  std::string href;  // an absolute address, already parsed and serialised
};
struct EmbeddedPage {
  std::string path;  // a file of the embedded asset table, e.g. "index.html"
};

struct WindowOptions {
  std::string label;
  std::variant<ExternalUrl, EmbeddedPage> url;
  std::string title;
  double width = 800;  // inner size, logical pixels
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  bool maximized = false;
  bool visible = true;
  bool focused = true;
  bool resizable = true;
  bool decorations = true;
  // When off, files dragged onto the page reach the page's own drag-and-drop handling.
  bool shell_drag_drop = true;
  // Runs at document start in the main frame only, before the page's own scripts.
  std::string init_script;
};

}  // namespace tamvo::shell
