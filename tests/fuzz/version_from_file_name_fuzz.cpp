// The installed program's version on any file name, against a reference of the same rule:
// split at every byte that is neither a digit nor "."; take the first run that holds a dot and
// starts with a digit; drop the dots at both ends.
#include <string>

#include "fuzz_check.hpp"
#include "morvak/installed.hpp"

namespace {

std::string reference(std::string_view name) {
  std::string run;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    const bool in_run = i < name.size() && ((name[i] >= '0' && name[i] <= '9') || name[i] == '.');
    if (in_run) {
      run.push_back(name[i]);
      continue;
    }
    if (!run.empty() && run[0] != '.' && run.find('.') != std::string::npos) {
      while (run.back() == '.') run.pop_back();
      return run;
    }
    run.clear();
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tamvo::fuzz::as_text(data, size);
  const std::string version = tamvo::morvak::version_from_file_name(input);
  tamvo::fuzz::check(
      version == reference(input), "the version follows the rule",
      "input " + tamvo::fuzz::printable(input) + " version " + tamvo::fuzz::printable(version));
  (void)tamvo::morvak::program_name_from_file_name(input);
  return 0;
}
