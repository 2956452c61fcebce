// The page's sign-in commands through the real program: own and foreign pages, the switch,
// a lock held elsewhere, and what the keyring, the store, the host and the log show after.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "signin_pages.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::signin_cmd::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tamvo::test::Program;
using tamvo::test::Sandbox;
using tamvo::test::StandIn;
using tamvo::test::unique_id;
using tamvo::test::wait_until;

const std::string kAccess = "page-access-token-0001";
const std::string kOtherAccess = "page-access-token-0002";
const std::string kTicket = "page-ticket-0123456789abcdef";
const std::string kMinted = "minted-ticket-0123456789abcdef";
const std::string kMintRefresh = "mint-refresh-token-0123456789";
const std::string kShareRefresh = "share-refresh-token-0123456789";
const std::string kStoredRefresh = "stored-refresh-token-0123456789";

// Its answer comes while the window already loads another page, so the page cannot report it.
const std::string kForgetHere = "await t.call('tamvo_signin_forget_here', {});\n";

Json call(const std::string& name, const Json& args = Json::object()) {
  return Json::array({name, args});
}
Json session(const std::string& user, const std::string& refresh) {
  return reply(
      "/api/sso/client-session", 200,
      Json{{"user", {{"id", user}}}, {"token", "session-access"}, {"refreshToken", refresh}});
}

std::string stored_record() { return record_json("stored", kStoredRefresh); }

bool api_requests_seen() {
  for (const Json& request : StandIn::log())
    if (request.value("path", "").rfind("/api/", 0) == 0) return true;
  return false;
}

class SigninCommands : public SigninSessionTest {
 protected:
  void TearDown() override {
    if (program_) {
      expect_no_secret(program_->stderr_text(), {kAccess, kOtherAccess, kTicket, kMinted,
                                                 kMintRefresh, kShareRefresh, kStoredRefresh});
      program_->terminate();
    }
    SigninSessionTest::TearDown();
  }

  Json calls_of(const std::string& plan) {
    auto calls = StandIn::wait_report(plan, "calls", 60s);
    EXPECT_TRUE(calls) << plan << "\n" << (program_ ? program_->stderr_text() : "");
    return calls ? *calls : Json();
  }

  Sandbox sandbox_;
  std::unique_ptr<Program> program_;
};

TEST_F(SigninCommands, OwnPageMintsSharesAndForgetsHere) {
  BuiltinLanding landing;
  StandIn::script(Json::array({
      reply("/api/sso/ticket", 200, Json{{"ticket", kMinted}}),
      reply("/api/sso/ticket", 401, Json::object()),
      session("minted-user", kMintRefresh),
      session("shared-user", kShareRefresh),
  }));
  const std::string plan = unique_id("signin-own");
  StandIn::set_plan(plan, calling(plan,
                                  Json::array({
                                      call("tamvo_signin_state"),
                                      call("tamvo_signin_mint", {{"access", kAccess}}),
                                      call("tamvo_signin_state"),
                                      call("tamvo_signin_share", {{"ticket", kTicket}}),
                                      call("tamvo_signin_mint", {{"access", kOtherAccess}}),
                                      call("tamvo_signin_mint", {{"access", " \t"}}),
                                      call("tamvo_signin_share", {{"ticket", ""}}),
                                  }),
                                  kForgetHere));
  program_ = start_program(sandbox_, StandIn::panel_address(plan));

  const Json calls = calls_of(plan);
  EXPECT_TRUE((calls == Json::array({ok({{"signed_in", false}}), ok(true),
                                     ok({{"signed_in", true}}), ok(true), refused("refused"),
                                     refused("bad-token"), refused("bad-ticket")})))
      << "unexpected answers";
  EXPECT_TRUE(wait_until([&] { return landing.landed(plan); }, 60s))
      << "forget-here did not load the built-in start address";

  EXPECT_FALSE(keyring_text());
  EXPECT_GT(signin::read_signed_out_at(sandbox_.signin), 0);
  EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock"));
  const auto tickets = requests_to("/api/sso/ticket");
  ASSERT_EQ(tickets.size(), 2u);
  EXPECT_TRUE(tickets[0]["headers"].value("authorization", "") == "Bearer " + kAccess);
  // The shared record that forget-here revoked is the one the share wrote last.
  const auto logouts = requests_to("/api/auth/logout");
  ASSERT_EQ(logouts.size(), 1u);
  EXPECT_TRUE(logouts[0].value("body", "") ==
              "{\"everywhere\":true,\"refreshToken\":\"" + kShareRefresh + "\"}")
      << "the logout does not revoke the shared record";

  const std::string err = program_->stderr_text();
  EXPECT_EQ(log_lines(err, "mint: shared record written"), 1) << err;
  EXPECT_EQ(log_lines(err, "adopt: shared record written"), 1);
  EXPECT_EQ(log_lines(err, "mint: refused"), 1);
  EXPECT_EQ(log_lines(err, "mint: bad-token"), 1);
  EXPECT_EQ(log_lines(err, "adopt: bad-ticket"), 1);
  const auto removed = err.find("[tamvo-signin] forget: record removed\n");
  const auto clears = err.find("[tamvo-signin] forget: this app clears its cookies now\n");
  ASSERT_NE(removed, std::string::npos) << err;
  ASSERT_NE(clears, std::string::npos) << err;
  EXPECT_LT(removed, clears);
}

// Pages that the capability tables admit but that are not the own page get "no" from every
// command but forget, with the switch on and off.
TEST_F(SigninCommands, OtherPagesGetNoButMayForget) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "switch on" : "switch off");
    Sandbox sandbox;
    const std::string plan = unique_id("signin-sub");
    const std::string foreign = plan + "-foreign";
    StandIn::set_plan(plan, calling(plan, Json::array(),
                                    "location.href = 'https://a.b." + std::string(build::kDomain) +
                                        "/app?plan=" + foreign + "';\n"));
    StandIn::set_plan(foreign,
                      calling(foreign, Json::array({
                                           call("tamvo_signin_state"),
                                           call("tamvo_signin_mint", {{"access", kAccess}}),
                                           call("tamvo_signin_share", {{"ticket", kTicket}}),
                                           call("tamvo_signin_forget_here"),
                                           call("tamvo_signin_forget"),
                                       })));
    auto program = start_program(sandbox, StandIn::panel_address(plan),
                                 {{"TAMVO_SHARED_SIGNIN", on ? "1" : "0"}});
    auto calls = StandIn::wait_report(foreign, "calls", 60s);
    ASSERT_TRUE(calls) << program->stderr_text();
    EXPECT_EQ(*calls,
              Json::array({refused("no"), refused("no"), refused("no"), refused("no"), ok(false)}));
    const std::string err = program->stderr_text();
    EXPECT_EQ(log_lines(err, "forget: no record"), on ? 1 : 0) << err;
    EXPECT_EQ(log_lines(err, "forget: this app clears its cookies now"), 0);
    EXPECT_EQ(signin::read_signed_out_at(sandbox.signin) > 0, on)
        << "forget raises the marker exactly when the switch is on";
    program->terminate();
  }
}

TEST_F(SigninCommands, SwitchOffAnswersFalseAndForgetHereStillReloads) {
  BuiltinLanding landing;
  put_keyring_text(stored_record());
  const std::string plan = unique_id("signin-off");
  StandIn::set_plan(plan, calling(plan,
                                  Json::array({
                                      call("tamvo_signin_state"),
                                      call("tamvo_signin_mint", {{"access", kAccess}}),
                                      call("tamvo_signin_share", {{"ticket", kTicket}}),
                                      call("tamvo_signin_forget"),
                                  }),
                                  kForgetHere));
  program_ = start_program(sandbox_, StandIn::panel_address(plan), {{"TAMVO_SHARED_SIGNIN", "0"}});

  EXPECT_EQ(calls_of(plan),
            Json::array({ok({{"signed_in", false}}), ok(false), ok(false), ok(false)}));
  EXPECT_TRUE(wait_until([&] { return landing.landed(plan); }, 60s));
  EXPECT_EQ(keyring_text(), stored_record());
  EXPECT_FALSE(api_requests_seen());
  EXPECT_FALSE(fs::exists(sandbox_.signin / "signed-out-at"));
  EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock"));
  const std::string err = program_->stderr_text();
  EXPECT_EQ(log_lines(err, "forget: this app clears its cookies now"), 1) << err;
  EXPECT_EQ(err.find("mint:"), std::string::npos);
  EXPECT_EQ(err.find("adopt:"), std::string::npos);
  EXPECT_EQ(err.find("forget: no record"), std::string::npos);
}

// A lock held elsewhere for the whole wait: "busy", the record stays, the window stays.
TEST_F(SigninCommands, LockHeldElsewhereIsBusyAndTheWindowStays) {
  put_keyring_text(stored_record());
  hold_lock_elsewhere(sandbox_.signin);
  const std::string plan = unique_id("signin-busy");
  StandIn::set_plan(plan, calling(plan,
                                  Json::array({
                                      call("tamvo_signin_mint", {{"access", kAccess}}),
                                      call("tamvo_signin_forget_here"),
                                  }),
                                  "await t.report('after', location.href);\n"));
  program_ = start_program(sandbox_, StandIn::panel_address(plan));

  EXPECT_EQ(calls_of(plan), Json::array({refused("busy"), refused("busy")}));
  auto after = StandIn::wait_report(plan, "after", 30s);
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, StandIn::panel_address(plan));
  EXPECT_EQ(keyring_text(), stored_record());
  EXPECT_FALSE(fs::exists(sandbox_.signin / "signed-out-at"));
  EXPECT_FALSE(api_requests_seen());
  const std::string err = program_->stderr_text();
  EXPECT_EQ(log_lines(err, "mint: busy"), 1) << err;
  EXPECT_EQ(log_lines(err, "forget: busy"), 1);
  EXPECT_EQ(err.find("forget: this app clears"), std::string::npos);
}

}  // namespace
}  // namespace tamvo::signin_cmd::test
