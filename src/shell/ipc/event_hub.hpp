// Page event listeners, per window, and the delivery of events to them. Main thread only.
//
// A listener id is chosen by the page's interface script (unique within its document), so
// that an event emitted right after `listen` can never overtake the id it belongs to. The
// listeners of a window are dropped when its webview commits a new document or is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"

namespace tamvo::shell::ipc {

// Event names: non-empty, at most 256 bytes of ASCII letters, digits, '-', '/', ':', '_', '.'
// ("tamvo://update-progress").
bool is_valid_event_name(std::string_view name);

class EventHub {
 public:
  // Hands one event to one window: the ids of its listeners that take it, the event name and
  // the payload as JSON text.
  using Sink = std::function<void(const std::string& label, const std::vector<std::uint64_t>& ids,
                                  std::string_view event, const std::string& payload_json)>;

  explicit EventHub(Sink sink) : sink_(std::move(sink)) {}

  // Fails only for an invalid event name; an id already taken in that window is replaced.
  [[nodiscard]] Status listen(const std::string& label, std::string_view event, std::uint64_t id);
  // Unknown ids are no error: the listener may already be gone with its document.
  void unlisten(const std::string& label, std::uint64_t id);
  void forget_window(const std::string& label);

  // To the listeners of `event` in the window `label`, or in every window (nullopt).
  void emit(const std::optional<std::string>& label, std::string_view event, const Json& payload);
  void emit(const std::optional<std::string>& label, std::string_view event,
            const JsonText& payload);

  std::size_t listener_count(const std::string& label) const;

 private:
  template <class Serialise>
  void deliver(const std::optional<std::string>& label, std::string_view event,
               const Serialise& serialise);

  Sink sink_;
  std::map<std::string, std::map<std::uint64_t, std::string>> listeners_;  // label → id → event
};

}  // namespace tamvo::shell::ipc
