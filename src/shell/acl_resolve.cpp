// Building the capability tables: core manifests and the resolution of a capability.
#include <set>
#include <string>

#include "shell/acl.hpp"

namespace tamvo::shell {

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  for (char c : command) id.push_back(c == '_' ? '-' : c);
  return id;
}

namespace {

// The permission identifiers use the bare command name; the permission itself names the
// command as pages call it, "plugin:<group>|<command>".
void add_command_permissions(Manifest& manifest, std::string_view group, std::string_view command) {
  const std::string called = "plugin:" + std::string(group) + "|" + std::string(command);
  for (bool allow : {true, false}) {
    Permission p;
    p.identifier = permission_identifier(allow ? "allow-" : "deny-", command);
    (allow ? p.allow : p.deny).push_back(called);
    std::string key = p.identifier;
    manifest.permissions.emplace(std::move(key), std::move(p));
  }
}

}  // namespace

void add_core_manifests(ManifestMap& manifests) {
  Manifest core;
  core.default_set = PermissionSet{"default", "", {}};
  for (const CoreGroup& group : core_command_groups()) {
    const std::string key = "core:" + std::string(group.name);
    core.default_set->permissions.push_back(key + ":default");

    Manifest manifest;
    manifest.default_set = PermissionSet{"default", "", {}};
    for (const CoreCommand& command : group.commands) {
      add_command_permissions(manifest, group.name, command.name);
      if (command.in_default)
        manifest.default_set->permissions.push_back(permission_identifier("allow-", command.name));
    }
    manifests.emplace(key, std::move(manifest));
  }
  manifests.emplace("core", std::move(core));
}

namespace {

// Command names in the order they were first granted, each once.
struct Grants {
  std::vector<std::string> allow, deny;
  std::set<std::string> seen_allow, seen_deny;

  void add(const Permission& p) {
    for (const auto& c : p.allow)
      if (seen_allow.insert(c).second) allow.push_back(c);
    for (const auto& c : p.deny)
      if (seen_deny.insert(c).second) deny.push_back(c);
  }
};

constexpr int kMaxSetDepth = 8;

Status collect(const ManifestMap& manifests, std::string_view reference, std::string_view base,
               int depth, Grants& grants) {
  if (depth > kMaxSetDepth)
    return fail("capability: permission sets nested too deep at " + std::string(reference));
  std::string_view key = base;
  std::string_view name = reference;
  if (const auto colon = reference.rfind(':'); colon != std::string_view::npos) {
    key = reference.substr(0, colon);
    name = reference.substr(colon + 1);
  }
  const auto manifest = manifests.find(key);
  if (manifest == manifests.end())
    return fail("capability: no manifest for permission " + std::string(reference));

  const PermissionSet* set = nullptr;
  if (name == "default" && manifest->second.default_set) {
    set = &*manifest->second.default_set;
  } else if (auto s = manifest->second.permission_sets.find(std::string(name));
             s != manifest->second.permission_sets.end()) {
    set = &s->second;
  }
  if (set) {
    for (const auto& entry : set->permissions)
      if (auto st = collect(manifests, entry, key, depth + 1, grants); !st) return st;
    return {};
  }
  const auto permission = manifest->second.permissions.find(std::string(name));
  if (permission == manifest->second.permissions.end())
    return fail("capability: unknown permission " + std::string(reference));
  grants.add(permission->second);
  return {};
}

Result<std::vector<ResolvedCommand>> make_entries(const Capability& capability) {
  // Every entry owns its patterns, compiled afresh.
  const auto patterns = [](const std::vector<std::string>& texts) {
    std::vector<GlobPattern> out;
    out.reserve(texts.size());
    for (const auto& t : texts) out.emplace_back(t);
    return out;
  };
  std::vector<ResolvedCommand> entries;
  if (capability.local) {
    ResolvedCommand entry;
    entry.origin = OriginKind::local;
    entry.windows = patterns(capability.windows);
    entry.webviews = patterns(capability.webviews);
    entries.push_back(std::move(entry));
  }
  for (const auto& text : capability.remote_urls) {
    auto pattern = url::compile_url_pattern(text);
    if (!pattern) return fail("capability: remote address " + text + ": " + pattern.error());
    ResolvedCommand entry;
    entry.origin = OriginKind::remote;
    entry.url = std::move(pattern).value();
    entry.windows = patterns(capability.windows);
    entry.webviews = patterns(capability.webviews);
    entries.push_back(std::move(entry));
  }
  return entries;
}

Status fill(CommandTable& table, const std::vector<std::string>& commands,
            const Capability& capability) {
  for (const auto& command : commands) {
    auto entries = make_entries(capability);
    if (!entries) return fail(std::move(entries).error());
    auto& list = table[command];
    for (auto& e : entries.value()) list.push_back(std::move(e));
  }
  return {};
}

}  // namespace

Status resolve_capability(CapabilityTables& tables, std::string_view own_manifest,
                          const Capability& capability) {
  Grants grants;
  for (const auto& reference : capability.permissions)
    if (auto st = collect(tables.manifests, reference, own_manifest, 0, grants); !st) return st;
  if (auto st = fill(tables.allowed, grants.allow, capability); !st) return st;
  return fill(tables.denied, grants.deny, capability);
}

}  // namespace tamvo::shell
