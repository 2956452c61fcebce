// Builds a webview window on the main thread.
#pragma once

#include "shell/detail/app_core.hpp"
#include "shell/window_options.hpp"

namespace tamvo::shell::detail {

[[nodiscard]] Result<WindowHandle> build_window(const std::shared_ptr<AppCore>& core,
                                                const WindowOptions& options);

}  // namespace tamvo::shell::detail
