// Registers the shell's core command groups but "event" (the transport's own): app, image,
// menu, path, resources, webview and window. Images, menus and menu items share one resource
// table, which "resources" closes.
#pragma once

#include "shell/app_context.hpp"
#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell {

// Main thread, before the first page calls. `plugins` must already hold "event" (the app
// group forwards its listeners there) and outlive every group registered here.
void register_core_plugins(CorePlugins& plugins, const AppContext& context);

}  // namespace tamvo::shell
