/*
 * Works out the store directory's path from the environment and checks that the directory belongs
 * to this user. signin_store_dir only computes the path and touches no file. A writer goes through
 * prepare_store_dir, which creates the directory and says why it refuses one; a reader uses
 * store_dir_is_ours, which creates nothing and answers yes or no.
 */
#include "shared-signin/src/store/store_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "shared-signin/src/base/io_error.hpp"
#include "shared-signin/src/base/utf8.hpp"

namespace tamvo::signin {
namespace {

const char* env_non_empty(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

// "a/b/" and "a/b" name the same directory; the trailing slash would make lstat follow a link.
std::filesystem::path without_trailing_slashes(const std::filesystem::path& dir) {
  std::string s = dir.native();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::int64_t now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::uint32_t home_hash(std::optional<std::string_view> home) {
  std::uint32_t h = 0x84222325u;
  if (home) {
    // Bytes are taken as unsigned, so those from 0x80 up are not sign-extended, and the product
    // wraps at 32 bits. Changing either, or the order of the two operations, would give another
    // directory name, and programs would no longer find each other's store.
    for (unsigned char b : *home) h = (h ^ b) * 0x1B3u;
  }
  return h;
}

std::string store_dir_name(std::optional<std::string_view> home) {
  // Eight hex digits and the terminating zero; the padding turns a hash of 0x1f into "0000001f".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(home_hash(home)));
  return std::string("tamvo-signin-") + hex;
}

std::filesystem::path signin_store_dir() {
  if (const char* dir = env_non_empty("TAMVO_SIGNIN_DIR")) return std::filesystem::path(dir);
  std::filesystem::path base;
  if (const char* runtime = env_non_empty("XDG_RUNTIME_DIR")) {
    base = runtime;
  } else if (const char* tmp = std::getenv("TMPDIR")) {
    base = tmp;
  } else {
    base = "/tmp";
  }
  std::optional<std::string_view> home;
  // A HOME that is not valid UTF-8 counts as no home at all.
  if (const char* h = std::getenv("HOME"); h != nullptr && is_valid_utf8(h)) home = h;
  return base / store_dir_name(home);
}

Status prepare_store_dir(const std::filesystem::path& dir_in) {
  const std::filesystem::path dir = without_trailing_slashes(dir_in);
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return fail(os_error_text(ec.value()));
  }
  // An existing entry is no error yet: new and old directories alike go through the checks below,
  // and lstat looks at the entry itself instead of a link's target.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(last_os_error_text());
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return fail(last_os_error_text());
  if (S_ISLNK(st.st_mode)) return fail("the sign-in store directory is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return fail(os_error_text(ENOTDIR));
  if (st.st_uid != ::geteuid()) return fail("the sign-in store directory belongs to another user");
  (void)::chmod(dir.c_str(), 0700);
  return {};
}

bool store_dir_is_ours(const std::filesystem::path& dir) {
  struct stat st {};
  const std::filesystem::path d = without_trailing_slashes(dir);
  return ::lstat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace tamvo::signin
