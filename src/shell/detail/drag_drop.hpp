// The shell's own drag-and-drop handling: files dropped onto a webview become the event
// "tamvo://drag-drop" ({ "paths": [...] }) to that window instead of reaching the page.
#pragma once

#include "shell/detail/app_core.hpp"

namespace tamvo::shell::detail {

void install_shell_drag_drop(const std::shared_ptr<AppCore>& core, WebKitWebView* view,
                             const std::string& label);

}  // namespace tamvo::shell::detail
