// The core "app" group: who the program is, and application event listeners.
//
//   plugin:app|name / version / shell_version / identifier → text
//   plugin:app|package_kind → "deb", "appimage" or "unknown"
//   plugin:app|register_listener {"event": name, "handler": id} → null
//   plugin:app|remove_listener   {"event": name, "handler": id} → null
//   plugin:app|supports_multiple_windows → true
//
// Application events are the events the shell sends to every window; a listener registered
// here is a listener of the calling window, as with plugin:event|listen.
#pragma once

#include <string>

#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell {

struct AppIdentity {
  std::string name;
  std::string version;
  std::string identifier;
};

// How the running program was installed: "appimage" when started from an AppImage, "deb"
// when the Debian package database lists `executable`, "unknown" otherwise.
std::string package_kind(const std::string& executable, const std::string& package_name);

// `plugins` must hold the "event" group when a listener call comes, and outlive the group.
CorePlugin make_app_plugin(AppIdentity identity, const CorePlugins& plugins);

}  // namespace tamvo::shell
