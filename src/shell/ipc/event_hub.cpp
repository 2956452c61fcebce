/*
 * Keeps a map from window label to listener id to event name, and turns an emitted event into at
 * most one sink call per window. The two emit overloads differ only in how they make the payload
 * text; both go through deliver, which gathers the matching ids, serialises and then calls the
 * sink. A window's entry appears with its first listen and goes with its last unlisten or with
 * forget_window.
 */
#include "shell/ipc/event_hub.hpp"

namespace tamvo::shell::ipc {

bool is_valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

Status EventHub::listen(const std::string& label, std::string_view event, std::uint64_t id) {
  if (!is_valid_event_name(event)) return fail("invalid event name");
  // A document never reuses an id, so an id already taken is a leftover of the previous
  // document (a listen that raced the navigation): the new listener replaces it.
  listeners_[label][id] = std::string(event);
  return {};
}

void EventHub::unlisten(const std::string& label, std::uint64_t id) {
  auto it = listeners_.find(label);
  if (it == listeners_.end()) return;
  it->second.erase(id);
  // An emptied window entry is dropped, so labels without listeners do not pile up in the map.
  if (it->second.empty()) listeners_.erase(it);
}

void EventHub::forget_window(const std::string& label) { listeners_.erase(label); }

void EventHub::emit(const std::optional<std::string>& label, std::string_view event,
                    const Json& payload) {
  // The replace handler puts U+FFFD in place of ill-formed UTF-8, where the default one would
  // throw.
  deliver(label, event,
          [&] { return payload.dump(-1, ' ', false, Json::error_handler_t::replace); });
}

void EventHub::emit(const std::optional<std::string>& label, std::string_view event,
                    const JsonText& payload) {
  deliver(label, event, [&] { return payload.text; });
}

template <class Serialise>
void EventHub::deliver(const std::optional<std::string>& label, std::string_view event,
                       const Serialise& serialise) {
  if (!is_valid_event_name(event)) return;
  // Collect first: a sink may run page code that changes the listeners.
  std::vector<std::pair<std::string, std::vector<std::uint64_t>>> targets;
  for (const auto& [window, ids] : listeners_) {
    if (label && *label != window) continue;
    std::vector<std::uint64_t> matching;
    for (const auto& [id, name] : ids)
      if (name == event) matching.push_back(id);
    if (!matching.empty()) targets.emplace_back(window, std::move(matching));
  }
  // Serialising waits until a listener is found, so an unheard event costs no dump, and the text
  // is then shared by all windows.
  if (targets.empty()) return;
  const std::string text = serialise();
  for (const auto& [window, ids] : targets) sink_(window, ids, event, text);
}

std::size_t EventHub::listener_count(const std::string& label) const {
  auto it = listeners_.find(label);
  return it == listeners_.end() ? 0 : it->second.size();
}

}  // namespace tamvo::shell::ipc
