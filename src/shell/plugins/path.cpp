/*
 * Works on POSIX paths as plain text and answers page commands with the results. The text helpers
 * split a path into segments and rebuild it: join and resolve both finish in normalize, while
 * dirname, extname and basename look only at the end of the path. base_directory maps a name to a
 * folder from a BaseDirectories value, which session_directories fills from GLib and the running
 * program's location. make_path_plugin checks the command name, then run_path_command reads the
 * arguments, calls one helper and returns JSON or an error. No state is kept between calls apart
 * from the captured identifier.
 */
#include "shell/plugins/path.hpp"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "shell/plugins/args.hpp"

namespace tamvo::shell::paths {
namespace {

// Empty segments are dropped, so "/a//b/" gives "a" and "b", and "/" gives none. The views point
// into the caller's text, which must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    if (end > at) out.push_back(path.substr(at, end - at));
    // After the last segment this becomes size + 1, which is what ends the loop.
    at = end + 1;
  }
  return out;
}

// The path without its trailing slashes; "/" stays "/".
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Trailing slashes are cut first, so "a/b/" gives "b". The root has no last segment and gives an
// empty string.
std::string last_segment(std::string_view path) {
  path = without_trailing_slashes(path);
  if (path == "/") return {};
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Keeps a stack of segments that each ".." pops. For "/a/../../b/", "a" is pushed and popped, the
// second ".." is ignored at the root, "b" is pushed, and the result is "/b/".
std::string normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> kept;
  for (std::string_view part : segments(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // A kept ".." stands for an unknown parent and must not be popped: "../.." stays as it is
      // instead of cancelling to ".".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);  // above a relative start: kept; above the root: nothing
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  // Reached with nothing kept on a relative path, as in "a/..". The trailing slash is added
  // afterwards, so "a/../" gives "./", and the root is exempt so that it never becomes "//".
  if (out.empty()) out = ".";
  if (trailing && out != "/") out += '/';
  return out;
}

// A later part with a leading slash does not restart the path: "/a" and "/b" join to "/a/b", where
// resolve would give "/b".
std::string join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return joined.empty() ? "." : normalize(joined);
}

// Builds the path from right to left and stops at the first absolute part it meets. For "/a",
// "/c", "d" it takes "d", then "/c/d", and never looks at "/a".
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string path;
  bool absolute = false;
  for (auto it = parts.rbegin(); it != parts.rend() && !absolute; ++it) {
    if (it->empty()) continue;
    path = path.empty() ? *it : *it + "/" + path;
    absolute = it->front() == '/';
  }
  // The result is absolute only if `cwd` is, which is not checked here. With no usable parts the
  // answer is `cwd` itself, normalized.
  if (!absolute) path = path.empty() ? std::string(cwd) : std::string(cwd) + "/" + path;
  return std::string(without_trailing_slashes(normalize(path)));
}

// The part before the last slash, not normalized: "/a/b/" gives "/a", "a/../b" gives "a/..", and a
// lone "a" gives ".".
std::string dirname(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  path = without_trailing_slashes(path);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view head = without_trailing_slashes(path.substr(0, slash));
  // "/a" leaves an empty head and "//a" leaves "/"; both have the root as parent.
  if (head.empty() || head == "/") return absolute ? "/" : ".";
  return std::string(head);
}

// "a.tar.gz" gives ".gz", ".profile" gives nothing, and "a." gives ".".
std::string extname(std::string_view path) {
  std::string base = last_segment(path);
  // Without this test the second dot of ".." would count as the start of an extension.
  if (base == "..") return {};
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return base.substr(dot);
}

std::string basename(std::string_view path, std::string_view ext) {
  std::string base = last_segment(path);
  // The strict size comparison keeps a name that equals `ext` whole: ".txt" without ".txt" is
  // still ".txt".
  if (!ext.empty() && base.size() > ext.size() &&
      std::string_view(base).substr(base.size() - ext.size()) == ext)
    base.resize(base.size() - ext.size());
  return base;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

Result<std::string> base_directory(const BaseDirectories& dirs, std::string_view name,
                                   std::string_view identifier) {
  const std::string app(identifier);
  // The array size has to match the rows: an extra row does not compile, and a missing one leaves
  // a blank entry. Rows built from another directory stay empty when that one is empty, otherwise
  // "/fonts" would pass for a real answer.
  const std::array<std::pair<std::string_view, std::string>, 22> table{{
      {"home", dirs.home},
      {"config", dirs.config},
      {"data", dirs.data},
      {"localData", dirs.data},
      {"cache", dirs.cache},
      {"temp", dirs.temp},
      {"runtime", dirs.runtime},
      {"font", dirs.data.empty() ? "" : dirs.data + "/fonts"},
      {"desktop", dirs.desktop},
      {"document", dirs.document},
      {"download", dirs.download},
      {"picture", dirs.picture},
      {"audio", dirs.audio},
      {"video", dirs.video},
      {"public", dirs.public_share},
      {"template", dirs.templates},
      {"resource", dirs.executable_dir},
      {"appConfig", dirs.config.empty() ? "" : dirs.config + "/" + app},
      {"appData", dirs.data.empty() ? "" : dirs.data + "/" + app},
      {"appLocalData", dirs.data.empty() ? "" : dirs.data + "/" + app},
      {"appCache", dirs.cache.empty() ? "" : dirs.cache + "/" + app},
      {"appLog", dirs.data.empty() ? "" : dirs.data + "/" + app + "/logs"},
  }};
  for (const auto& [known, dir] : table) {
    if (known != name) continue;
    // A known name with no directory gets its own error, distinct from the unknown name below.
    if (dir.empty()) return fail("no " + std::string(name) + " directory on this desktop");
    return dir;
  }
  return fail("unknown base directory `" + std::string(name) + "`");
}

BaseDirectories session_directories() {
  // GLib returns null for a special directory that is not configured, and a std::string must not
  // be built from null.
  auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
  auto special = [&](GUserDirectory d) { return text(g_get_user_special_dir(d)); };
  BaseDirectories dirs;
  dirs.home = text(g_get_home_dir());
  dirs.config = text(g_get_user_config_dir());
  dirs.data = text(g_get_user_data_dir());
  dirs.cache = text(g_get_user_cache_dir());
  dirs.temp = text(g_get_tmp_dir());
  dirs.runtime = text(g_get_user_runtime_dir());
  dirs.desktop = special(G_USER_DIRECTORY_DESKTOP);
  dirs.document = special(G_USER_DIRECTORY_DOCUMENTS);
  dirs.download = special(G_USER_DIRECTORY_DOWNLOAD);
  dirs.picture = special(G_USER_DIRECTORY_PICTURES);
  dirs.audio = special(G_USER_DIRECTORY_MUSIC);
  dirs.video = special(G_USER_DIRECTORY_VIDEOS);
  dirs.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  dirs.templates = special(G_USER_DIRECTORY_TEMPLATES);
  const std::string exe = executable_path();
  // dirname of an empty path is ".", so the test keeps an unknown program location from turning
  // "resource" into the current directory.
  if (!exe.empty()) dirs.executable_dir = dirname(exe);
  return dirs;
}

std::string executable_path() {
  char exe[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure returns -1 and ends as an empty string.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  return n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace tamvo::shell::paths

namespace tamvo::shell {
namespace {

std::string current_directory() {
  char buf[PATH_MAX];
  // Falling back to the root keeps the result of resolve absolute when the working directory
  // cannot be read.
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

Result<Json> run_path_command(std::string_view command, const plugin_args::Args& args,
                              const std::string& identifier) {
  // Shared by the commands that take a single "path": reads it, passes it to `fn` and wraps the
  // text or boolean as JSON.
  auto one = [&](auto fn) -> Result<Json> {
    auto path = args.text("path");
    if (!path) return fail(std::move(path).error());
    return Json(fn(*path));
  };
  if (command == "resolve_directory") {
    auto name = args.text("directory");
    if (!name) return fail(std::move(name).error());
    auto sub = args.optional_text("path");
    if (!sub) return fail(std::move(sub).error());
    auto base = paths::base_directory(paths::session_directories(), *name, identifier);
    if (!base) return fail(std::move(base).error());
    // With no sub-path the base is returned untouched; otherwise join also normalizes it.
    if (!sub->has_value() || (*sub)->empty()) return Json(*base);
    return Json(paths::join({*base, **sub}));
  }
  if (command == "resolve" || command == "join") {
    auto parts = args.texts("paths");
    if (!parts) return fail(std::move(parts).error());
    return Json(command == "join" ? paths::join(*parts)
                                  : paths::resolve(*parts, current_directory()));
  }
  if (command == "normalize") return one([](const std::string& p) { return paths::normalize(p); });
  if (command == "dirname") return one([](const std::string& p) { return paths::dirname(p); });
  if (command == "extname") return one([](const std::string& p) { return paths::extname(p); });
  if (command == "is_absolute")
    return one([](const std::string& p) { return paths::is_absolute(p); });
  if (command == "basename") {
    // Read before "path", so a bad "ext" is the error reported when both are wrong. A missing one
    // becomes empty and cuts nothing.
    auto ext = args.optional_text("ext");
    if (!ext) return fail(std::move(ext).error());
    return one([&](const std::string& p) { return paths::basename(p, ext->value_or("")); });
  }
  // Reached only if a name is listed in kCommands but has no branch above.
  return fail("");
}

}  // namespace

CorePlugin make_path_plugin(std::string identifier) {
  return [identifier = std::move(identifier)](std::string_view command, CommandCall call) {
    static constexpr std::array<std::string_view, 8> kCommands{
        "resolve_directory", "resolve", "normalize", "join",
        "dirname",           "extname", "basename",  "is_absolute"};
    // Returning false leaves the reply untouched. A new command must be added both to this list
    // and to run_path_command.
    if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) return false;
    plugin_args::Args args(call.payload, std::string(command));
    auto result = run_path_command(command, args, identifier);
    call.reply.settle(std::move(result));
    return true;
  };
}

}  // namespace tamvo::shell
