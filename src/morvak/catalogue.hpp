// The program catalogue: install, list and launch the maker's desktop programs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "main/download_slot.hpp"
#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"
#include "shell/runtime.hpp"

namespace tamvo::morvak {

using Done = std::function<void(Result<shell::Json>)>;

// Task bodies: the blocking work runs on the runtime's blocking pool and `done` is called once
// with the command's result ({"exit":…, "path":…} for install, an array for the list).
void morvak_install(shell::Runtime& runtime, app::CatalogueSlot& slot,
                    std::optional<std::string> kind, std::optional<std::string> signature,
                    Done done);
void morvak_installed(shell::Runtime& runtime, Done done);
Status morvak_launch(const std::string& path);

}  // namespace tamvo::morvak
