// The window commands of the page: control of the calling window, more windows, and a
// separate instance of the program.
#pragma once

#include <optional>
#include <string>

#include "shared-signin/src/base/result.hpp"
#include "shell/app_handle.hpp"
#include "shell/window_handle.hpp"

namespace tamvo::app {

Status window_ctl(const shell::WindowHandle& window, const std::string& op,
                  std::optional<double> width, std::optional<double> height);
Status open_window(const shell::AppHandle& app, const std::string& url,
                   std::optional<double> width, std::optional<double> height,
                   const std::optional<std::string>& label, const std::optional<std::string>& title);
Status open_app_window(const std::string& url);

}  // namespace tamvo::app
