// The two command-line sign-in modes: a state query and sign-out everywhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamvo::app {

// Runs the state mode or the sign-out mode when the argument list asks for one (element 0,
// the program path, included) and returns the process's exit status; nullopt when neither
// flag is present and start-up goes on.
std::optional<int> run_command_line_mode(const std::vector<std::string>& args);

}  // namespace tamvo::app
