#include "main/window_address.hpp"

#include <gtest/gtest.h>

namespace tamvo::app {
namespace {

constexpr std::string_view kPanel = "https://app.tamvo.net/app/folari?standalone=1&sv=1.0.0.16";

TEST(WindowAddress, AcceptsHttpsOnThePanelHostInNormalisedForm) {
  const struct {
    const char* address;
    const char* href;
  } cases[] = {
      {"https://app.tamvo.net/game/1?x=2#top", "https://app.tamvo.net/game/1?x=2#top"},
      {"https://app.tamvo.net:8443/x", "https://app.tamvo.net:8443/x"},
      {"HTTPS://APP.Tamvo.NET", "https://app.tamvo.net/"},
      {"  https://app.tamvo.net:443/a/../b  ", "https://app.tamvo.net/b"},
  };
  for (const auto& c : cases) {
    const auto got = check_window_address(kPanel, c.address);
    ASSERT_TRUE(got.ok()) << c.address;
    EXPECT_EQ(got->href(), c.href);
  }
}

TEST(WindowAddress, RefusesOtherSchemesHostsAndNonAddresses) {
  const struct {
    std::string_view panel;
    const char* address;
    AddressRefusal refusal;
  } cases[] = {
      {kPanel, "http://app.tamvo.net/", AddressRefusal::kForeignHost},
      {kPanel, "wss://app.tamvo.net/", AddressRefusal::kForeignHost},
      {kPanel, "https://www.tamvo.net/", AddressRefusal::kForeignHost},
      {kPanel, "https://tamvo.net/", AddressRefusal::kForeignHost},
      {kPanel, "https://x.app.tamvo.net/", AddressRefusal::kForeignHost},
      {kPanel, "https://app.tamvo.net.evil.example/", AddressRefusal::kForeignHost},
      {kPanel, "https://evil.example/?https://app.tamvo.net/", AddressRefusal::kForeignHost},
      {kPanel, "https://app.tamvo.net@evil.example/", AddressRefusal::kForeignHost},
      {kPanel, "data:text/html,hi", AddressRefusal::kForeignHost},
      {kPanel, "not an address", AddressRefusal::kBadAddress},
      {kPanel, "", AddressRefusal::kBadAddress},
      {kPanel, "/app/folari", AddressRefusal::kBadAddress},
      {kPanel, "https://", AddressRefusal::kBadAddress},
      {"", "https://app.tamvo.net/", AddressRefusal::kNoPanelAddress},
  };
  for (const auto& c : cases) {
    const auto got = check_window_address(c.panel, c.address);
    ASSERT_FALSE(got.ok()) << c.address;
    EXPECT_EQ(got.error(), c.refusal) << c.address;
  }
}

}  // namespace
}  // namespace tamvo::app
