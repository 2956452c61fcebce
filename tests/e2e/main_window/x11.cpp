/*
 * Runs xdotool and xprop and parses what they print, so windows are judged from outside the
 * program. The id from find_window is the key for the other functions, which take one fresh
 * reading per call and leave polling to the caller.
 */
#include "main_window/x11.hpp"

#include <chrono>
#include <sstream>

#include "e2e/support/program.hpp"
#include "e2e/support/wait.hpp"

namespace tamvo::test {

std::optional<std::string> find_window(pid_t pid, std::chrono::milliseconds timeout) {
  std::string id;
  wait_until(
      [&] {
        std::istringstream ids(
            run_capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
        // Several windows may match; the first line wins. No output clears the id, so a timeout
        // yields nullopt.
        return static_cast<bool>(std::getline(ids, id)) && !id.empty();
      },
      timeout, std::chrono::milliseconds(100));
  if (id.empty()) return std::nullopt;
  return id;
}

Geometry window_geometry(const std::string& id) {
  std::istringstream lines(run_capture({"xdotool", "getwindowgeometry", "--shell", id}));
  Geometry g;
  // Other lines are ignored, and without these two the result stays 0x0.
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("WIDTH=", 0) == 0) g.width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) g.height = std::stoi(line.substr(7));
  }
  return g;
}

std::string window_state(const std::string& id) {
  return run_capture({"xprop", "-id", id, "_NET_WM_STATE"});
}

bool is_maximized(const std::string& id) {
  std::string state = window_state(id);
  return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
         state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

std::string window_title(const std::string& id) {
  // _NET_WM_NAME(UTF8_STRING) = "..."
  std::string line = run_capture({"xprop", "-id", id, "_NET_WM_NAME"});
  // The outermost quotes delimit the title, so quotes inside it survive. An unset property has
  // none and gives "".
  auto first = line.find('"'), last = line.rfind('"');
  if (first == std::string::npos || last <= first) return "";
  return line.substr(first + 1, last - first - 1);
}

}  // namespace tamvo::test
