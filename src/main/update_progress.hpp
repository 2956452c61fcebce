// The self-update's progress event, sent to the page after every accepted chunk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "main/download_slot.hpp"
#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"

namespace tamvo::app {

inline constexpr std::string_view kUpdateProgressEvent = "tamvo://update-progress";

struct UpdateProgress {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
  std::int32_t percent = -1;  // 0..100, -1 when no total was announced
};

// Sends one event to every listener; the application handle's emit in the program. The payload
// is JSON text, so that the page receives the keys in their fixed order.
using EventSink = std::function<void(std::string_view event, shell::JsonText payload)>;

// received / total in whole percent, halves away from zero, at most 100; -1 for total 0.
std::int32_t progress_percent(std::uint64_t received, std::uint64_t total);

// {"received":…,"total":…,"percent":…}, compact, in exactly this key order.
std::string update_progress_text(const UpdateProgress& progress);

// Sends the event through `sink`; a failure is returned and the caller drops it.
[[nodiscard]] Status emit_update_progress(const EventSink& sink, const UpdateProgress& progress);

// The update slot's chunk command: append, then (after the slot's mutex is released) the
// progress event through `sink`. Returns the bytes received so far.
[[nodiscard]] Result<std::uint64_t> update_chunk_to(const EventSink& sink, UpdateSlot& slot,
                                                    std::string_view data);

}  // namespace tamvo::app
