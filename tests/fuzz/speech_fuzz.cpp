// The speech command line from any page arguments. Input: four bytes of rate (a float), a
// language line, then the text. Properties: the rate argument stays within -90..100; the
// language value never starts an option; the text is a prefix of at most 400 characters that
// never splits a character, and comes last, after "--".
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_check.hpp"
#include "main/speech_command_line.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;

// The top two bits of a UTF-8 continuation byte are 10, so 0xA9 masked with 0xC0 gives 0x80 and
// counts, while the lead byte 0xC3 gives 0xC0 and does not.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  float rate = 0;
  // Copying the raw bytes lets the rate be any bit pattern, NaN and the infinities included,
  // whatever the alignment of the input.
  std::memcpy(&rate, data, sizeof rate);
  std::string_view rest = tamvo::fuzz::as_text(data + 4, size - 4);
  const auto newline = rest.find('\n');
  // An input whose rest begins with a line feed has an empty language, which is not the same as
  // none: the checks below still expect -l for it.
  const std::optional<std::string> lang = newline == std::string_view::npos
                                              ? std::nullopt
                                              : std::optional<std::string>(rest.substr(0, newline));
  const std::string_view text = newline == std::string_view::npos ? rest : rest.substr(newline + 1);
  const std::string detail = "rate " + std::to_string(rate) + " lang " +
                             printable(lang.value_or("<none>")) + " text " + printable(text);

  const int r = tamvo::app::speech_rate_argument(rate);
  check(r >= -90 && r <= 100, "the rate argument stays within -90..100", detail);

  const std::string_view piece = tamvo::app::speech_text_piece(text);
  check(text.starts_with(piece), "the spoken piece is a prefix of the text", detail);
  std::size_t chars = 0;
  // Counts characters by their first bytes: "é!" is three bytes and counts as 2.
  for (char c : piece) chars += is_continuation(c) ? 0 : 1;
  check(chars <= tamvo::app::kSpeechTextLimit, "at most 400 characters are spoken", detail);
  // The prefix check above keeps piece.size() within the text, and the size comparison comes first
  // so that an uncut text is never indexed past its end.
  check(piece.size() == text.size() || !is_continuation(text[piece.size()]),
        "the cut never splits a character", detail);
  // Without this, a piece that is too short, even an empty one, would pass the checks above.
  check(piece.size() == text.size() || chars == tamvo::app::kSpeechTextLimit,
        "a text is cut only at the limit", detail);

  const auto argv = tamvo::app::speak_command_line(piece, lang, std::optional<float>(rate));
  // Five arguments are the least: program, -r, rate, -- and text. The size is tested first because
  // the later terms index into the list.
  check(argv.size() >= 5 && argv[0] == "spd-say" && argv[1] == "-r" && argv[2] == std::to_string(r),
        "the command starts with the engine and its rate", detail);
  check(argv[argv.size() - 2] == "--" && argv.back() == piece, "the text comes last, after --",
        detail);
  if (lang) {
    check(argv.size() == 7 && argv[3] == "-l", "a language comes as -l and its value", detail);
    check(argv[4].find_first_of("-_") == std::string::npos,
          "the language value holds no - or _, so it never reads as an option", detail);
    // Together with the check above, "en-GB" may give "en" but not "en-GB", and "-x" can give only
    // an empty value.
    check(std::string_view(*lang).starts_with(argv[4]), "the language value is the tag's start",
          detail);
  } else {
    check(argv.size() == 5, "no language, no -l", detail);
  }
  (void)tamvo::app::is_blank_speech_text(text);
  return 0;
}
