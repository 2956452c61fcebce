#include "morvak/installed.hpp"

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "main/installer_files.hpp"
#include "main/installer_name.hpp"
#include "shared-signin/src/base/utf8.hpp"

namespace tamvo::morvak {

namespace {

constexpr std::string_view kAppImageSuffix = ".AppImage";

struct DirClose {
  void operator()(DIR* d) const { closedir(d); }
};

bool is_version_char(char c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

std::string version_from_file_name(std::string_view file_name) {
  std::size_t i = 0;
  while (i <= file_name.size()) {
    std::size_t end = i;
    while (end < file_name.size() && is_version_char(file_name[end])) ++end;
    const std::string_view run = file_name.substr(i, end - i);
    if (!run.empty() && run.front() != '.' && run.find('.') != std::string_view::npos) {
      const auto last = run.find_last_not_of('.');
      return std::string(run.substr(0, last + 1));
    }
    i = end + 1;
  }
  return {};
}

std::string program_name_from_file_name(std::string_view file_name) {
  while (file_name.ends_with(kAppImageSuffix)) file_name.remove_suffix(kAppImageSuffix.size());
  return std::string(file_name);
}

shell::Json list_installed_programs() {
  shell::Json programs = shell::Json::array();
  const char* home = std::getenv("HOME");
  if (!home || !is_valid_utf8(home)) return programs;
  const std::string dir = app::join_path(home, "Applications");
  std::unique_ptr<DIR, DirClose> stream(opendir(dir.c_str()));
  if (!stream) return programs;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(stream.get());
    if (!entry) break;  // the end, or a read error: what was found so far stands
    const std::string_view raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    const std::string name = replace_invalid_utf8(raw);
    if (!app::ends_with_ascii_ci(name, ".appimage")) continue;
    shell::Json program = shell::Json::object();
    program["key"] = name;
    program["location"] = replace_invalid_utf8(app::join_path(dir, raw));
    program["name"] = program_name_from_file_name(name);
    program["version"] = version_from_file_name(name);
    programs.push_back(std::move(program));
  }
  return programs;
}

}  // namespace tamvo::morvak
