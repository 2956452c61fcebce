#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell {

void CorePlugins::add(std::string group, CorePlugin plugin) {
  groups_[std::move(group)] = std::move(plugin);
}

const CorePlugin* CorePlugins::find(std::string_view group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? nullptr : &it->second;
}

}  // namespace tamvo::shell
