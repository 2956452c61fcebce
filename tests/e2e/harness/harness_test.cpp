// The test session itself: what every end-to-end test stands on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"

using namespace tamvo::test;

TEST(TestSession, StandInHostServesPagesPlansAndReportsOverTheTestAuthority) {
  auto page = http_request("GET", "/app/folari?standalone=1");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("test panel"), std::string::npos);

  std::string id = unique_id("harness");
  StandIn::set_plan(id, "await t.report('x', 1);");
  // The page came by bare path; the plan is read through a www name and the report posted through
  // a deeper one, so one host must answer for several names.
  EXPECT_EQ(http_request("GET", "https://www.tamvo.localhost/__standin/plan/" + id).body,
            "await t.report('x', 1);");
  http_request("POST", "https://a.b.tamvo.localhost/__standin/report/" + id,
               R"({"name":"seen","value":{"n":2}})", "application/json");
  auto value = StandIn::wait_report(id, "seen", 1s);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["n"], 2);
}

TEST(TestSession, HasADisplayAWindowManagerAndAnUnlockedKeyring) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  int status = -1;
  std::string wm = run_capture({"wmctrl", "-m"}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(wm.find("Openbox"), std::string::npos);

  run_capture({"secret-tool", "store", "--label=harness", "service", "tamvo-harness", "username", "u"},
              &status, "s3cret");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run_capture({"secret-tool", "lookup", "service", "tamvo-harness", "username", "u"}, &status),
            "s3cret");
  // Clearing keeps the item from outliving the test.
  run_capture({"secret-tool", "clear", "service", "tamvo-harness", "username", "u"}, &status);
}
