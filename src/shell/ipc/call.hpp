// One page call as it arrives on either channel, before any check: parsed strictly, and
// refused whole when it is malformed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/acl.hpp"
#include "shell/command.hpp"

namespace tamvo::shell::ipc {

struct IncomingCall {
  std::string origin;  // the calling frame's origin, as the web engine reported it
  std::string key;     // the invoke key the caller presented
  std::string name;
  Payload payload;
};

// The isolated-world relay's message: the JSON array [origin, key, name, payload]. The relay
// writes the first three itself; the payload is the page's own JSON text.
[[nodiscard]] Result<IncomingCall> parse_relay_message(std::string_view text);

// A call posted to the IPC scheme. `origin` is the browser-set Origin header; `command` is
// percent-encoded UTF-8. The body is one of:
// - application/octet-stream: kept as bytes;
// - application/json: the arguments as JSON;
// - text/plain: one long text argument, as UTF-8, whose key `text_key` names and which joins
//   the other arguments, `args` (a JSON object); both percent-encoded. Long texts (downloads
//   in base64) then cross without being escaped and parsed as JSON.
struct SchemeRequest {
  std::optional<std::string> origin;
  std::optional<std::string> key;
  std::optional<std::string> command;
  std::string content_type;
  std::optional<std::string> args;
  std::optional<std::string> text_key;
  std::string body;  // a long text argument is moved out of it whole
};
[[nodiscard]] Result<IncomingCall> parse_scheme_request(SchemeRequest request);

// The shell's own scheme is "local"; an http(s) origin is remote; anything else ("null" for
// sandboxed frames, unparsable text) is no admissible caller at all.
std::optional<CallerOrigin> caller_origin_from(std::string_view origin);

}  // namespace tamvo::shell::ipc
