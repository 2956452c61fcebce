/*
 * Pins down the program's built-in identity and its capability tables, so that an accidental
 * change to either shows up as a failed comparison. The tables are checked as built, by totals and
 * by the shape of their entries, and the compiled command lists are then compared with the text
 * files they are generated from. The totals depend on one another, so adding or removing a command
 * means updating several of them together.
 */
#include "main/app_context.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "shell/embedded_assets.hpp"

namespace tamvo::app {
namespace {

TEST(AppContext, IdentityPackageAndConfiguration) {
  auto assets = shell::embedded_asset_table();
  // Taken before the move, so that the check further down can show that the context holds this
  // very table and not a copy.
  const shell::AssetTable* table = assets.get();
  const shell::AppContext ctx = build_app_context(std::move(assets));

  EXPECT_EQ(ctx.config.product_name, "Tamvo-folari");
  EXPECT_EQ(ctx.config.version, "1.0.0");
  EXPECT_EQ(ctx.config.identifier, "io.tamvo.desktop.folari");
  EXPECT_FALSE(ctx.config.main_program_name.has_value());
  EXPECT_EQ(ctx.config.frontend_dir, "../dist-stub");
  EXPECT_EQ(ctx.config.icons, (std::vector<std::string>{"32x32.png", "128x128.png",
                                                        "128x128@2x.png", "icon.png", "icon.ico"}));
  EXPECT_TRUE(ctx.config.global_interface);
  EXPECT_FALSE(ctx.config.gtk_application_id);
  EXPECT_FALSE(ctx.config.freeze_prototype);

  EXPECT_EQ(ctx.package.name, "Tamvo-folari");
  EXPECT_EQ(ctx.package.version.major, 1u);
  EXPECT_EQ(ctx.package.version.minor, 0u);
  EXPECT_EQ(ctx.package.version.patch, 0u);
  EXPECT_TRUE(ctx.package.version.pre_release.empty());
  EXPECT_TRUE(ctx.package.version.build.empty());
  EXPECT_EQ(ctx.package.authors, "Tamvo");
  EXPECT_EQ(ctx.package.description, "Tamvo desktop standalone \xE2\x80\x94 folari");
  // Counted in bytes: 33 characters, of which the long dash takes three, give 35.
  EXPECT_EQ(ctx.package.description.size(), 35u);
  EXPECT_EQ(ctx.package.code_name, "tamvo_folari");

  EXPECT_EQ(ctx.assets.get(), table);
  ASSERT_NE(ctx.default_icon.rgba, nullptr);
  EXPECT_EQ(ctx.default_icon.width, 32u);
  EXPECT_EQ(ctx.default_icon.height, 32u);
}

TEST(AppContext, CapabilityTablesHoldWhatWasBuilt) {
  const shell::AppContext ctx = build_app_context(shell::embedded_asset_table());
  const shell::CapabilityTables& t = ctx.capabilities;

  std::size_t permissions = 0;
  for (const auto& [key, manifest] : t.manifests) {
    permissions += manifest.permissions.size();
    for (const auto& [id, p] : manifest.permissions) {
      EXPECT_EQ(id, p.identifier);
      // Each permission covers exactly one command, either allowing or denying it.
      EXPECT_EQ(p.allow.size() + p.deny.size(), 1u) << id;
    }
  }
  EXPECT_EQ(t.manifests.size(), 11u);
  // Two permissions, allow and deny, for each of the 26 own and 163 core commands: 2 × 189 = 378.
  EXPECT_EQ(permissions, 378u);

  // Gives the number of permissions and the size of the default set, with 0 for a manifest that
  // has none. A missing key makes at() throw and fails the test.
  const auto counts = [&](const std::string& key) {
    const shell::Manifest& m = t.manifests.at(key);
    return std::pair<std::size_t, std::size_t>(
        m.permissions.size(), m.default_set ? m.default_set->permissions.size() : 0);
  };
  const std::pair<const char*, std::pair<std::size_t, std::size_t>> expected[] = {
      {"__app-acl__", {52, 0}},  {"core", {0, 9}},           {"core:app", {30, 8}},
      {"core:event", {8, 4}},    {"core:image", {10, 5}},    {"core:menu", {44, 22}},
      {"core:path", {16, 8}},    {"core:resources", {2, 1}}, {"core:tray", {24, 12}},
      {"core:webview", {36, 4}}, {"core:window", {156, 28}}};
  for (const auto& [key, want] : expected) EXPECT_EQ(counts(key), want) << key;
  // The 0 in the row above would also fit an empty default set, so its absence is checked
  // separately.
  EXPECT_FALSE(t.manifests.at("__app-acl__").default_set.has_value());
  EXPECT_EQ(t.manifests.at("__app-acl__").permissions.at("allow-tamvo-open-window").allow,
            std::vector<std::string>{"tamvo_open_window"});
  EXPECT_EQ(t.manifests.at("__app-acl__").permissions.at("deny-tamvo-open-window").deny,
            std::vector<std::string>{"tamvo_open_window"});
  // The default set of "core" refers to the default sets of the groups, which is why that manifest
  // has nine entries there but no permissions of its own.
  EXPECT_EQ(t.manifests.at("core").default_set->permissions.front(), "core:app:default");

  // The 26 own commands plus the 92 that the nine group default sets hold together.
  EXPECT_EQ(t.allowed.size(), 118u);
  EXPECT_TRUE(t.denied.empty());
  std::size_t windows = 0, urls = 0, own = 0;
  for (const auto& [name, entries] : t.allowed) {
    if (!name.starts_with("plugin:")) ++own;
    // One entry for local callers, then three for remote addresses. ASSERT, because the lines
    // below index all four.
    ASSERT_EQ(entries.size(), 4u) << name;
    EXPECT_EQ(entries[0].origin, shell::OriginKind::local);
    EXPECT_FALSE(entries[0].url.has_value());
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(entries[i].origin, shell::OriginKind::remote);
    for (const auto& e : entries) {
      windows += e.windows.size();
      urls += e.url.has_value();
      EXPECT_TRUE(e.webviews.empty());
      EXPECT_FALSE(e.scope.has_value());
      // Order matters here as well as content, and the size has to hold before the three patterns
      // are indexed.
      ASSERT_EQ(e.windows.size(), 3u);
      EXPECT_EQ(e.windows[0].text(), "main");
      EXPECT_EQ(e.windows[1].text(), "tamvo-vandor-*");
      EXPECT_EQ(e.windows[2].text(), "private-*");
    }
  }
  EXPECT_EQ(own, 26u);
  // 118 commands × 4 entries × 3 window patterns = 1416.
  EXPECT_EQ(windows, 1416u);
  // Just the three remote entries of each command carry an address: 118 × 3 = 354.
  EXPECT_EQ(urls, 354u);
}

TEST(AppContext, VersionTextsParseStrictly) {
  auto v = parse_version("12.0.345");
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(v->major, 12u);
  EXPECT_EQ(v->patch, 345u);
  // Exactly three plain numbers are accepted. Leading zeros, blanks, signs and suffixes are
  // refused, and so is a number too large to hold, which must not wrap around.
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "1.0.0-beta", "1.0.0+build", "01.0.0", "1..0",
                          "1.0.x", " 1.0.0", "1.0.0 ", "-1.0.0", "1.0.99999999999999999999"})
    EXPECT_FALSE(parse_version(bad).ok()) << bad;
}

// The compiled-in command lists are generated from config/capabilities/; they must agree.
std::vector<std::string> source_lines(const std::string& file) {
  // Reads from the source tree, so the tests need that tree in place when they run, not just when
  // they are built.
  std::ifstream in(std::string(TAMVO_SOURCE_DIR) + "/config/capabilities/" + file);
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::string> out;
  // Blank lines and lines starting with # are dropped; the others are kept unchanged, so a stray
  // trailing blank in a file shows up as a difference.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

TEST(CapabilitySource, CompiledListsAgreeWithTheSourceFiles) {
  std::vector<std::string> own;
  for (auto n : own_command_names()) own.emplace_back(n);
  // Vectors are compared, so the order of the names must agree too, not just the set of them.
  EXPECT_EQ(own, source_lines("app-acl.txt"));

  std::vector<std::string> groups;
  std::size_t commands = 0;
  for (const shell::CoreGroup& g : shell::core_command_groups()) {
    groups.emplace_back(g.name);
    std::vector<std::string> compiled;
    for (const auto& c : g.commands) {
      // Rebuilds the form of a line in the file: the name, followed by " default" when the command
      // belongs to the group's default set. A changed flag is therefore caught like a changed
      // name.
      compiled.push_back(std::string(c.name) + (c.in_default ? " default" : ""));
      ++commands;
    }
    EXPECT_EQ(compiled, source_lines("core-" + std::string(g.name) + ".txt")) << g.name;
  }
  EXPECT_EQ(groups, source_lines("core.txt"));
  EXPECT_EQ(commands, 163u);
}

}  // namespace
}  // namespace tamvo::app
