/*
 * Runs the driver program once in the given sandbox, waits for its end and gathers status, parsed
 * output, error text and time taken.
 */
#include "support.hpp"

#include <chrono>

#include "e2e/support/program.hpp"

namespace tamvo::signin_cmd::test {

using namespace std::chrono_literals;

DriverRun run_driver(const tamvo::test::Sandbox& sandbox, const std::vector<std::string>& args,
                     const Env& env) {
  tamvo::test::ProgramOptions options;
  options.program = TAMVO_SIGNIN_CMD_DRIVER;
  options.args = args;
  options.env = {{"TAMVO_SHARED_SIGNIN", std::nullopt}};
  // Laid over the default above, so an entry of the same name wins.
  for (const auto& [name, value] : env) options.env[name] = value;
  const auto start = std::chrono::steady_clock::now();
  tamvo::test::Program program(sandbox, options);
  const auto status = program.wait_exit(60s);
  DriverRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!status) program.terminate();
  run.status = status.value_or(-1);
  run.err = program.stderr_text();
  // Output that isn't JSON gives a discarded value here, not an exception.
  run.out = Json::parse(program.stdout_text(), nullptr, /*allow_exceptions=*/false);
  return run;
}

}  // namespace tamvo::signin_cmd::test
