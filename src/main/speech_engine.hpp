// Finding the speech engine on the search path.
#pragma once

#include <optional>
#include <string>

namespace tamvo::app {

// "spd-say" when "which spd-say" exits normally with status 0, otherwise nothing. Runs
// afresh at every call and waits for "which".
std::optional<std::string> probe_speech_engine();

}  // namespace tamvo::app
