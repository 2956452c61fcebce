// The start-up decision in the real program: with a valid shared record the main window opens
// the platform's hand-off address instead of the start address.
#include <gtest/gtest.h>

#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"
#include "signin_pages.hpp"

namespace tamvo::signin_cmd::test {
namespace {

using namespace std::chrono_literals;
using tamvo::test::Sandbox;
using tamvo::test::StandIn;
using tamvo::test::unique_id;
using tamvo::test::wait_until;

const std::string kStored = "startup-stored-refresh-0123456789";
const std::string kRenewed = "startup-renewed-refresh-0123456789";
const std::string kAccess = "startup-access-token-abc";
const std::string kTicket = "startup-ticket-0123456789abcdef";

using SigninStartUp = SigninSessionTest;

TEST_F(SigninStartUp, SharedRecordOpensTheHandOffAddress) {
  put_keyring_text(record_json("starter", kStored));
  StandIn::script(Json::array({
      reply("/api/auth/refresh", 200, {{"token", kAccess}, {"refreshToken", kRenewed}}),
      reply("/api/sso/ticket", 200, {{"ticket", kTicket}}),
  }));
  Sandbox sandbox;
  const std::string plan = unique_id("startup-handoff");
  auto program = start_program(sandbox, StandIn::panel_address(plan));

  // The main window asks the host for the hand-off address with the ticket and the page.
  const auto handoff = [&]() -> std::optional<Json> {
    for (const Json& request : StandIn::log())
      if (request.value("method", "") == "GET" &&
          request.value("path", "").rfind("/api/sso/session?", 0) == 0)
        return request;
    return std::nullopt;
  };
  ASSERT_TRUE(wait_until([&] { return handoff().has_value(); }, 60s)) << program->stderr_text();
  const std::string path = handoff()->value("path", "");
  EXPECT_TRUE(path == "/api/sso/session?ticket=" + kTicket +
                          "&next=%2Fapp%2Ffolari%3Fstandalone%3D1%26sv%3D1.0.0.16%26plan%3D" + plan)
      << "not the hand-off address of the start address";
  const std::string err = program->stderr_text();
  EXPECT_EQ(log_lines(err, "start: shared session \xE2\x86\x92 ticket hand-off"), 1) << err;
  expect_no_secret(err, {kStored, kRenewed, kAccess, kTicket});
  const auto stored = keyring_text();
  ASSERT_TRUE(stored);
  EXPECT_TRUE(Json::parse(*stored).value("refresh_token", "") == kRenewed);
  program->terminate();
}

}  // namespace
}  // namespace tamvo::signin_cmd::test
