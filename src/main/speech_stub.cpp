// Stand-in until the speech commands land.
#include "main/speech.hpp"

namespace tamvo::app {

bool tts_available() { return false; }
Status tts_speak(const std::string&, const std::optional<std::string>&, std::optional<float>) {
  return fail("tts_speak: not yet built");
}
void tts_stop() {}

}  // namespace tamvo::app
