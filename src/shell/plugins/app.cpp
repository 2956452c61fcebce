#include "shell/plugins/app.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "shell/plugins/path.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::shell {
namespace {

// The Debian package name of a product name: lower case, letters, digits, "+", "-", ".".
std::string debian_name(const std::string& product) {
  std::string out;
  for (unsigned char c : product) {
    if (std::isalnum(c) || c == '+' || c == '-' || c == '.')
      out += static_cast<char>(std::tolower(c));
  }
  return out;
}

}  // namespace

std::string package_kind(const std::string& executable, const std::string& package_name) {
  const char* appimage = std::getenv("APPIMAGE");
  if (appimage && *appimage) return "appimage";
  std::ifstream list("/var/lib/dpkg/info/" + package_name + ".list");
  for (std::string line; !executable.empty() && std::getline(list, line);) {
    if (line == executable) return "deb";
  }
  return "unknown";
}

CorePlugin make_app_plugin(AppIdentity identity, const CorePlugins& plugins) {
  return [identity = std::move(identity), &plugins](std::string_view command, CommandCall call) {
    if (command == "name") {
      call.reply.resolve(identity.name);
    } else if (command == "version") {
      call.reply.resolve(identity.version);
    } else if (command == "shell_version") {
      call.reply.resolve(std::string(build::kVersion));
    } else if (command == "identifier") {
      call.reply.resolve(identity.identifier);
    } else if (command == "package_kind") {
      call.reply.resolve(package_kind(paths::executable_path(), debian_name(identity.name)));
    } else if (command == "supports_multiple_windows") {
      call.reply.resolve(true);
    } else if (command == "register_listener" || command == "remove_listener") {
      const CorePlugin* events = plugins.find("event");
      if (!events) {
        call.reply.reject("plugin event not found");
        return true;
      }
      const char* forwarded = command == "register_listener" ? "listen" : "unlisten";
      if (!(*events)(forwarded, std::move(call))) return false;
    } else {
      return false;
    }
    return true;
  };
}

}  // namespace tamvo::shell
