// Installing a catalogue download: an AppImage into ~/Applications, a Debian package through
// the system's privilege prompt. Blocking work, for the runtime's blocking pool.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "main/installer_download.hpp"
#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"

namespace tamvo::morvak {

// Verifies the download, then installs it by its kind: {"exit":0,"path":…} for an AppImage,
// {"exit":N} for a Debian package. A download that fails verification is deleted.
[[nodiscard]] Result<shell::Json> run_catalogue_install(const std::string& path,
                                                        const std::string& kind,
                                                        const std::optional<std::string>& signature,
                                                        std::string_view public_key_pem);

// The install job for a download taken from the slot: its size is checked against what was
// received and announced ("incomplete download", and the file is deleted), then it is
// installed as above.
[[nodiscard]] Result<shell::Json> install_taken_download(
    const app::DownloadSnapshot& download, const std::string& kind,
    const std::optional<std::string>& signature, std::string_view public_key_pem);

}  // namespace tamvo::morvak
