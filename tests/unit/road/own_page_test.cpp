/*
 * Checks the rule that decides whether a window shows the application's own page: its label must
 * be `main` and its address must be https on the configured web host. The rule is tested on plain
 * strings first, then through a window handle.
 */
#include "main/own_page.hpp"

#include <gtest/gtest.h>

#include "main/start_address.hpp"
#include "shell/detail/app_core.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::app {
namespace {

TEST(OwnPage, AddressRule) {
  const std::string host(build::kWebHost);
  const std::string domain(build::kDomain);
  struct Case {
    std::string label;
    std::string address;
    bool own;
  };
  // Port, user part, path, query and fragment do not matter, and the scheme may be in capitals.
  // The host must match as a whole, so `<host>.example.org` fails although it begins with the
  // right name.
  const Case cases[] = {
      {"main", builtin_start_address(), true},
      {"main", "https://" + host + "/signin?next=%2Fapp", true},
      {"main", "https://" + host + ":8443/app/folari#x", true},
      {"main", "HTTPS://" + host, true},
      {"main", "https://user:pw@" + host + "/", true},
      {"main", "http://" + host + "/app/folari", false},
      {"main", "https://www." + domain + "/", false},
      {"main", "https://" + domain + "/", false},
      {"main", "https://" + host + ".example.org/", false},
      {"main", "about:blank", false},
      {"main", "", false},
      {"main", "not an address", false},
      {"Main", builtin_start_address(), false},
      {"mainx", builtin_start_address(), false},
      {"tamvo-vandor-1", builtin_start_address(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_own_page_address(c.label, c.address), c.own) << c.label << " " << c.address;
}

TEST(OwnPage, AWindowThatCannotReportItsAddressIsNotOwn) {
  auto core =
      std::make_shared<shell::detail::AppCore>(shell::AppContext{}, shell::CommandHandler{});
  // The label is right, but the core has no windows to ask for an address, so the answer falls to
  // no.
  EXPECT_FALSE(is_own_page(shell::WindowHandle("main", core)));
}

}  // namespace
}  // namespace tamvo::app
