#include "shell/acl.hpp"

#include <algorithm>
#include <string>

namespace tamvo::shell {

GlobPattern::GlobPattern(std::string_view text) : text_(text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t star = text.find('*', start);
    pieces_.emplace_back(text.substr(start, star == std::string_view::npos ? star : star - start));
    if (star == std::string_view::npos) break;
    start = star + 1;
  }
}

bool GlobPattern::matches(std::string_view label) const {
  // pieces_ has one more element than the pattern has stars. Without a star the label must
  // equal the pattern; otherwise the first piece is a prefix, the last a suffix, and the ones
  // between appear in order, each as early as possible (greedy from the left is exact here
  // because `*` may match any run, the empty one included).
  if (pieces_.size() == 1) return label == pieces_.front();
  const std::string& first = pieces_.front();
  const std::string& last = pieces_.back();
  if (label.size() < first.size() + last.size()) return false;
  if (!label.starts_with(first) || !label.ends_with(last)) return false;
  std::string_view middle = label.substr(first.size(), label.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const std::size_t at = middle.find(pieces_[i]);
    if (at == std::string_view::npos) return false;
    middle.remove_prefix(at + pieces_[i].size());
  }
  return true;
}

namespace {

bool entry_matches(const ResolvedCommand& entry, std::string_view label,
                   const CallerOrigin& origin) {
  if (origin.is_local()) {
    if (entry.origin != OriginKind::local) return false;
  } else {
    if (entry.origin != OriginKind::remote || !entry.url) return false;
    if (!entry.url->matches(*origin.address())) return false;
  }
  const auto label_matches = [label](const GlobPattern& p) { return p.matches(label); };
  return std::any_of(entry.webviews.begin(), entry.webviews.end(), label_matches) ||
         std::any_of(entry.windows.begin(), entry.windows.end(), label_matches);
}

bool any_entry_matches(const CommandTable& table, std::string_view command, std::string_view label,
                       const CallerOrigin& origin) {
  const auto it = table.find(command);
  if (it == table.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const ResolvedCommand& entry) {
    return entry_matches(entry, label, origin);
  });
}

}  // namespace

Status check_command(const CapabilityTables& tables, std::string_view command,
                     std::string_view window_label, const CallerOrigin& origin) {
  const bool allowed = any_entry_matches(tables.allowed, command, window_label, origin) &&
                       !any_entry_matches(tables.denied, command, window_label, origin);
  if (allowed) return {};
  return fail("Command " + std::string(command) + " not allowed by ACL");
}

}  // namespace tamvo::shell
