/*
 * Turns each single-sign-on call into one JSON POST and sorts what comes back into a value or an
 * SsoErrorKind. A request passes through sso_request_body and send_sso_request to the HttpClient;
 * read_sso_reply then judges the status before the body, and the calls that return a ticket or
 * tokens pick their fields from the parsed JSON. Nothing is kept between calls, so the caller
 * supplies the credential each time.
 */
#include "shared-signin/src/net/sso.hpp"

#include <utility>

namespace tamvo::signin {
namespace {

using nlohmann::json;

// The reply's field when the reply is an object that has it.
const json* field(const json& reply, const char* key) {
  if (!reply.is_object()) return nullptr;
  const auto it = reply.find(key);
  return it == reply.end() ? nullptr : &*it;
}

// The pointer leads into `reply` and holds just as long as that JSON value lives. Null covers a
// missing field and one of another type alike.
const std::string* string_field(const json& reply, const char* key) {
  const json* f = field(reply, key);
  return (f != nullptr && f->is_string()) ? &f->get_ref<const std::string&>() : nullptr;
}

Result<json, SsoErrorKind> call(const HttpClient& client, std::string_view path, const json& body,
                                std::optional<std::string_view> bearer = std::nullopt) {
  auto reply = send_sso_request(client, path, body, bearer);
  if (!reply) return fail_with(reply.error());
  return read_sso_reply(std::move(reply).value());
}

}  // namespace

std::string_view sso_error_code(SsoErrorKind kind) {
  switch (kind) {
    case SsoErrorKind::Refused:
      return "refused";
    case SsoErrorKind::Unavailable:
      return "unavailable";
    case SsoErrorKind::BadReply:
      return "bad-reply";
  }
  return "unavailable";
}

std::optional<std::string> sso_request_body(const json& object) {
  // nlohmann's object map orders keys by byte value, which is the order the host expects.
  try {
    // Without an indent dump() adds no white space: the logout body goes out as
    // {"everywhere":true,"refreshToken":…} although the code below names refreshToken first.
    return object.dump();
  } catch (const json::exception&) {
    return std::nullopt;  // a text that is not UTF-8
  }
}

Result<HttpReply, SsoErrorKind> send_sso_request(const HttpClient& client, std::string_view path,
                                                 const json& body,
                                                 std::optional<std::string_view> bearer) {
  const auto text = sso_request_body(body);
  // Nothing has been sent at this point, hence Unavailable and not BadReply.
  if (!text) return fail_with(SsoErrorKind::Unavailable);
  auto reply = client.post_json(path, *text, bearer);
  if (!reply) return fail_with(SsoErrorKind::Unavailable);
  return std::move(reply).value();
}

Result<json, SsoErrorKind> read_sso_reply(HttpReply reply) {
  const long status = reply.status();
  if (status == 401 || status == 403) return fail_with(SsoErrorKind::Refused);
  // Redirects are not followed, so a 302 ends here. Returning early destroys `reply`, which aborts
  // the transfer.
  if (status < 200 || status > 299) return fail_with(SsoErrorKind::Unavailable);
  // A 204 gets this far, but its empty body is not JSON and becomes BadReply below. A body over
  // the size limit ends as BadReply too.
  auto body = reply.read_body();
  if (!body) return fail_with(SsoErrorKind::BadReply);
  json value = json::parse(*body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return fail_with(SsoErrorKind::BadReply);
  return value;
}

Result<std::string, SsoErrorKind> mint_sso_ticket(const HttpClient& client,
                                                  std::string_view access_token) {
  auto reply = call(client, "/api/sso/ticket", json{{"panel", "zuvi-desktop"}}, access_token);
  if (!reply) return fail_with(reply.error());
  const std::string* ticket = string_field(*reply, "ticket");
  // The size counts bytes: 15 is refused, 16 passes.
  if (ticket == nullptr || ticket->size() < 16) return fail_with(SsoErrorKind::BadReply);
  return *ticket;
}

Result<ClientSession, SsoErrorKind> open_client_session(const HttpClient& client,
                                                        std::string_view ticket) {
  auto reply = call(client, "/api/sso/client-session", json{{"ticket", ticket}});
  if (!reply) return fail_with(reply.error());
  const json* user = field(*reply, "user");
  const std::string* id = user != nullptr ? string_field(*user, "id") : nullptr;
  const std::string* token = string_field(*reply, "token");
  const std::string* refresh = string_field(*reply, "refreshToken");
  // An empty id is refused, while an empty token or refresh token passes.
  if (id == nullptr || id->empty() || token == nullptr || refresh == nullptr) {
    return fail_with(SsoErrorKind::BadReply);
  }
  // Copies the texts, since the pointers lead into *reply, which ends with this function.
  return ClientSession{*id, *token, *refresh};
}

Result<RenewedSession, SsoErrorKind> refresh_session(const HttpClient& client,
                                                     std::string_view refresh_token) {
  auto reply = call(client, "/api/auth/refresh", json{{"refreshToken", refresh_token}});
  if (!reply) return fail_with(reply.error());
  const std::string* token = string_field(*reply, "token");
  const std::string* refresh = string_field(*reply, "refreshToken");
  if (token == nullptr || refresh == nullptr) return fail_with(SsoErrorKind::BadReply);
  return RenewedSession{*token, *refresh};
}

// Goes round call() and so round read_sso_reply: a 401 and a 200 look the same here.
void send_logout_everywhere(const HttpClient& client, std::string_view refresh_token) {
  (void)send_sso_request(client, "/api/auth/logout",
                         json{{"refreshToken", refresh_token}, {"everywhere", true}});
}

}  // namespace tamvo::signin
