// Where one page call goes, decided in a fixed order: the invoke key, then the capability
// tables (window label and calling frame's origin), then core command groups for "plugin:"
// names, then the program's handler for everything else.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/acl.hpp"

namespace tamvo::shell::ipc {

enum class RouteKind { refuse, core, handler };

struct Route {
  RouteKind kind = RouteKind::refuse;
  std::string error;    // refuse: the rejection text
  std::string group;    // core: "window" of "plugin:window|title"
  std::string command;  // core: "title"
};

struct RouteInput {
  std::string_view expected_key;
  std::string_view given_key;
  std::string_view name;
  std::string_view window_label;
  std::string_view origin;  // as the engine reported it
};

// `has_group` tells whether a core command group has a service in this shell.
Route route_call(const CapabilityTables& tables,
                 const std::function<bool(std::string_view group)>& has_group,
                 const RouteInput& input);

inline constexpr std::string_view kBadKeyText = "IPC call refused: invalid invoke key";

}  // namespace tamvo::shell::ipc
