#include "main/speech_command_line.hpp"

#include <algorithm>
#include <cmath>

#include "shared-signin/src/locale.hpp"

namespace tamvo::app {

int speech_rate_argument(float rate) {
  // A NaN cannot come from JSON; treat it as the normal rate rather than as a bound.
  if (std::isnan(rate)) return 0;
  const float r = std::clamp(rate, 0.1f, 2.0f);
  const float v = (r - 1.0f) * 100.0f;
  // std::round rounds halves away from zero; |v| <= 100 after the clamp above.
  const int n = static_cast<int>(std::round(v));
  return std::clamp(n, -100, 100);
}

std::string_view speech_language_part(std::string_view lang) {
  return lang.substr(0, std::min(lang.find_first_of("-_"), lang.size()));
}

std::string_view speech_text_piece(std::string_view text) {
  // Counting lead bytes counts the scalar values of well-formed UTF-8, and never splits one.
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kSpeechTextLimit) return text.substr(0, i);
    ++chars;
  }
  return text;
}

bool is_blank_speech_text(std::string_view text) {
  return signin::trim_unicode_whitespace(text).empty();
}

std::vector<std::string> probe_command_line() { return {"which", std::string(kSpeechEngine)}; }

std::vector<std::string> stop_command_line() { return {std::string(kSpeechEngine), "-C"}; }

std::vector<std::string> speak_command_line(std::string_view piece,
                                            const std::optional<std::string>& lang,
                                            std::optional<float> rate) {
  std::vector<std::string> argv{std::string(kSpeechEngine), "-r",
                                std::to_string(speech_rate_argument(rate.value_or(1.0f)))};
  if (lang) {
    argv.emplace_back("-l");
    argv.emplace_back(speech_language_part(*lang));
  }
  argv.emplace_back("--");
  argv.emplace_back(piece);
  return argv;
}

}  // namespace tamvo::app
