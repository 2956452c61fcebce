#include "main/update_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <system_error>
#include <thread>

#include "main/child_process.hpp"
#include "main/installer_download.hpp"
#include "main/installer_files.hpp"
#include "main/installer_name.hpp"
#include "main/installer_signature.hpp"
#include "shared-signin/src/base/utf8.hpp"

namespace tamvo::app {

InstallerLaunch installer_launch_for(const std::string& path) {
  const std::string name = ascii_lower(last_component(path));
  if (name.ends_with(".exe") || name.ends_with(".msi")) {
    return {{path, "/S", "/UPDATE", "/R"}, true, false};
  }
  if (name.ends_with(".appimage")) return {{path}, true, true};
  return {{"xdg-open", path}, false, false};
}

Status exit_after_update(ExitRequest request, std::chrono::milliseconds delay) {
  try {
    std::thread([request = std::move(request), delay] {
      std::this_thread::sleep_for(delay);
      request();
    }).detach();
  } catch (const std::system_error& e) {
    return fail(e.what());
  }
  return {};
}

Result<std::string> install_update(DownloadSlot& slot, const std::optional<std::string>& signature,
                                   std::string_view public_key_pem, ExitRequest request,
                                   std::chrono::milliseconds delay) {
  auto download = read_download(slot, false);
  if (!download) return fail(download.error());

  // One descriptor from here on: what is verified is what is made executable and started.
  auto file = open_download_file(download->path, O_RDONLY);
  if (!file) {
    if (file.error() == kNotPrivateText) return fail(file.error());
    return fail("incomplete download");
  }
  struct stat st {};
  if (fstat(file->get(), &st) != 0 || st.st_size == 0 ||
      static_cast<std::uint64_t>(st.st_size) != download->received) {
    return fail("incomplete download");
  }
  if (download->total != 0 && download->total != download->received) return fail("size mismatch");

  if (auto verified = verify_installer(file->get(), signature, public_key_pem); !verified) {
    return fail(verified.error());
  }

  const InstallerLaunch launch = installer_launch_for(download->path);
  if (launch.make_executable) (void)fchmod(file->get(), 0755);
  SpawnOptions options{.discard_output = true, .exec_fd = launch.runs_file ? file->get() : -1};
  if (auto started = spawn_detached(launch.argv, options); !started) {
    return fail("Failed to start installer: " + started.error());
  }
  if (auto exiting = exit_after_update(std::move(request), delay); !exiting) {
    return fail("installer started, but the program cannot leave for it: " + exiting.error());
  }
  return replace_invalid_utf8(download->path);
}

}  // namespace tamvo::app
