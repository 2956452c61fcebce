// The start-up sign-in decision against the session's gnome-keyring and the stand-in host:
// the hand-off on a valid shared record, and each way back to the page's own sign-in with
// what it leaves in the keyring.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/support/standin_client.hpp"
#include "support.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::signin_cmd::test {
namespace {

namespace fs = std::filesystem;
using tamvo::test::Sandbox;
using tamvo::test::StandIn;

const std::string kUser = "user_42";
const std::string kStoredToken = "stored-refresh-token-0123456789";
const std::string kRenewedToken = "renewed-refresh-token-0123456789";
const std::string kAccess = "renewed-access-token-abcdef";
const std::string kTicket = "handoff-ticket-0123456789abcdef";

// Carries a query and a fragment, so the hand-off test can see that ?, =, & and # are all escaped
// inside the next parameter.
std::string start_address() {
  return "https://" + std::string(build::kWebHost) + "/app/folari?standalone=1&sv=1.0.0.16#top";
}

Json renewal(const std::string& token, const std::string& refresh) {
  return reply("/api/auth/refresh", 200, Json{{"token", token}, {"refreshToken", refresh}});
}

class StartDecision : public SigninSessionTest {
 protected:
  // Exit status 0 says only that the driver printed an address; whether it was a hand-off or a
  // fallback shows in run.out and run.err. The search for credentials covers each run made through
  // here, whatever its outcome.
  DriverRun decide(const Env& env = {}) {
    DriverRun run = run_driver(sandbox_, {"decide", start_address()}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    expect_no_secret(run.err, {kStoredToken, kRenewedToken, kAccess, kTicket});
    return run;
  }

  // A fallback: the start address, one line with the reason, nothing else on the log.
  DriverRun expect_fallback(const std::string& reason, const Env& env = {}) {
    DriverRun run = decide(env);
    EXPECT_EQ(run.out.value("url", ""), start_address());
    EXPECT_EQ(run.err, "[tamvo-signin] start: own sign-in (" + reason + ")\n");
    // The lock is the file itself, so a missing file means it was released. A test in which
    // another holder keeps the lock must therefore call decide() directly, since there the file
    // has to stay.
    EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock")) << "the lock was not given back";
    return run;
  }

  Sandbox sandbox_;
};

TEST_F(StartDecision, ValidRecordIsRenewedAndHandedOffWithATicket) {
  put_keyring_text(record_json(kUser, kStoredToken));
  // The two calls build on each other: the refresh reply supplies the access token that the ticket
  // call must present, and the ticket reply supplies the value placed in the hand-off address.
  StandIn::script(Json::array(
      {renewal(kAccess, kRenewedToken), reply("/api/sso/ticket", 200, Json{{"ticket", kTicket}})}));
  write_marker(sandbox_.signin, "1700000000123\n");

  const DriverRun run = decide();
  const std::string expected = "https://" + std::string(build::kWebHost) +
                               "/api/sso/session?ticket=" + kTicket +
                               "&next=%2Fapp%2Ffolari%3Fstandalone%3D1%26sv%3D1.0.0.16%23top";
  // Comparing inside EXPECT_TRUE keeps the ticket out of a failure message; EXPECT_EQ would print
  // both addresses. The token comparisons below follow the same pattern.
  EXPECT_TRUE(run.out.value("url", "") == expected) << "not the expected hand-off address";
  EXPECT_EQ(run.err, "[tamvo-signin] start: shared session \xE2\x86\x92 ticket hand-off\n");
  EXPECT_EQ(run.out.value("baseline", std::int64_t{0}), 1700000000123)
      << "the marker is the baseline";
  EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock"));

  const auto refreshes = requests_to("/api/auth/refresh");
  const auto tickets = requests_to("/api/sso/ticket");
  // These must be ASSERTs, because the lines below index the first element of each list.
  ASSERT_EQ(refreshes.size(), 1u);
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_LT(refreshes[0].value("time", 0.0), tickets[0].value("time", 0.0));
  EXPECT_TRUE((refreshes[0].value("body", "") == Json{{"refreshToken", kStoredToken}}.dump()));
  // The stored refresh token travels in the body only; at this point there is no access token to
  // put in a header.
  EXPECT_FALSE(refreshes[0]["headers"].contains("authorization"));
  EXPECT_EQ(refreshes[0]["headers"].value("content-type", ""), "application/json");
  EXPECT_TRUE(tickets[0]["headers"].value("authorization", "") == "Bearer " + kAccess)
      << "the ticket call does not carry the renewed access token";

  const auto stored = keyring_text();
  ASSERT_TRUE(stored);
  const Json record = Json::parse(*stored);
  EXPECT_EQ(record.value("user_id", ""), kUser);
  EXPECT_TRUE(record.value("refresh_token", "") == kRenewedToken) << "the record was not renewed";
  // The record put in at the start is stamped exactly 1700000000000, so a strictly greater stamp
  // shows that it was written anew and not merely patched with the new token.
  EXPECT_GT(record.value("updated_at", std::int64_t{0}), 1700000000000);
}

// A valid record and a marker are both in place, so a decision that went on despite the switch
// would show in the requests, the keyring or the baseline. The second value, a zero with white
// space around it, must count as off too.
TEST_F(StartDecision, SwitchOffTouchesNothing) {
  const std::string text = record_json(kUser, kStoredToken);
  put_keyring_text(text);
  write_marker(sandbox_.signin, "1700000000123\n");

  for (const char* off : {"0", " 0\n"}) {
    const DriverRun run = decide({{"TAMVO_SHARED_SIGNIN", off}});
    EXPECT_EQ(run.out.value("url", ""), start_address());
    EXPECT_EQ(run.err, "[tamvo-signin] start: off\n");
    // The default of -1 differs from the expected 0, so output without a baseline fails here
    // instead of passing by accident.
    EXPECT_EQ(run.out.value("baseline", std::int64_t{-1}), 0) << "the marker was read";
  }
  EXPECT_TRUE(StandIn::api_log().empty());
  EXPECT_EQ(keyring_text(), text);
  EXPECT_FALSE(fs::exists(sandbox_.signin / "device.lock"));
}

TEST_F(StartDecision, LockHeldElsewhereIsBusy) {
  const std::string text = record_json(kUser, kStoredToken);
  put_keyring_text(text);
  hold_lock_elsewhere(sandbox_.signin);
  write_marker(sandbox_.signin, "1700000000123\n");

  const DriverRun run = decide();
  EXPECT_EQ(run.out.value("url", ""), start_address());
  EXPECT_EQ(run.err, "[tamvo-signin] start: own sign-in (busy)\n");
  EXPECT_EQ(run.out.value("baseline", std::int64_t{0}), 1700000000123)
      << "the baseline is taken before the lock, whatever follows";
  // The wait for the lock is normally 3 seconds. The bound of 2.5 leaves room for timing and still
  // tells a real wait from an immediate refusal.
  EXPECT_GE(run.seconds, 2.5);
  EXPECT_TRUE(fs::exists(sandbox_.signin / "device.lock")) << "another holder's lock was removed";
  EXPECT_TRUE(StandIn::api_log().empty());
  EXPECT_EQ(keyring_text(), text);
}

TEST_F(StartDecision, NoSecretServiceIsNoVault) {
  const std::string text = record_json(kUser, kStoredToken);
  put_keyring_text(text);
  // The bus address points to a socket path the test never creates. It is changed for the driver
  // only, so keyring_text() below still reaches the session's real keyring.
  expect_fallback("no-vault", {{"DBUS_SESSION_BUS_ADDRESS",
                                "unix:path=" + (sandbox_.root / "no-bus").string()}});
  EXPECT_TRUE(StandIn::api_log().empty());
  EXPECT_EQ(keyring_text(), text);
}

TEST_F(StartDecision, NoValidRecordStaysAsItWas) {
  // SetUp emptied the keyring, so this first run covers the case of no entry at all; the loop then
  // covers entries that exist but cannot be used.
  expect_fallback("no-record");
  EXPECT_FALSE(keyring_text());
  // In turn: another version number, JSON cut off in the middle, and an empty user id. Each must
  // come back byte for byte, because the decision may ignore a record it cannot read but must not
  // delete or rewrite it.
  for (const std::string& text :
       {Json{{"v", 2}, {"user_id", kUser}, {"refresh_token", kStoredToken}}.dump(),
        std::string("{\"v\":1,\"user_id\":"), record_json("", kStoredToken)}) {
    put_keyring_text(text);
    expect_fallback("no-record");
    EXPECT_EQ(keyring_text(), text);
  }
  EXPECT_TRUE(StandIn::api_log().empty());
}

TEST_F(StartDecision, UnusableRenewalIsOfflineAndKeepsTheRecord) {
  const std::string text = record_json(kUser, kStoredToken);
  put_keyring_text(text);
  // One fault per reply: a 500 whose body would be fine, an array in place of an object, a number
  // as the access token, a missing refresh token, and text that is no JSON. The last rule is
  // spelled out because reply() passes its body as a JSON value under "json", while this one needs
  // raw text under "body".
  const Json rules = Json::array({
      reply("/api/auth/refresh", 500, Json{{"token", kAccess}, {"refreshToken", kRenewedToken}}),
      reply("/api/auth/refresh", 200, Json::array({kAccess, kRenewedToken})),
      reply("/api/auth/refresh", 200, Json{{"token", 12}, {"refreshToken", kRenewedToken}}),
      reply("/api/auth/refresh", 200, Json{{"token", kAccess}}),
      Json{{"method", "POST"},
           {"path", "/api/auth/refresh"},
           {"status", 200},
           {"body", "not json"},
           {"times", 1}},
  });
  for (const Json& rule : rules) {
    // Without the reset the log would keep the requests of earlier rounds, and the count of one
    // refresh below would fail from the second round on.
    StandIn::reset();
    StandIn::script(rule);
    expect_fallback("offline");
    EXPECT_EQ(keyring_text(), text) << rule.dump();
    EXPECT_EQ(requests_to("/api/auth/refresh").size(), 1u);
    EXPECT_TRUE(requests_to("/api/sso/ticket").empty());
  }
}

// Unlike a 500 or an unreadable body, 401 and 403 are a verdict on the token itself, so the record
// goes. That is also why it is put back at the start of each round.
TEST_F(StartDecision, RefusedRenewalDeletesTheRecord) {
  for (int status : {401, 403}) {
    put_keyring_text(record_json(kUser, kStoredToken));
    StandIn::reset();
    StandIn::script(reply("/api/auth/refresh", status, Json::object()));
    expect_fallback("refused");
    EXPECT_FALSE(keyring_text()) << status;
    EXPECT_TRUE(requests_to("/api/sso/ticket").empty());
  }
}

TEST_F(StartDecision, InvalidRenewedRecordKeepsTheOldOne) {
  const std::string text = record_json(kUser, kStoredToken);
  put_keyring_text(text);
  // The server accepts the renewal, but the new refresh token is too short for a valid record.
  // Storing comes before the ticket call, so the failure ends the decision with no ticket
  // requested and the old text still in place.
  StandIn::script(renewal(kAccess, "short-token"));
  expect_fallback("no-vault");
  EXPECT_EQ(keyring_text(), text);
  EXPECT_TRUE(requests_to("/api/sso/ticket").empty());
}

// By the time the ticket is refused the renewed record has already replaced the old one, so it is
// the renewed record that has to disappear.
TEST_F(StartDecision, RefusedTicketDeletesTheRenewedRecord) {
  put_keyring_text(record_json(kUser, kStoredToken));
  StandIn::script(Json::array(
      {renewal(kAccess, kRenewedToken), reply("/api/sso/ticket", 401, Json::object())}));
  expect_fallback("refused");
  EXPECT_FALSE(keyring_text());
  EXPECT_EQ(requests_to("/api/sso/ticket").size(), 1u);
}

TEST_F(StartDecision, FailedTicketKeepsTheRenewedRecord) {
  put_keyring_text(record_json(kUser, kStoredToken));
  // A 500 and a ticket that is too short both count as offline. Neither speaks against the
  // sign-in, so the record stays, and it must hold the renewed token.
  for (const Json& ticket_reply : {reply("/api/sso/ticket", 500, Json::object()),
                                   reply("/api/sso/ticket", 200, Json{{"ticket", "short"}})}) {
    StandIn::reset();
    StandIn::script(Json::array({renewal(kAccess, kRenewedToken), ticket_reply}));
    expect_fallback("offline");
    const auto stored = keyring_text();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(Json::parse(*stored).value("refresh_token", "") == kRenewedToken)
        << "the renewed record is not stored";
    // Goes back to the old token, so the next round finds the renewed one only if that round
    // stored it.
    put_keyring_text(record_json(kUser, kStoredToken));
  }
}

}  // namespace
}  // namespace tamvo::signin_cmd::test
