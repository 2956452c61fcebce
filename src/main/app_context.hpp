// The application context: the program's identity, configuration, icon, embedded files and
// capability tables, built once at start-up.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "shell/app_context.hpp"
#include "shell/assets.hpp"

namespace tamvo::app {

// Builds the context around `assets`; reads nothing else. Throws std::logic_error when a
// compiled-in value (the version, a capability pattern) does not parse, which ends start-up.
shell::AppContext build_app_context(std::unique_ptr<shell::AssetTable> assets);

// The capability tables alone, as build_app_context makes them.
[[nodiscard]] Result<shell::CapabilityTables> build_capability_tables();

// "major.minor.patch", each a decimal number without leading zeros, and nothing after.
[[nodiscard]] Result<shell::SemVer> parse_version(std::string_view text);

// The program's own page command names, in the order of the capability source.
std::span<const std::string_view> own_command_names();

}  // namespace tamvo::app
