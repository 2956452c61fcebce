// Looking at the program's windows from outside, as the window manager sees them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace tamvo::test {

struct Geometry {
  int width = 0;
  int height = 0;
  bool operator==(const Geometry&) const = default;
};

// The visible top-level window of process `pid`, once it is mapped.
std::optional<std::string> find_window(pid_t pid, std::chrono::milliseconds timeout);
Geometry window_geometry(const std::string& id);
// _NET_WM_STATE as xprop prints it.
std::string window_state(const std::string& id);
bool is_maximized(const std::string& id);
// _NET_WM_NAME (UTF-8).
std::string window_title(const std::string& id);

}  // namespace tamvo::test
