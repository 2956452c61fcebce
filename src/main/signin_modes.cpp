#include "main/signin_modes.hpp"

namespace tamvo::app {

std::optional<int> run_command_line_mode(const std::vector<std::string>&) { return std::nullopt; }

}  // namespace tamvo::app
