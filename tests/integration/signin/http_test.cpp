// The single-sign-on client against a real HTTPS server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "shared-signin/src/net/http_client.hpp"
#include "shared-signin/src/net/sso.hpp"
#include "test_server.hpp"

namespace tamvo::signin {
namespace {

using nlohmann::json;
using testing::TestServer;
using Clock = std::chrono::steady_clock;

// The tests start their own servers from a JSON rule that says how to answer, so requests recorded
// in one test do not show up in another.
class SigninSsoHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { http_global_init(); }
  // The settings are the defaults, so the waits measured below are those of the default time-outs.
  static HttpClient client_for(const TestServer& server) {
    return HttpClient(HttpSettings{}, server.base());
  }
  // Each body, served with status 200, makes `call` (given the server's client) a BadReply.
  template <class Call>
  static void expect_bad_replies(std::initializer_list<std::string> bodies, Call call) {
    // A failed ASSERT leaves this helper and skips the remaining bodies, but the test that called
    // it goes on.
    for (const auto& body : bodies) {
      TestServer server(json{{"status", 200}, {"body", body}});
      const auto result = call(client_for(server));
      ASSERT_FALSE(result) << body.substr(0, 40);
      EXPECT_EQ(result.error(), SsoErrorKind::BadReply) << body.substr(0, 40);
    }
  }
  // Sending and reading are separate steps with separate errors. A failed send is passed on here,
  // because there is then no reply to read.
  static Result<json, SsoErrorKind> post_and_read(const HttpClient& client) {
    auto reply = send_sso_request(client, "/api/x", json::object());
    if (!reply) return fail_with(reply.error());
    return read_sso_reply(std::move(reply).value());
  }
};

// Based on the steady clock, so a change of the system time cannot distort the measured waits.
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// 401 and 403 mean that the server refused the credential; the other statuses tried here, a
// redirect among them, count as the service being unavailable.
TEST_F(SigninSsoHttp, StatusSortsReplies) {
  struct Case {
    int status;
    SsoErrorKind kind;
  };
  // The body stalls: a reader of it would wait for the body time-out and report BadReply.
  const Case cases[] = {{401, SsoErrorKind::Refused},     {403, SsoErrorKind::Refused},
                        {400, SsoErrorKind::Unavailable}, {404, SsoErrorKind::Unavailable},
                        {409, SsoErrorKind::Unavailable}, {500, SsoErrorKind::Unavailable},
                        {302, SsoErrorKind::Unavailable}};
  for (const auto& c : cases) {
    TestServer server(
        json{{"status", c.status}, {"body", "{\"ticket\":\"x\"}"}, {"stall_body", true}});
    const auto start = Clock::now();
    auto reply = send_sso_request(client_for(server), "/api/x", json::object());
    ASSERT_TRUE(reply) << c.status;
    const auto value = read_sso_reply(std::move(reply).value());
    ASSERT_FALSE(value) << c.status;
    EXPECT_EQ(value.error(), c.kind) << c.status;
    // The limit lies well under the eight-second time-out for bodies, so a reader that waited for
    // the stalled body would exceed it.
    EXPECT_LT(seconds_since(start), 5.0) << "the body was waited for, status " << c.status;
  }
}

TEST_F(SigninSsoHttp, BodiesThatAreNotJsonAreBadReplies) {
  // The last body holds two complete values: text after the first one is an error, not ignored.
  // The others are empty, not JSON, and cut off in the middle of a string.
  expect_bad_replies({"", "<html><body>hi</body></html>", "{\"ticket\":\"abc", "{} {}"},
                     post_and_read);
  // More than the 1 MiB that a reply may have, although it would parse; fewer bytes than the
  // stated length.
  for (const json& rule : {json{{"status", 200}, {"body", "{}"}, {"pad", 2 * 1024 * 1024}},
                           json{{"status", 200}, {"body", "{\"a\":1}"}, {"extra_length", 10}}}) {
    // The stated bodies are valid JSON by themselves, so the refusal has to come from the size
    // limit in one case and from the missing bytes in the other.
    TestServer server(rule);
    const auto value = post_and_read(client_for(server));
    ASSERT_FALSE(value) << rule.dump();
    EXPECT_EQ(value.error(), SsoErrorKind::BadReply) << rule.dump();
  }

  // Another 2xx status is accepted too, as is white space around the value. An array passes at
  // this level; the calls that expect an object refuse it themselves.
  TestServer spaced(json{{"status", 201}, {"body", " \n[1,2] \t"}});
  const auto parsed = post_and_read(client_for(spaced));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, json::array({1, 2}));
}

TEST_F(SigninSsoHttp, ServerThatNeverAnswersIsUnavailableAfterEightSeconds) {
  TestServer server(json{{"hang", true}});
  const auto start = Clock::now();
  // No status ever arrives, so the failure belongs to the request and is Unavailable. A body that
  // stalls after a good status is a BadReply instead.
  const auto ticket = mint_sso_ticket(client_for(server), "access-token-value");
  const double took = seconds_since(start);
  ASSERT_FALSE(ticket);
  EXPECT_EQ(ticket.error(), SsoErrorKind::Unavailable);
  // The range leaves room around eight seconds for timer tolerance and a slow machine.
  EXPECT_GE(took, 7.5);
  EXPECT_LE(took, 10.0);
}

TEST_F(SigninSsoHttp, StalledBodyIsBadReplyEightSecondsAfterReadingBegan) {
  TestServer server(
      json{{"status", 200}, {"body", "{\"ticket\":\"0123456789abcdef\"}"}, {"stall_body", true}});
  // Returns as soon as the status is known, although the body never completes.
  auto reply = send_sso_request(client_for(server), "/api/sso/ticket", json::object());
  ASSERT_TRUE(reply);
  // Time spent before reading does not count against the body's time-out.
  struct timespec pause {
    1, 0
  };
  nanosleep(&pause, nullptr);
  // Measured from here, a limit that had been running since the request was sent would end the
  // read after about seven seconds and miss the lower bound of 7.5.
  const auto start = Clock::now();
  const auto value = read_sso_reply(std::move(reply).value());
  const double took = seconds_since(start);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error(), SsoErrorKind::BadReply);
  EXPECT_GE(took, 7.5);
  EXPECT_LE(took, 10.0);
}

TEST_F(SigninSsoHttp, NothingListeningIsUnavailable) {
  int port = 0;
  {
    // Borrows a port from a server that ends with this scope, so that nothing should be listening
    // on it when the client connects.
    TestServer gone(json{{"status", 200}});
    port = gone.port();
  }
  HttpClient client(HttpSettings{}, "https://127.0.0.1:" + std::to_string(port));
  const auto session = open_client_session(client, "ticket-value-0123");
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error(), SsoErrorKind::Unavailable);
  // The failure's text names the failure, never the credential.
  const auto reply = client.post_json("/api/sso/ticket", "{}", "bearer-credential-value");
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().find("bearer-credential-value"), std::string::npos);
}

TEST_F(SigninSsoHttp, TicketRequestAndReplies) {
  {
    TestServer server(json{{"status", 200}, {"body", "{\"ticket\":\"0123456789abcdef\"}"}});
    const auto ticket = mint_sso_ticket(client_for(server), "the-access-token");
    // Sixteen characters are enough for a ticket; the list of bad replies below starts with one of
    // fifteen.
    ASSERT_TRUE(ticket);
    EXPECT_EQ(*ticket, "0123456789abcdef");
    const auto requests = server.requests();
    // Has to stop the test on a mismatch, since the next line reads the first element.
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r["method"], "POST");
    EXPECT_EQ(r["path"], "/api/sso/ticket");
    EXPECT_EQ(r["body"], "{\"panel\":\"zuvi-desktop\"}");
    EXPECT_EQ(r["headers"]["authorization"], "Bearer the-access-token");
    EXPECT_EQ(r["headers"]["content-type"], "application/json");
    EXPECT_EQ(r["headers"]["user-agent"], "TamvoDesktop-Signin/0.1.0");
  }
  // After the short ticket come a number in its place, an object without it, and an array and a
  // string where an object is expected.
  expect_bad_replies(
      {"{\"ticket\":\"0123456789abcde\"}", "{\"ticket\":12}", "{}", "[\"0123456789abcdef\"]",
       "\"0123456789abcdef\""},
      [](const HttpClient& client) { return mint_sso_ticket(client, "the-access-token"); });
}

TEST_F(SigninSsoHttp, AccessTokenThatCannotStandInAHeaderIsNeverSent) {
  TestServer server(json{{"status", 200}, {"body", "{\"ticket\":\"0123456789abcdef\"}"}});
  // The third token needs its explicit length of 3; without it the string would end before the
  // zero byte and hold a harmless "a".
  for (const std::string& token :
       {std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3), std::string("a\x7f")}) {
    const auto ticket = mint_sso_ticket(client_for(server), token);
    ASSERT_FALSE(ticket);
    EXPECT_EQ(ticket.error(), SsoErrorKind::Unavailable);
  }
  // A tab is allowed inside a header value, so this token goes out.
  const auto with_tab = mint_sso_ticket(client_for(server), "a\tb");
  EXPECT_TRUE(with_tab);
  // The one recorded request is the one with the tab: the four refused tokens failed before
  // anything was sent.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(SigninSsoHttp, ClientSessionRequestAndReplies) {
  {
    TestServer server(json{
        {"status", 200},
        {"body", "{\"user\":{\"id\":\"u-1\"},\"token\":\"\",\"refreshToken\":\"rt\",\"x\":1}"}});
    // The characters '+', '/' and '=' must reach the server unchanged in the JSON body.
    const auto session = open_client_session(client_for(server), "ticket+/=value");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user_id, "u-1");
    // An empty access token is accepted, and so is the unknown key "x" in the reply. An empty user
    // id is not, as the list below shows.
    EXPECT_EQ(session->access_token, "");
    EXPECT_EQ(session->refresh_token, "rt");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["path"], "/api/sso/client-session");
    EXPECT_EQ(requests[0]["body"], "{\"ticket\":\"ticket+/=value\"}");
    // The ticket in the body is the credential here, so no bearer header goes with it.
    EXPECT_FALSE(requests[0]["headers"].contains("authorization"));
  }
  // In order: a user that is not an object, an empty id, a numeric id, a missing token and a null
  // refresh token.
  expect_bad_replies(
      {
          "{\"user\":\"u-1\",\"token\":\"t\",\"refreshToken\":\"r\"}",
          "{\"user\":{\"id\":\"\"},\"token\":\"t\",\"refreshToken\":\"r\"}",
          "{\"user\":{\"id\":7},\"token\":\"t\",\"refreshToken\":\"r\"}",
          "{\"user\":{\"id\":\"u\"},\"refreshToken\":\"r\"}",
          "{\"user\":{\"id\":\"u\"},\"token\":\"t\",\"refreshToken\":null}",
      },
      [](const HttpClient& client) { return open_client_session(client, "ticket-value"); });
}

TEST_F(SigninSsoHttp, RefreshRequestAndReplies) {
  TestServer server(
      json{{"status", 200}, {"body", "{\"token\":\"new-at\",\"refreshToken\":\"new-rt\"}"}});
  // The old refresh token travels in the body, and the reply replaces both tokens.
  const auto renewed = refresh_session(client_for(server), "old-refresh-token");
  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->access_token, "new-at");
  EXPECT_EQ(renewed->refresh_token, "new-rt");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/api/auth/refresh");
  EXPECT_EQ(requests[0]["body"], "{\"refreshToken\":\"old-refresh-token\"}");

  // A token of the wrong type spoils the whole reply, even when the refresh token beside it is
  // good.
  expect_bad_replies({"{\"token\":5,\"refreshToken\":\"r\"}"}, [](const HttpClient& client) {
    return refresh_session(client, "old-refresh-token");
  });
}

TEST_F(SigninSsoHttp, LogoutBodyHasKeysInByteOrderAndNoAuthorization) {
  // The server answers with an error and a body that is not JSON. The call's outcome is not looked
  // at; what counts is the request that the server recorded.
  TestServer server(json{{"status", 500}, {"body", "nope"}});
  send_logout_everywhere(client_for(server), "refresh/token+value=");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["path"], "/api/auth/logout");
  // The text is compared exactly, so the order of the keys matters as well as their values:
  // "everywhere" sorts before "refreshToken".
  EXPECT_EQ(requests[0]["body"], "{\"everywhere\":true,\"refreshToken\":\"refresh/token+value=\"}");
  EXPECT_FALSE(requests[0]["headers"].contains("authorization"));
  EXPECT_EQ(requests[0]["headers"]["user-agent"], "TamvoDesktop-Signin/0.1.0");
}

}  // namespace
}  // namespace tamvo::signin
