// A page call as either channel delivers it, on any bytes. The first byte picks the form:
// 0 the relay's JSON array, 1 a scheme request (origin, key, command, content type, args and
// text key on their own lines, then the body), anything else an Origin text. Properties: an
// accepted relay message written out again reads back to the same call; a scheme request keeps
// its origin, key and byte body as sent, and a text body arrives whole under its key; an
// admitted remote origin is exactly its URL's serialised origin.
#include <string>

#include "fuzz_check.hpp"
#include "shell/ipc/call.hpp"

namespace {

using tamvo::fuzz::check;
using tamvo::fuzz::printable;
using tamvo::shell::Json;
namespace ipc = tamvo::shell::ipc;

void relay_message(std::string_view text) {
  auto call = ipc::parse_relay_message(text);
  if (!call) return;
  const std::string detail = "message " + printable(text);
  check(!call->payload.is_bytes(), "a relay payload is JSON", detail);
  const std::string again_text =
      Json::array({call->origin, call->key, call->name, call->payload.json()}).dump();
  auto again = ipc::parse_relay_message(again_text);
  check(again.ok() && again->origin == call->origin && again->key == call->key &&
            again->name == call->name && again->payload.json() == call->payload.json(),
        "a relay message written out again reads back to the same call", detail);
}

// The next line of `rest`, which then loses it.
std::string_view take_line(std::string_view& rest) {
  const auto end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return line;
}

void scheme_request(std::string_view rest) {
  ipc::SchemeRequest request;
  request.origin = std::string(take_line(rest));
  request.key = std::string(take_line(rest));
  request.command = std::string(take_line(rest));
  request.content_type = std::string(take_line(rest));
  request.args = std::string(take_line(rest));
  request.text_key = std::string(take_line(rest));
  request.body = std::string(rest);
  const ipc::SchemeRequest sent = request;
  auto call = ipc::parse_scheme_request(std::move(request));
  if (!call) return;
  const std::string detail =
      "request " + printable(*sent.command) + " " + printable(sent.content_type);
  check(call->origin == *sent.origin && call->key == *sent.key, "the origin and key pass unchanged",
        detail);
  check(call->name.size() <= sent.command->size(), "a decoded name is never longer", detail);
  if (call->payload.is_bytes()) {
    const auto& bytes = call->payload.bytes();
    check(std::string(bytes.begin(), bytes.end()) == sent.body, "a byte body passes unchanged",
          detail);
    return;
  }
  const Json& json = call->payload.json();
  // Every value is well-formed UTF-8, or dump() throws. The text key is not checked (the
  // transport writes replies with replacement), so member names are left out here.
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) (void)value.dump();
  } else {
    (void)json.dump();
  }
  if (sent.content_type.starts_with("text/plain")) {
    const std::string& body = sent.body;
    bool found = false;
    for (const auto& [key, value] : json.items()) {
      found = found || (value.is_string() && value.get_ref<const std::string&>() == body);
    }
    check(json.is_object() && found, "a text body arrives whole under its key", detail);
  }
}

void origin_text(std::string_view text) {
  const auto origin = ipc::caller_origin_from(text);
  if (!origin) return;
  const std::string detail = "origin " + printable(text);
  if (origin->is_local()) {
    check(text.starts_with("tamvo://"), "only the own scheme is local", detail);
    return;
  }
  const auto* address = origin->address();
  check(address && (address->scheme() == "https" || address->scheme() == "http"),
        "a remote caller is http or https", detail);
  check(address->origin() == text, "a remote caller's text is exactly its origin", detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view rest = tamvo::fuzz::as_text(data + 1, size - 1);
  switch (data[0]) {
    case 0:
      relay_message(rest);
      break;
    case 1:
      scheme_request(rest);
      break;
    default:
      origin_text(rest);
  }
  return 0;
}
