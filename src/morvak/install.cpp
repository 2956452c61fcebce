#include "morvak/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "main/child_process.hpp"
#include "main/installer_files.hpp"
#include "main/installer_name.hpp"
#include "main/installer_signature.hpp"
#include "shared-signin/src/base/io_error.hpp"
#include "shared-signin/src/base/utf8.hpp"
#include "shared-signin/src/base/write_all.hpp"

namespace tamvo::morvak {

namespace {

using app::UniqueFd;

constexpr std::size_t kCopyBlock = 1 << 20;

// Removes a half-made copy unless it was renamed into place (then `path` is cleared).
struct PartialFile {
  std::string path;
  ~PartialFile() {
    if (!path.empty()) (void)unlink(path.c_str());
  }
};

// Copies the whole of `from` (read from its start) into `to`.
Status copy_contents(int from, int to) {
  off_t offset = 0;
  for (;;) {
    const ssize_t n = copy_file_range(from, &offset, to, nullptr, kCopyBlock, 0);
    if (n > 0) continue;
    if (n == 0) return {};
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
    return fail(last_os_error_text());
  }
  // Plain reads and writes where the kernel cannot copy between these two files.
  auto block = std::make_unique_for_overwrite<char[]>(kCopyBlock);
  for (;;) {
    const ssize_t n = pread(from, block.get(), kCopyBlock, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error_text());
    }
    if (n == 0) return {};
    if (auto written = write_all(to, block.get(), static_cast<std::size_t>(n)); !written) {
      return written;
    }
    offset += n;
  }
}

Result<shell::Json> install_appimage(const std::string& path, int source) {
  const char* home = std::getenv("HOME");
  if (!home || !is_valid_utf8(home)) return fail("no home");
  const std::string apps = app::join_path(home, "Applications");
  if (auto made = app::make_directories(apps, 0777); !made) return fail(made.error());
  const std::string_view name = app::last_component(path);
  if (name.empty() || name == "." || name == "..") return fail("bad name");
  const std::string destination = app::join_path(apps, name);

  struct stat st {};
  if (fstat(source, &st) != 0) return fail(last_os_error_text());
  if (!S_ISREG(st.st_mode)) {
    return fail("the source path is neither a regular file nor a symlink to a regular file");
  }
  // The copy is made aside and renamed into place once whole: a failed copy never leaves a
  // truncated program where a working one was, and a running copy keeps its own file.
  std::string partial = app::join_path(apps, "." + std::string(name) + ".partial-XXXXXX");
  UniqueFd copy(mkostemp(partial.data(), O_CLOEXEC));
  if (!copy) return fail(last_os_error_text());
  PartialFile cleanup{partial};
  if (auto copied = copy_contents(source, copy.get()); !copied) return fail(copied.error());
  if (fchmod(copy.get(), 0755) != 0) return fail(last_os_error_text());
  if (auto closed = copy.close(); !closed) return fail(closed.error());
  if (rename(partial.c_str(), destination.c_str()) != 0) return fail(last_os_error_text());
  cleanup.path.clear();
  (void)unlink(path.c_str());

  shell::Json result = shell::Json::object();
  result["exit"] = 0;
  result["path"] = replace_invalid_utf8(destination);
  return result;
}

Result<shell::Json> install_debian_package(const std::string& path) {
  auto status = app::run_and_wait({"pkexec", "apt-get", "install", "-y", path}, false);
  if (!status) return fail(status.error());
  (void)unlink(path.c_str());
  shell::Json result = shell::Json::object();
  result["exit"] = *status;
  return result;
}

// Verifies and installs the download behind `file`, which was opened from `path`.
Result<shell::Json> install_opened(const std::string& path, UniqueFd file, const std::string& kind,
                                   const std::optional<std::string>& signature,
                                   std::string_view public_key_pem) {
  // Verified and copied through one descriptor, so that what is installed is what was checked.
  if (auto verified = app::verify_installer(file.get(), signature, public_key_pem); !verified) {
    (void)unlink(path.c_str());
    return fail(verified.error());
  }
  if (app::ends_with_ascii_ci(path, ".appimage") || app::ascii_lower(kind) == "appimage") {
    return install_appimage(path, file.get());
  }
  if (app::ends_with_ascii_ci(path, ".deb")) {
    // apt-get reads the package by its path, inside the private download directory.
    (void)file.close();
    return install_debian_package(path);
  }
  return fail("unknown package kind");
}

}  // namespace

Result<shell::Json> run_catalogue_install(const std::string& path, const std::string& kind,
                                          const std::optional<std::string>& signature,
                                          std::string_view public_key_pem) {
  auto file = app::open_download_file(path, O_RDONLY);
  if (!file) return fail(file.error());
  return install_opened(path, std::move(*file), kind, signature, public_key_pem);
}

Result<shell::Json> install_taken_download(const app::DownloadSnapshot& download,
                                           const std::string& kind,
                                           const std::optional<std::string>& signature,
                                           std::string_view public_key_pem) {
  auto file = app::open_download_file(download.path, O_RDONLY);
  // A directory that is no longer private is left alone: nothing in it is ours to delete.
  if (!file && file.error() == app::kNotPrivateText) return fail(file.error());
  struct stat st {};
  const bool complete = file && fstat(file->get(), &st) == 0 && st.st_size > 0 &&
                        static_cast<std::uint64_t>(st.st_size) == download.received &&
                        (download.total == 0 || download.total == download.received);
  if (!complete) {
    (void)unlink(download.path.c_str());
    return fail("incomplete download");
  }
  return install_opened(download.path, std::move(*file), kind, signature, public_key_pem);
}

}  // namespace tamvo::morvak
