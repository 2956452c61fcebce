// The platform's single-sign-on calls: renewal, ticket, client session and sign-out. Every
// failure is one of three kinds; no call returns an error text, and no token or ticket ever
// reaches a log line.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "shared-signin/src/net/http_client.hpp"

namespace tamvo::signin {

enum class SsoErrorKind {
  Refused,      // 401 or 403: the credential sent is not accepted
  Unavailable,  // not sent, no reply in time, or a status other than 401, 403 and 2xx
  BadReply,     // a 2xx whose body did not arrive in time, is not JSON or lacks fields
};

// "refused", "unavailable", "bad-reply".
std::string_view sso_error_code(SsoErrorKind kind);

// Compact JSON with the keys in byte order; nullopt when a text is not valid UTF-8.
std::optional<std::string> sso_request_body(const nlohmann::json& object);

// POSTs `body` to the client's base + path. Failures are Unavailable.
Result<HttpReply, SsoErrorKind> send_sso_request(
    const HttpClient& client, std::string_view path, const nlohmann::json& body,
    std::optional<std::string_view> bearer = std::nullopt);

// 401/403: Refused, body unread; another non-2xx: Unavailable, body unread; a 2xx: the body
// parsed as one JSON value, BadReply when it cannot be read in time or parsed.
Result<nlohmann::json, SsoErrorKind> read_sso_reply(HttpReply reply);

// POST /api/sso/ticket {"panel":"zuvi-desktop"} with the access token as a bearer; the
// reply's "ticket" must be a string of at least 16 bytes.
Result<std::string, SsoErrorKind> mint_sso_ticket(const HttpClient& client,
                                                  std::string_view access_token);

struct ClientSession {
  std::string user_id;
  std::string access_token;
  std::string refresh_token;
};

// POST /api/sso/client-session {"ticket":…}; the reply needs "user"."id" (a non-empty
// string), "token" and "refreshToken" (strings).
Result<ClientSession, SsoErrorKind> open_client_session(const HttpClient& client,
                                                        std::string_view ticket);

struct RenewedSession {
  std::string access_token;   // "token"
  std::string refresh_token;  // "refreshToken"
};

// POST /api/auth/refresh {"refreshToken":…}; the reply must be an object whose "token" and
// "refreshToken" are strings (empty ones included), else BadReply.
Result<RenewedSession, SsoErrorKind> refresh_session(const HttpClient& client,
                                                     std::string_view refresh_token);

// POST /api/auth/logout {"everywhere":true,"refreshToken":…}. Waits for the reply's head (or
// the time-out) and drops the reply unread; every failure is ignored.
void send_logout_everywhere(const HttpClient& client, std::string_view refresh_token);

}  // namespace tamvo::signin
