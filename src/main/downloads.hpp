// Downloads streamed from the page in base64 chunks, and the self-update install.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "main/download_slot.hpp"
#include "shared-signin/src/base/result.hpp"
#include "shell/app_handle.hpp"

namespace tamvo::app {

Result<std::string> update_begin(UpdateSlot& slot, const std::string& filename,
                                 std::optional<std::uint64_t> total);
Result<std::uint64_t> update_chunk(const shell::AppHandle& app, UpdateSlot& slot,
                                   const std::string& data);
Result<std::string> update_install(const shell::AppHandle& app, UpdateSlot& slot,
                                   const std::optional<std::string>& signature);

Result<std::string> morvak_begin(CatalogueSlot& slot, const std::string& filename,
                                 std::optional<std::uint64_t> total);
Result<std::uint64_t> morvak_chunk(CatalogueSlot& slot, const std::string& data);
Status morvak_cancel(CatalogueSlot& slot);

}  // namespace tamvo::app
