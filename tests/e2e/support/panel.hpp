// Running the program on the test panel page with a plan of its own, and holding that plan at
// numbered steps until the test lets it go on.
#pragma once

#include <string>

#include "e2e/support/program.hpp"

namespace tamvo::test {

// Plan text that defines `go(n)`: the page waits there until the test calls
// `StandIn::go(plan, n)` (the plan "<plan>-go<n>" then exists).
inline constexpr const char* kGoScript = R"(
const go = async (n) => {
  for (;;) {
    const r = await fetch('/__standin/plan/' + encodeURIComponent(t.plan + '-go' + n));
    if (r.ok) return;
    await new Promise((done) => setTimeout(done, 25));
  }
};
)";

// The program on the panel page of plan `plan_id`, in the C.UTF-8 locale.
ProgramOptions panel_program(const std::string& plan_id);

}  // namespace tamvo::test
