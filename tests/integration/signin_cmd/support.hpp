// What the sign-in layer's integration tests share: the driver run in a sandbox, the keyring
// entry as other programs see it, and the stand-in host's request log.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/support/sandbox.hpp"
#include "keyring_support.hpp"

namespace tamvo::signin_cmd::test {

struct DriverRun {
  int status = -1;
  Json out;
  std::string err;
  double seconds = 0;
};

// Runs the driver with `args` in the sandbox, and waits for it.
DriverRun run_driver(const tamvo::test::Sandbox& sandbox, const std::vector<std::string>& args,
                     const Env& env = {});

}  // namespace tamvo::signin_cmd::test
