#include "shell/ipc/call.hpp"

#include "shared-signin/src/base/utf8.hpp"
#include "shell/ipc/json_reader.hpp"
#include "url/url.hpp"

namespace tamvo::shell::ipc {
namespace {

constexpr std::string_view kLocalOriginPrefix = "tamvo://";
constexpr std::string_view kMalformed = "IPC call refused: malformed message";

std::optional<std::string> percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Content types compare without parameters and case-insensitively.
std::string media_type(std::string_view content_type) {
  std::string out;
  for (char c : content_type.substr(0, content_type.find(';'))) {
    if (c == ' ' || c == '\t') continue;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

}  // namespace

Result<IncomingCall> parse_relay_message(std::string_view text) {
  auto parsed = read_json(text);
  if (!parsed) return fail(std::string(kMalformed));
  Json& array = *parsed;
  if (!array.is_array() || array.size() != 4 || !array[0].is_string() || !array[1].is_string() ||
      !array[2].is_string())
    return fail(std::string(kMalformed));
  IncomingCall call;
  call.origin = std::move(array[0].get_ref<std::string&>());
  call.key = std::move(array[1].get_ref<std::string&>());
  call.name = std::move(array[2].get_ref<std::string&>());
  call.payload.value = std::move(array[3]);
  return call;
}

Result<IncomingCall> parse_scheme_request(SchemeRequest request) {
  if (!request.origin || !request.key || !request.command) return fail(std::string(kMalformed));
  // Decoded texts become command names and JSON member names, which must be UTF-8.
  auto name = percent_decode(*request.command);
  if (!name || !is_valid_utf8(*name)) return fail(std::string(kMalformed));
  IncomingCall call;
  call.origin = std::move(*request.origin);
  call.key = std::move(*request.key);
  call.name = std::move(*name);
  std::string type = media_type(request.content_type);
  if (type == "application/octet-stream") {
    call.payload.value = std::vector<std::uint8_t>(request.body.begin(), request.body.end());
  } else if (type == "application/json") {
    auto json = read_json(request.body);
    if (!json) return fail("IPC call refused: " + json.error());
    call.payload.value = std::move(*json);
  } else if (type == "text/plain") {
    auto args_text = request.args ? percent_decode(*request.args) : std::nullopt;
    auto text_key = request.text_key ? percent_decode(*request.text_key) : std::nullopt;
    if (!args_text || !text_key || !is_valid_utf8(*text_key)) return fail(std::string(kMalformed));
    auto args = read_json(*args_text);
    if (!args) return fail("IPC call refused: " + args.error());
    if (!args->is_object() || args->contains(*text_key)) return fail(std::string(kMalformed));
    if (!is_valid_utf8(request.body)) return fail("IPC call refused: the text is not UTF-8");
    (*args)[*text_key] = std::move(request.body);
    call.payload.value = std::move(*args);
  } else {
    return fail(std::string(kMalformed));
  }
  return call;
}

std::optional<CallerOrigin> caller_origin_from(std::string_view origin) {
  if (origin.starts_with(kLocalOriginPrefix)) return CallerOrigin::local();
  auto parsed = url::parse(origin);
  if (!parsed || (parsed->scheme() != "https" && parsed->scheme() != "http")) return std::nullopt;
  // An origin is scheme, host and port only; anything more is not what the engine reports.
  if (parsed->origin() != origin) return std::nullopt;
  return CallerOrigin::remote(std::move(*parsed));
}

}  // namespace tamvo::shell::ipc
