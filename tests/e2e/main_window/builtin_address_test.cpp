// Runs whose page is the built-in start address. Its page reports under the stand-in's
// "default" plan, which every such run shares: this suite takes the stand-in lock.
#include <gtest/gtest.h>

#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"
#include "main_window/run_helpers.hpp"
#include "main_window/x11.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

size_t default_plan_globals() {
  size_t n = 0;
  for (const auto& report : StandIn::reports("default"))
    if (report["name"] == "globals" && report["value"]["panel_url"] == StandIn::start_address())
      ++n;
  return n;
}

TEST(MainWindow, ForeignPlainHttpOrMalformedArgumentLeavesTheBuiltInStartAddress) {
  std::string id = unique_id("refused");
  std::string host(build::kWebHost);
  const std::string refused[] = {
      "https://elsewhere.localhost/app/folari?plan=" + id,
      "http://" + host + "/app/folari?plan=" + id,
      "https://" + host + ":99999/app/folari?plan=" + id,
      "--tamvo-signout=" + id,
  };
  for (const auto& argument : refused) {
    Sandbox sandbox;
    size_t before = default_plan_globals();
    Program program(sandbox, with_locale({argument, "https://" + host + "/?plan=" + id}));
    EXPECT_TRUE(wait_until([&] { return default_plan_globals() > before; }, 60s))
        << argument << "\n"
        << program.stderr_text();
    auto window = find_window(program.pid(), 30s);
    ASSERT_TRUE(window);
    EXPECT_EQ(close_and_wait(program, *window), 0);
  }
  EXPECT_TRUE(StandIn::reports(id).empty()) << StandIn::reports(id).dump();
}

}  // namespace
}  // namespace tamvo::test
