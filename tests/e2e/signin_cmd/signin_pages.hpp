// The real program on test panel pages that call the sign-in commands, for the sign-in
// layer's end-to-end tests.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/support/program.hpp"
#include "e2e/support/sandbox.hpp"
#include "keyring_support.hpp"

namespace tamvo::signin_cmd::test {

// A plan that calls each [name, args] pair in turn and reports the answers as "calls", then
// runs `after`. The page also names its browsing context after the plan (window.name), so that
// the page the window lands on later can tell which test sent it there. A plan that has
// already reported is not run again when the window comes back to its page.
std::string calling(const std::string& plan_id, const Json& calls, const std::string& after = {});

// The program on `first_page`, in the sandbox, with `env` on top.
std::unique_ptr<tamvo::test::Program> start_program(const tamvo::test::Sandbox& sandbox,
                                                    const std::string& first_page,
                                                    const Env& env = {});

// Makes every page on the built-in start address report where it is and which test sent it
// there ("landed"); taken back by the destructor. The caller holds the stand-in lock.
class BuiltinLanding {
 public:
  BuiltinLanding();
  ~BuiltinLanding();
  // Whether a page on the built-in start address reported for the plan.
  bool landed(const std::string& plan_id) const;
};

// How many lines on `text` are exactly "[tamvo-signin] <message>".
int log_lines(const std::string& text, const std::string& message);

}  // namespace tamvo::signin_cmd::test
