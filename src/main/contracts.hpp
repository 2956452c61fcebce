// The two functions start-up needs from other pieces of src/main: the context builder and
// the command dispatcher. Their own headers declare them; until those have landed, the same
// declarations stand here (the stand-ins in *_stub.cpp define them).
#pragma once

#if __has_include("main/app_context.hpp")
#include "main/app_context.hpp"
#else
#include <memory>

#include "shell/app_context.hpp"
namespace tamvo::app {
shell::AppContext build_app_context(std::unique_ptr<shell::AssetTable> assets);
}
#endif

#if __has_include("main/dispatcher.hpp")
#include "main/dispatcher.hpp"
#else
#include "shell/command.hpp"
namespace tamvo::app {
bool dispatch_command(shell::CommandCall call);
}
#endif
