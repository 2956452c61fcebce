// Downloads streamed from the page in base64 chunks, and the self-update install.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/download_slot.hpp"
#include "shared-signin/src/base/result.hpp"
#include "shell/app_handle.hpp"

namespace tamvo::app {

Result<std::string> update_begin(UpdateSlot& slot, const std::string& filename,
                                 std::optional<std::uint64_t> total);
Result<std::uint64_t> update_chunk(const shell::AppHandle& app, UpdateSlot& slot,
                                   std::string_view data);
// Verifies the download against the built-in installer key, starts it, and ends the
// application 0.9 seconds later (the reply reaches the page first).
Result<std::string> update_install(const shell::AppHandle& app, UpdateSlot& slot,
                                   const std::optional<std::string>& signature);

Result<std::string> morvak_begin(CatalogueSlot& slot, const std::string& filename,
                                 std::optional<std::uint64_t> total);
Result<std::uint64_t> morvak_chunk(CatalogueSlot& slot, std::string_view data);
Status morvak_cancel(CatalogueSlot& slot);

}  // namespace tamvo::app
