// The core "path" group: POSIX path texts, worked on as texts (nothing touches the disk).
//
//   plugin:path|resolve_directory {"directory": name, "path"?: text} → absolute text
//   plugin:path|resolve   {"paths": [text…]} → absolute, normalized text
//   plugin:path|normalize {"path": text}     → text
//   plugin:path|join      {"paths": [text…]} → text
//   plugin:path|dirname   {"path": text}     → text
//   plugin:path|extname   {"path": text}     → text ("" when none)
//   plugin:path|basename  {"path": text, "ext"?: text} → text
//   plugin:path|is_absolute {"path": text}   → boolean
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell::paths {

// "." and ".." segments resolved and repeated slashes folded; a trailing slash kept; "" is ".".
std::string normalize(std::string_view path);
// The non-empty parts joined by "/" and normalized; none at all gives ".".
std::string join(const std::vector<std::string>& parts);
// From the last part back to the first absolute one, in front of `cwd`; normalized, with no
// trailing slash but for "/".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
// From the last "." of the last segment that is not its first character; "" when none.
std::string extname(std::string_view path);
// The last segment; `ext` is cut off its end when it is a proper suffix of it.
std::string basename(std::string_view path, std::string_view ext = {});
bool is_absolute(std::string_view path);

// The base directories by name, as this desktop defines them.
struct BaseDirectories {
  std::string home, config, data, cache, temp, runtime, executable_dir;
  // XDG user directories; empty when the user has none configured.
  std::string desktop, document, download, picture, audio, video, public_share, templates;
};
// The directory named `name` ("home", "config", "appData", …) for an application with
// `identifier`, or a clear error for an unknown name or one this desktop lacks.
[[nodiscard]] Result<std::string> base_directory(const BaseDirectories& dirs, std::string_view name,
                                                 std::string_view identifier);
// The directories of this process's user session.
BaseDirectories session_directories();
// The running program's file, as the kernel names it; "" when it cannot tell.
std::string executable_path();

}  // namespace tamvo::shell::paths

namespace tamvo::shell {

CorePlugin make_path_plugin(std::string identifier);

}  // namespace tamvo::shell
