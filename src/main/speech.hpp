// Speech output through the desktop speech dispatcher's command-line client.
#pragma once

#include <optional>
#include <string>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

bool tts_available();
Status tts_speak(const std::string& text, const std::optional<std::string>& lang,
                 std::optional<float> rate);
void tts_stop();

}  // namespace tamvo::app
