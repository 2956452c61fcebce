// The blocking jobs of the sign-in commands, each in a driver process: what they send, what
// they leave in the keyring and the store, and their one log line.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/support/standin_client.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "support.hpp"

namespace tamvo::signin_cmd::test {
namespace {

namespace fs = std::filesystem;
using tamvo::test::Sandbox;
using tamvo::test::StandIn;

const std::string kOldToken = "old-refresh-token-0123456789";
// The spaces at both ends are deliberate: a job that trimmed the token would send a different
// authorization header and fail the mint test.
const std::string kAccess = " page-access-token-abc ";
const std::string kTicket = "minted-ticket-0123456789abcdef";
const std::string kSessionAccess = "session-access-token-xyz";
const std::string kSessionRefresh = "session-refresh-token-0123456789";

Json ticket_reply() { return reply("/api/sso/ticket", 200, Json{{"ticket", kTicket}}); }
// The user id and the refresh token are parameters because they end up in the record, where some
// tests need them invalid. The access token is fixed, as it is not part of the record.
Json session_reply(const std::string& user_id, const std::string& refresh) {
  return reply(
      "/api/sso/client-session", 200,
      Json{{"user", {{"id", user_id}}}, {"token", kSessionAccess}, {"refreshToken", refresh}});
}

class SigninJobs : public SigninSessionTest {
 protected:
  // Refused jobs also exit with 0, since the driver reports them as JSON. Tests that plant a
  // foreign lock call run_driver directly, because this helper insists that no lock file is left.
  DriverRun job(const std::vector<std::string>& args, const Env& env = {}) {
    DriverRun run = run_driver(sandbox_, args, env);
    EXPECT_EQ(run.status, 0) << run.err;
    expect_no_secret(run.err, {kOldToken, kAccess, kTicket, kSessionAccess, kSessionRefresh});
    EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock")) << "the lock was not given back";
    return run;
  }

  // The record the jobs write, as other programs read it: exact bytes, with its time stamp.
  void expect_written_record(const std::string& user_id) {
    // A failed ASSERT in here ends only this helper, and the calling test carries on with its next
    // line.
    const auto text = keyring_text();
    ASSERT_TRUE(text);
    // With exceptions switched off, malformed text parses to a discarded value, which the
    // is_object check turns into an ordinary test failure.
    const Json parsed = Json::parse(*text, nullptr, false);
    ASSERT_TRUE(parsed.is_object());
    const std::int64_t stamp = parsed.value("updated_at", std::int64_t{0});
    EXPECT_GT(stamp, 1700000000000);
    // The time stamp cannot be known beforehand, so it is read from the record and put into the
    // expected text. Comparing strings catches a changed key order or added spaces, which a
    // comparison of parsed values could miss.
    EXPECT_TRUE(*text == "{\"v\":1,\"user_id\":\"" + user_id + "\",\"refresh_token\":\"" +
                             kSessionRefresh + "\",\"updated_at\":" + std::to_string(stamp) + "}")
        << "the stored record is not the compact record form";
  }

  Sandbox sandbox_;
};

TEST_F(SigninJobs, MintSendsTheTokenUnchangedAndWritesTheRecord) {
  put_keyring_text(record_json("earlier", kOldToken));
  // Minting takes two calls: the access token buys a ticket, and the ticket is exchanged for a
  // session whose user id and refresh token form the new record. The earlier record must be
  // replaced by it.
  StandIn::script(Json::array({ticket_reply(), session_reply("user-7", kSessionRefresh)}));
  const DriverRun run = job({"mint", kAccess});
  EXPECT_EQ(run.out, ok(true));
  EXPECT_EQ(run.err, "[tamvo-signin] mint: shared record written\n");
  expect_written_record("user-7");

  const auto tickets = requests_to("/api/sso/ticket");
  const auto sessions = requests_to("/api/sso/client-session");
  ASSERT_EQ(tickets.size(), 1u);
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE(tickets[0]["headers"].value("authorization", "") == "Bearer " + kAccess)
      << "the access token was not sent unchanged";
  EXPECT_TRUE((sessions[0].value("body", "") == Json{{"ticket", kTicket}}.dump()))
      << "the minted ticket was not exchanged";
}

TEST_F(SigninJobs, AdoptExchangesTheTicketUnchanged) {
  StandIn::script(session_reply("user-8", kSessionRefresh));
  // The leading space has to reach the server as it is; the blank check may look at the ticket but
  // must not trim it.
  const DriverRun run = job({"adopt", " " + kTicket});
  EXPECT_EQ(run.out, ok(true));
  EXPECT_EQ(run.err, "[tamvo-signin] adopt: shared record written\n");
  expect_written_record("user-8");
  const auto sessions = requests_to("/api/sso/client-session");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_TRUE((sessions[0].value("body", "") == Json{{"ticket", " " + kTicket}}.dump()));
  EXPECT_TRUE(requests_to("/api/sso/ticket").empty());
}

TEST_F(SigninJobs, BlankArgumentsFailBeforeTheLock) {
  // With the lock taken, a job that tried the lock before checking its argument would answer
  // "busy", so the expected texts prove the order.
  hold_lock_elsewhere(sandbox_.signin);
  // The last value consists of non-ASCII bytes only and must count as blank as well.
  for (const std::string blank : {"", " \t\n", "\xE2\x80\x83"}) {
    DriverRun mint = run_driver(sandbox_, {"mint", blank});
    EXPECT_EQ(mint.out, refused("bad-token"));
    EXPECT_EQ(mint.err, "[tamvo-signin] mint: bad-token\n");
    DriverRun adopt = run_driver(sandbox_, {"adopt", blank});
    EXPECT_EQ(adopt.out, refused("bad-ticket"));
    EXPECT_EQ(adopt.err, "[tamvo-signin] adopt: bad-ticket\n");
  }
  EXPECT_TRUE(StandIn::api_log().empty());
}

TEST_F(SigninJobs, LockHeldElsewhereIsBusy) {
  hold_lock_elsewhere(sandbox_.signin);
  const DriverRun mint = run_driver(sandbox_, {"mint", kAccess});
  EXPECT_EQ(mint.out, refused("busy"));
  EXPECT_EQ(mint.err, "[tamvo-signin] mint: busy\n");
  EXPECT_GE(mint.seconds, 2.5);
  const DriverRun forget = run_driver(sandbox_, {"forget"});
  EXPECT_EQ(forget.out, refused("busy"));
  EXPECT_EQ(forget.err, "[tamvo-signin] forget: busy\n");
  EXPECT_TRUE(StandIn::api_log().empty());
  EXPECT_TRUE(fs::exists(sandbox_.signin / "device.lock"));
  // A forget that never got the lock must not announce a sign-out, so no marker may appear.
  EXPECT_FALSE(fs::exists(sandbox_.signin / "signed-out-at"));
}

// Every failure after the lock leaves the existing record as it was.
TEST_F(SigninJobs, FailuresMapToTheirTextsAndKeepTheRecord) {
  const std::string text = record_json("earlier", kOldToken);
  // Stored once, ahead of the loop: each round has to leave it untouched for the next, so a case
  // that damaged it would make later ones fail too.
  put_keyring_text(text);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Json rules;
    std::string error;
  };
  const std::string long_id(65, 'u');
  // The answers fall into four groups: 401 and 403 give "refused", 500 and 502 give "unavailable",
  // a 200 with unusable content gives "bad-reply", and a session that cannot form a valid record
  // gives "no-vault". In "session refused" the ticket call succeeds first, so the error comes from
  // the second step.
  const std::vector<Case> cases = {
      {"ticket refused",
       {"mint", kAccess},
       reply("/api/sso/ticket", 401, Json::object()),
       "refused"},
      {"ticket forbidden",
       {"mint", kAccess},
       reply("/api/sso/ticket", 403, Json::object()),
       "refused"},
      {"ticket unavailable",
       {"mint", kAccess},
       reply("/api/sso/ticket", 500, Json::object()),
       "unavailable"},
      {"short ticket",
       {"mint", kAccess},
       reply("/api/sso/ticket", 200, Json{{"ticket", "t"}}),
       "bad-reply"},
      {"session refused",
       {"mint", kAccess},
       Json::array({ticket_reply(), reply("/api/sso/client-session", 401, Json::object())}),
       "refused"},
      {"session without user",
       {"adopt", kTicket},
       reply("/api/sso/client-session", 200,
             Json{{"token", kSessionAccess}, {"refreshToken", kSessionRefresh}}),
       "bad-reply"},
      {"session unavailable",
       {"adopt", kTicket},
       reply("/api/sso/client-session", 502, Json::object()),
       "unavailable"},
      {"user id too long", {"adopt", kTicket}, session_reply(long_id, kSessionRefresh), "no-vault"},
      {"refresh token too short",
       {"mint", kAccess},
       Json::array({ticket_reply(), session_reply("user-9", "short")}),
       "no-vault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandIn::reset();
    StandIn::script(c.rules);
    const DriverRun run = job(c.args);
    EXPECT_EQ(run.out, refused(c.error));
    // The first argument is both the driver's mode and the job's name in the log line, so a mint
    // case must log "mint: ..." and an adopt case "adopt: ...".
    EXPECT_EQ(run.err, "[tamvo-signin] " + std::string(c.args[0]) + ": " + c.error + "\n");
    EXPECT_EQ(keyring_text(), text);
  }
}

TEST_F(SigninJobs, NoSecretServiceIsNoVault) {
  // The exchange is scripted to succeed, which leaves the unreachable keyring as the reason for
  // the failure.
  StandIn::script(session_reply("user-9", kSessionRefresh));
  const DriverRun run =
      job({"adopt", kTicket},
          {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (sandbox_.root / "no-bus").string()}});
  EXPECT_EQ(run.out, refused("no-vault"));
  EXPECT_EQ(run.err, "[tamvo-signin] adopt: no-vault\n");
  EXPECT_FALSE(keyring_text());
}

TEST_F(SigninJobs, ForgetRevokesRemovesAndRaisesTheMarker) {
  put_keyring_text(record_json("earlier", kOldToken));
  const DriverRun removed = job({"forget"});
  EXPECT_EQ(removed.out, ok(true));
  EXPECT_EQ(removed.err, "[tamvo-signin] forget: record removed\n");
  EXPECT_FALSE(keyring_text());
  const std::int64_t first = signin::read_signed_out_at(sandbox_.signin);
  EXPECT_GT(first, 0);
  const auto logouts = requests_to("/api/auth/logout");
  ASSERT_EQ(logouts.size(), 1u);
  // Compared as exact text, so the order of the two keys counts as well as their values.
  EXPECT_TRUE(logouts[0].value("body", "") ==
              "{\"everywhere\":true,\"refreshToken\":\"" + kOldToken + "\"}");

  // Nothing is left to remove, so the value is false, yet the job still succeeds and has to raise
  // the marker beyond the first one.
  const DriverRun none = job({"forget"});
  EXPECT_EQ(none.out, ok(false));
  EXPECT_EQ(none.err, "[tamvo-signin] forget: no record\n");
  EXPECT_GT(signin::read_signed_out_at(sandbox_.signin), first) << "the marker was not raised";
  EXPECT_EQ(requests_to("/api/auth/logout").size(), 1u);
}

}  // namespace
}  // namespace tamvo::signin_cmd::test
