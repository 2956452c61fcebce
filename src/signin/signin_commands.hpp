// The page's sign-in commands. The task commands hand their blocking work to the runtime's
// blocking pool and answer through `done`, called exactly once.
#pragma once

#include <functional>
#include <string>

#include "shared-signin/src/base/result.hpp"
#include "shell/json.hpp"
#include "shell/runtime.hpp"
#include "shell/window_handle.hpp"

namespace tamvo::signin_cmd {

using Done = std::function<void(Result<shell::Json>)>;

// Immediate: {"signed_in": true|false}, or "no".
Result<shell::Json> signin_state(const shell::WindowHandle& window);

void signin_mint(const shell::WindowHandle& window, std::string access, shell::Runtime& runtime,
                 Done done);
void signin_share(const shell::WindowHandle& window, std::string ticket, shell::Runtime& runtime,
                  Done done);
void signin_forget(shell::Runtime& runtime, Done done);
void signin_forget_here(const shell::WindowHandle& window, shell::Runtime& runtime, Done done);

}  // namespace tamvo::signin_cmd
