// The program's commands read their arguments with the shell's one reader.
#pragma once

#include "shell/args.hpp"

namespace tamvo::app {
namespace args = ::tamvo::shell::args;
}
