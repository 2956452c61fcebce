// Stand-in until the command dispatcher lands: every name is unknown.
#include "main/contracts.hpp"

namespace tamvo::app {

bool dispatch_command(shell::CommandCall) { return false; }

}  // namespace tamvo::app
