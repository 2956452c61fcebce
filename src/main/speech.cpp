#include "main/speech.hpp"

#include <atomic>
#include <mutex>

#include "main/child_process.hpp"
#include "main/speech_command_line.hpp"
#include "main/speech_engine.hpp"

namespace tamvo::app {
namespace {

// The availability answer: probed once per process, by the first tts_available, and never
// refreshed. The page only asks from the main thread, but the once-flag keeps a caller on
// another thread from probing twice or reading a half-set answer.
std::once_flag g_availability_probed;
std::atomic<bool> g_engine_found{false};

void stop_speaking() {
  // The outcome does not matter: there may be nothing to stop.
  (void)run_and_wait(stop_command_line(), false);
}

}  // namespace

std::optional<std::string> probe_speech_engine() {
  const auto status = run_and_wait(probe_command_line(), true);
  if (!status.ok() || *status != 0) return std::nullopt;
  return std::string(kSpeechEngine);
}

bool tts_available() {
  std::call_once(g_availability_probed,
                 [] { g_engine_found.store(probe_speech_engine().has_value()); });
  return g_engine_found.load();
}

Status tts_speak(const std::string& text, const std::optional<std::string>& lang,
                 std::optional<float> rate) {
  if (!probe_speech_engine()) return fail("no tts backend");
  const std::string_view piece = speech_text_piece(text);
  if (is_blank_speech_text(piece)) return {};
  stop_speaking();
  const auto argv = speak_command_line(piece, lang, rate);
  for (const auto& arg : argv) {
    // An argument ends at its first NUL, so such a text could not be passed whole.
    if (arg.find('\0') != std::string::npos) return fail("nul byte found in provided data");
  }
  return spawn_detached(argv, true);
}

void tts_stop() {
  if (probe_speech_engine()) stop_speaking();
}

}  // namespace tamvo::app
