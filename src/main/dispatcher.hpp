// The command dispatcher: the program's handler of every page command that reaches it.
#pragma once

#include "shell/command.hpp"

namespace tamvo::app {

// Handles the 23 page commands by exact name: reads their arguments by key, then runs the
// body at once on the calling (main) thread or as a task on the runtime. Returns false, and
// leaves the call unanswered, for every other name. Nothing it runs throws past it.
bool dispatch_command(shell::CommandCall call);

}  // namespace tamvo::app
