// The program's built-in files, generated at build time from dist-stub/ and config/icons/.
#pragma once

#include <memory>

#include "shell/app_context.hpp"
#include "shell/assets.hpp"

namespace tamvo::shell {

// A new table of the embedded files ("/index.html", the placeholder page).
std::unique_ptr<AssetTable> embedded_asset_table();
// The 32 x 32 RGBA default window icon, referred to in place.
Icon embedded_default_icon();

}  // namespace tamvo::shell
