// The command lines of the speech commands, built from the page's arguments. Pure: nothing
// here starts a process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamvo::app {

// The only speech engine, always started by this name through the search path.
inline constexpr std::string_view kSpeechEngine = "spd-say";
// At most this many characters (Unicode scalar values) are handed to the engine.
inline constexpr std::size_t kSpeechTextLimit = 400;

// The engine's "-r" value for a page rate (1.0 is normal): -90 to 100.
int speech_rate_argument(float rate);

// The language part of a tag, cut before its first '-' or '_' ("fa-IR" gives "fa").
std::string_view speech_language_part(std::string_view lang);

// The first kSpeechTextLimit characters of `text`, unchanged; all of it when shorter.
std::string_view speech_text_piece(std::string_view text);

// True when nothing but Unicode white space is left.
bool is_blank_speech_text(std::string_view text);

std::vector<std::string> probe_command_line();
std::vector<std::string> stop_command_line();
// `piece` is the cut text; the rate defaults to 1.0. The text follows "--" so that a text
// beginning with a dash is spoken, not read as an option.
std::vector<std::string> speak_command_line(std::string_view piece,
                                            const std::optional<std::string>& lang,
                                            std::optional<float> rate);

}  // namespace tamvo::app
