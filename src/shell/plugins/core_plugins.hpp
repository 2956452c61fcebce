// The shell's core command groups: "plugin:<group>|<command>" calls go to the handler
// registered for <group>. A group without a service (the tray, here) is "plugin <group> not
// found" to the page.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/command.hpp"

namespace tamvo::shell {

// Handles one command of its group; false when the group has no such command (the page then
// gets "Command <name> not found").
using CorePlugin = std::function<bool(std::string_view command, CommandCall call)>;

class CorePlugins {
 public:
  // A second registration of the same group replaces the first.
  void add(std::string group, CorePlugin plugin);
  const CorePlugin* find(std::string_view group) const;
  bool has(std::string_view group) const { return find(group) != nullptr; }

 private:
  std::map<std::string, CorePlugin, std::less<>> groups_;
};

}  // namespace tamvo::shell
