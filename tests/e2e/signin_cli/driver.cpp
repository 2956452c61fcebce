// Runs the command-line sign-in modes the way the program's main body does, so that they can
// be tested on their own. Exits 99 when the arguments ask for neither mode.
#include <string>
#include <vector>

#include "main/signin_modes.hpp"
#include "shared-signin/src/net/http_client.hpp"

int main(int argc, char** argv) {
  tamvo::signin::http_global_init();
  const std::vector<std::string> args(argv, argv + argc);
  return tamvo::app::run_command_line_mode(args).value_or(99);
}
