/*
 * Builds options whose only argument is the plan's panel address, with the locale fixed beside it.
 */
#include "e2e/support/panel.hpp"

#include "e2e/support/standin_client.hpp"

namespace tamvo::test {

ProgramOptions panel_program(const std::string& plan_id) {
  ProgramOptions options;
  options.args = {StandIn::panel_address(plan_id)};
  options.env = {{"LANG", "C.UTF-8"}};
  return options;
}

}  // namespace tamvo::test
