// Capability tables: the permission manifests and the resolved table of allowed commands,
// with the check that every page command passes before it is routed anywhere.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "url/url.hpp"
#include "url/url_pattern.hpp"

namespace tamvo::shell {

// One permission: the commands it allows and the ones it denies.
struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

// A named list of permissions, each relative to its manifest ("allow-title") or qualified by
// another manifest's key ("core:window:default").
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

struct Manifest {
  std::optional<PermissionSet> default_set;  // identifier "default"
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
};

// A label pattern: `*` stands for any run of characters, everything else matches exactly.
class GlobPattern {
 public:
  explicit GlobPattern(std::string_view text);
  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::string> pieces_;  // the literal runs between stars
};

enum class OriginKind { local, remote };

// Who may call one command: an origin, and the windows or webviews it may come from.
struct ResolvedCommand {
  OriginKind origin = OriginKind::local;
  std::optional<url::UrlPattern> url;  // remote entries only
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webviews;
  std::optional<std::size_t> scope;  // no command carries a scope here
};

// Ordered by name; looked up by a name's text without copying it.
using CommandTable = std::map<std::string, std::vector<ResolvedCommand>, std::less<>>;
using ManifestMap = std::map<std::string, Manifest, std::less<>>;

struct CapabilityTables {
  ManifestMap manifests;
  CommandTable allowed;
  CommandTable denied;
};

// What the calling frame is, as the web engine reports it (never what page script claims):
// a page of the shell's own scheme, or a remote page whose origin parsed as a URL.
class CallerOrigin {
 public:
  static CallerOrigin local() { return CallerOrigin(std::nullopt); }
  static CallerOrigin remote(url::Url origin) { return CallerOrigin(std::move(origin)); }

  bool is_local() const { return !address_; }
  const url::Url* address() const { return address_ ? &*address_ : nullptr; }

 private:
  explicit CallerOrigin(std::optional<url::Url> address) : address_(std::move(address)) {}
  std::optional<url::Url> address_;
};

// Allowed when the allowed table holds the command and one of its entries matches the caller,
// and no entry of the denied table does; otherwise "Command <name> not allowed by ACL".
// Every window here holds one webview with the window's own label, so the label is matched
// against both the window and the webview patterns.
Status check_command(const CapabilityTables& tables, std::string_view command,
                     std::string_view window_label, const CallerOrigin& origin);

// The input the resolved table is made from: which pages and windows, which permissions.
struct Capability {
  bool local = true;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<std::string> remote_urls;  // "https://host" or "https://*.domain"
  // References as in a permission set; unqualified ones name permissions of `own_manifest`.
  std::vector<std::string> permissions;
};

// Resolves `capability` against `manifests` into the allowed and denied tables: one entry
// per command and origin (local first, then the remote addresses in order), each with freshly
// compiled patterns. Fails on a reference to nothing or a pattern that does not compile.
[[nodiscard]] Status resolve_capability(CapabilityTables& tables, std::string_view own_manifest,
                                        const Capability& capability);

// The shell's core commands, called as "plugin:<group>|<command>".
struct CoreCommand {
  std::string_view name;
  bool in_default;  // granted by the group's default set
};
struct CoreGroup {
  std::string_view name;
  std::span<const CoreCommand> commands;
};
std::span<const CoreGroup> core_command_groups();

// "allow-" or "deny-" + the command with every "_" turned into "-".
std::string permission_identifier(std::string_view prefix, std::string_view command);

// Inserts "core" and the nine "core:<group>" manifests: an allow- and a deny- permission per
// core command and each group's default set.
void add_core_manifests(ManifestMap& manifests);

}  // namespace tamvo::shell
