// The core "window" and "webview" groups: read-only queries of window state, the title bar's
// maximize toggle and the developer tools. Positions and sizes are physical pixels.
//
// Every command takes an optional "label" (default: the calling window).
//   plugin:window|get_all_windows → [label…]
//   plugin:window|inner_position / outer_position → {"x", "y"}
//   plugin:window|inner_size / outer_size → {"width", "height"}
//   plugin:window|scale_factor → number;  title → text;  theme → "light" | "dark"
//   plugin:window|current_monitor / primary_monitor → monitor or null
//   plugin:window|available_monitors → [monitor…]
//   plugin:window|monitor_from_point {"x", "y"} → monitor or null
//     monitor: {"name", "position": {x, y}, "size": {width, height},
//               "workArea": {"position", "size"}, "scaleFactor"}
//   plugin:window|cursor_position → {"x", "y"}
//   plugin:window|is_maximized, is_minimized, is_fullscreen, is_focused, is_decorated,
//     is_resizable, is_maximizable, is_minimizable, is_closable, is_visible, is_enabled,
//     is_always_on_top → boolean
//   plugin:window|activity_name / scene_identifier → "" (mobile only)
//   plugin:window|internal_toggle_maximize → null (a window that cannot be resized stays)
//
//   plugin:webview|get_all_webviews → [{"label", "windowLabel"}…]
//   plugin:webview|webview_position → {"x", "y"} within its window
//   plugin:webview|webview_size → {"width", "height"}
//   plugin:webview|internal_toggle_devtools → null
#pragma once

#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell {

CorePlugin make_window_plugin();
CorePlugin make_webview_plugin();

}  // namespace tamvo::shell
