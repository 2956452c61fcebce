#include "morvak/launch.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <memory>

#include "main/child_process.hpp"

namespace tamvo::morvak {

namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};

}  // namespace

std::string unquoted_program_path(std::string_view path) {
  const auto first = path.find_first_not_of('"');
  if (first == std::string_view::npos) return {};
  return std::string(path.substr(first, path.find_last_not_of('"') - first + 1));
}

bool names_tamvo_program(std::string_view path) {
  std::unique_ptr<gchar, GFreeDeleter> lower(
      g_utf8_strdown(path.data(), static_cast<gssize>(path.size())));
  if (!lower) return false;
  const std::string_view text(lower.get());
  return text.find("tamvo") != std::string_view::npos ||
         text.find("\u062a\u0627\u0645\u0648\u0648") != std::string_view::npos;
}

Status launch_program(const std::string& quoted) {
  const std::string path = unquoted_program_path(quoted);
  if (!names_tamvo_program(path)) return fail("not a Tamvo program");
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return fail("not installed");
  // The very path that was checked, never a same-named program found on PATH.
  const std::string program = path.find('/') == std::string::npos ? "./" + path : path;
  return app::spawn_detached({program}, false);
}

}  // namespace tamvo::morvak
