// The application context: everything the shell needs before it starts, built once at
// start-up and read-only afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/acl.hpp"
#include "shell/assets.hpp"

namespace tamvo::shell {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;  // empty when none
  std::string build;        // empty when none
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string version_text;
  std::string_view authors;
  std::string_view description;
  std::string_view code_name;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_program_name;
  std::string frontend_dir;
  std::vector<std::string> icons;
  bool global_interface = true;  // inject the page-facing global object into every page
  bool gtk_application_id = false;
  bool freeze_prototype = false;
};

// 8-bit RGBA pixels, rows top to bottom, referred to in place.
struct Icon {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct AppContext {
  AppConfig config;
  PackageInfo package;
  Icon default_icon;
  std::unique_ptr<AssetTable> assets;
  CapabilityTables capabilities;
  // Page-facing global interface scripts, injected into every page of every window.
  std::vector<std::string_view> global_scripts;
};

}  // namespace tamvo::shell
