// Calls a core plugin outside any window and gives its answer.
#pragma once

#include <optional>
#include <string>

#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell::testing {

struct Answer {
  bool handled = false;
  bool resolved = false;
  Json value;  // the result, or the rejection text
};

inline Answer call_plugin(const CorePlugin& plugin, const std::string& command, Payload payload) {
  auto answer = std::make_shared<Answer>();
  Reply reply = Reply::with_callback([answer](bool resolved, Json value) {
    answer->resolved = resolved;
    answer->value = std::move(value);
  });
  CommandCall call{command, std::move(payload), WindowHandle("main", nullptr), AppHandle(nullptr),
                   reply};
  answer->handled = plugin(command, std::move(call));
  return *answer;
}

inline Answer call_plugin(const CorePlugin& plugin, const std::string& command, Json args) {
  return call_plugin(plugin, command, Payload{std::move(args)});
}

}  // namespace tamvo::shell::testing
