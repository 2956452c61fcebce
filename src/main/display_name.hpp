// The program's display name, chosen from the user's locale settings.
#pragma once

#include <string>

namespace tamvo::app {

// "Folari".
std::string latin_display_name();
// The Persian-script name: 10 characters, the seventh a ZERO WIDTH NON-JOINER.
std::string persian_display_name();

// The Persian-script name when the user's language is Persian, else the Latin one. Reads
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG; unset or non-UTF-8 values count as absent.
std::string display_name_for_locale();

}  // namespace tamvo::app
