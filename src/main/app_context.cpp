/*
 * Assembles the shell's application context from compiled-in values and the asset table it is
 * given. The list from own_command_names feeds both the manifest, which defines the permissions,
 * and the capability, which grants them, so the two stay in step. The helpers report a bad value
 * as a failed Result, and build_app_context turns that into an exception.
 */
#include "main/app_context.hpp"

#include <charconv>
#include <stdexcept>
#include <string>

#include "shell/embedded_assets.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::app {

namespace {

constexpr std::string_view kProductName = "Tamvo-folari";
constexpr std::string_view kIdentifier = "io.tamvo.desktop.folari";
constexpr std::string_view kFrontendDir = "../dist-stub";
constexpr std::string_view kAuthors = "Tamvo";
constexpr std::string_view kDescription = "Tamvo desktop standalone \u2014 folari";
constexpr std::string_view kCodeName = "tamvo_folari";
constexpr std::string_view kIcons[] = {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png",
                                       "icon.ico"};
// The same key must be used to store the program's manifest and to resolve the capability, so both
// places take it from here.
constexpr std::string_view kOwnManifest = "__app-acl__";

// Accepts "0" and "10" but refuses an empty part, "01", a sign, trailing characters and a number
// beyond 64 bits.
Result<std::uint64_t> version_part(std::string_view part) {
  if (part.empty() || (part.size() > 1 && part.front() == '0'))
    return fail("not a version number: \"" + std::string(part) + "\"");
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size())
    return fail("not a version number: \"" + std::string(part) + "\"");
  return value;
}

// Each command yields two permissions, one that allows it and one that denies it, with the command
// name in the matching list.
shell::Manifest own_manifest() {
  shell::Manifest manifest;
  for (std::string_view name : own_command_names()) {
    for (bool allow : {true, false}) {
      shell::Permission p;
      p.identifier = shell::permission_identifier(allow ? "allow-" : "deny-", name);
      (allow ? p.allow : p.deny).emplace_back(name);
      // The key is a copy of its own because p is moved from in the next statement. If a name came
      // twice, emplace would keep the first entry.
      std::string key = p.identifier;
      manifest.permissions.emplace(std::move(key), std::move(p));
    }
  }
  return manifest;
}

// Grants the core defaults and the "allow-" permission of each own command; the "deny-" ones are
// defined in the manifest but not listed here.
shell::Capability main_capability() {
  shell::Capability capability;
  capability.local = true;
  capability.windows = {"main", "tamvo-vandor-*", "private-*"};
  capability.remote_urls = {"https://" + std::string(build::kWebHost),
                            "https://" + std::string(build::kOtherHost),
                            "https://*." + std::string(build::kDomain)};
  capability.permissions.emplace_back("core:default");
  for (std::string_view name : own_command_names())
    capability.permissions.push_back(shell::permission_identifier("allow-", name));
  return capability;
}

}  // namespace

Result<shell::SemVer> parse_version(std::string_view text) {
  shell::SemVer version;
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  std::string_view rest = text;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? rest.find('.') : rest.size();
    if (dot == std::string_view::npos)
      return fail("version \"" + std::string(text) + "\": too few parts");
    auto value = version_part(rest.substr(0, dot));
    if (!value) return fail("version \"" + std::string(text) + "\": " + value.error());
    *parts[i] = *value;
    rest.remove_prefix(i < 2 ? dot + 1 : dot);
  }
  return version;
}

Result<shell::CapabilityTables> build_capability_tables() {
  shell::CapabilityTables tables;
  tables.manifests.emplace(std::string(kOwnManifest), own_manifest());
  // The core manifests join the program's own before resolving, as the capability names
  // "core:default" beside the own permissions.
  shell::add_core_manifests(tables.manifests);
  if (auto st = shell::resolve_capability(tables, kOwnManifest, main_capability()); !st)
    return fail(std::move(st).error());
  return tables;
}

shell::AppContext build_app_context(std::unique_ptr<shell::AssetTable> assets) {
  shell::AppContext context;
  context.config.product_name = std::string(kProductName);
  context.config.version = std::string(build::kVersion);
  context.config.identifier = std::string(kIdentifier);
  context.config.frontend_dir = std::string(kFrontendDir);
  for (std::string_view icon : kIcons) context.config.icons.emplace_back(icon);
  context.config.global_interface = true;
  context.config.gtk_application_id = false;
  context.config.freeze_prototype = false;

  // Ownership of the asset table passes to the context; `assets` is null from here on.
  context.assets = std::move(assets);

  auto version = parse_version(build::kVersion);
  // The version is fixed when the program is built, so a parse failure is a mistake in the build
  // and not a condition to recover from at run time.
  if (!version) throw std::logic_error(version.error());
  context.package.name = std::string(kProductName);
  context.package.version = std::move(version).value();
  context.package.version_text = std::string(build::kVersion);
  context.package.authors = kAuthors;
  context.package.description = kDescription;
  context.package.code_name = kCodeName;

  auto tables = build_capability_tables();
  if (!tables) throw std::logic_error(tables.error());
  context.capabilities = std::move(tables).value();

  context.default_icon = shell::embedded_default_icon();
  // The transport injects the page-facing interface itself; nothing to add here.
  return context;
}

}  // namespace tamvo::app
