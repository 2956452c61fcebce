// The self-update install: a complete, verified download is started as its kind demands, and
// the process leaves shortly after so that the installer can replace it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/download_slot.hpp"
#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

inline constexpr std::chrono::milliseconds kExitAfterUpdateDelay{900};

// How a downloaded update is started, by the ending of its file name.
struct InstallerLaunch {
  std::vector<std::string> argv;
  // The file itself is the program (it is executed from the verified descriptor).
  bool runs_file = false;
  // An AppImage: made executable (0755) before it starts.
  bool make_executable = false;
};
InstallerLaunch installer_launch_for(const std::string& path);

// Asks the application to end with status 0; called on the exit thread.
using ExitRequest = std::function<void()>;

// Sleeps `delay`, then calls `request`, on a thread of its own. Fails when the thread cannot
// be started.
[[nodiscard]] Status exit_after_update(ExitRequest request,
                                       std::chrono::milliseconds delay = kExitAfterUpdateDelay);

// The whole command against `public_key_pem`. The slot is only read, never changed.
[[nodiscard]] Result<std::string> install_update(
    DownloadSlot& slot, const std::optional<std::string>& signature,
    std::string_view public_key_pem, ExitRequest request,
    std::chrono::milliseconds delay = kExitAfterUpdateDelay);

}  // namespace tamvo::app
