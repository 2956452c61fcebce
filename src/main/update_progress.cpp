#include "main/update_progress.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "main/installer_download.hpp"

namespace tamvo::app {

std::int32_t progress_percent(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return -1;
  const double percent =
      std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
  return static_cast<std::int32_t>(std::min(percent, 100.0));
}

std::string update_progress_text(const UpdateProgress& progress) {
  return "{\"received\":" + std::to_string(progress.received) +
         ",\"total\":" + std::to_string(progress.total) +
         ",\"percent\":" + std::to_string(progress.percent) + "}";
}

Status emit_update_progress(const EventSink& sink, const UpdateProgress& progress) {
  if (!sink) return fail("no event sink");
  try {
    sink(kUpdateProgressEvent, shell::JsonText{update_progress_text(progress)});
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return {};
}

Result<std::uint64_t> update_chunk_to(const EventSink& sink, UpdateSlot& slot,
                                      std::string_view data) {
  auto outcome = append_chunk(slot, data);
  if (!outcome) return fail(outcome.error());
  const UpdateProgress progress{outcome->received, outcome->total,
                                progress_percent(outcome->received, outcome->total)};
  (void)emit_update_progress(sink, progress);
  return outcome->received;
}

}  // namespace tamvo::app
