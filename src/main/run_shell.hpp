// The program's main body, from process start until the event loop ends.
#pragma once

namespace tamvo::app {

// The exit status of a start-up that cannot go on.
inline constexpr int kStartupFailure = 101;

// Sets WEBKIT_DISABLE_DMABUF_RENDERER and WEBKIT_DISABLE_COMPOSITING_MODE to "1" where they
// are absent; a present value is kept, even an empty one.
void apply_webkit_environment_defaults();

// Builds the context on its own thread, answers the command-line modes, then runs the shell.
// Returns the process's exit status.
int run_shell(int argc, char** argv);

}  // namespace tamvo::app
