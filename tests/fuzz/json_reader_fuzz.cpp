// The page payload reader on any bytes, against the JSON library's own parser. Properties:
// both accept the same texts (apart from nesting past the reader's limit), give the same
// value, and every accepted value serialises (so every string in it is well-formed UTF-8).
#include <string>

#include "fuzz_check.hpp"
#include "shell/ipc/json_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tamvo::fuzz::check;
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const auto read = tamvo::shell::ipc::read_json(input);
  const std::string detail = "input " + tamvo::fuzz::printable(input);
  // The JSON library takes a NUL byte for the end of the text; JSON allows none anywhere.
  if (input.find('\0') != std::string_view::npos) {
    check(!read, "a text with a NUL byte is refused", detail);
    return 0;
  }
  const auto reference = tamvo::shell::Json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (!read) {
    check(read.error().starts_with("invalid JSON: "), "a refusal starts with \"invalid JSON: \"",
          detail);
    if (read.error() != "invalid JSON: nested too deeply") {
      check(reference.is_discarded(), "the reader accepts what the JSON library accepts",
            detail + " reader: " + read.error());
    }
    return 0;
  }
  check(!reference.is_discarded(), "the reader refuses what the JSON library refuses", detail);
  const std::string dumped = read->dump();
  check(dumped == reference.dump(), "the reader gives the JSON library's value",
        detail + " reader " + tamvo::fuzz::printable(dumped));
  return 0;
}
