#include "shell/ipc/routing.hpp"

#include "shell/ipc/call.hpp"
#include "shell/ipc/invoke_key.hpp"

namespace tamvo::shell::ipc {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

// A name outside the table that is not a core command still reaches the handler (which
// answers "not found"), but only from a caller the tables admit for some command: the label
// and origin checks hold for every call.
bool caller_admitted(const CapabilityTables& tables, std::string_view label,
                     const CallerOrigin& origin) {
  for (const auto& [command, entries] : tables.allowed) {
    (void)entries;
    if (check_command(tables, command, label, origin)) return true;
  }
  return false;
}

}  // namespace

Route route_call(const CapabilityTables& tables,
                 const std::function<bool(std::string_view group)>& has_group,
                 const RouteInput& input) {
  Route route;
  if (!invoke_key_matches(input.expected_key, input.given_key)) {
    route.error = std::string(kBadKeyText);
    return route;
  }
  auto origin = caller_origin_from(input.origin);
  if (!origin) {
    route.error = not_allowed(input.name);
    return route;
  }
  bool core = input.name.starts_with(kPluginPrefix);
  if (core || tables.allowed.count(std::string(input.name)) > 0) {
    Status allowed = check_command(tables, input.name, input.window_label, *origin);
    if (!allowed) {
      route.error = allowed.error();
      return route;
    }
  } else if (!caller_admitted(tables, input.window_label, *origin)) {
    route.error = not_allowed(input.name);
    return route;
  }
  if (!core) {
    route.kind = RouteKind::handler;
    return route;
  }
  std::string_view rest = input.name.substr(kPluginPrefix.size());
  std::size_t bar = rest.find('|');
  std::string_view group = rest.substr(0, bar);
  if (!has_group || !has_group(group)) {
    route.error = "plugin " + std::string(group) + " not found";
    return route;
  }
  route.kind = RouteKind::core;
  route.group = std::string(group);
  route.command = bar == std::string_view::npos ? std::string() : std::string(rest.substr(bar + 1));
  return route;
}

}  // namespace tamvo::shell::ipc
