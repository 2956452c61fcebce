// One page command as the shell hands it to the program's handler, and its reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/app_handle.hpp"
#include "shell/json.hpp"
#include "shell/window_handle.hpp"

namespace tamvo::shell {

// What the page sent: a JSON value (normally an object of arguments) or a raw byte body.
struct Payload {
  std::variant<Json, std::vector<std::uint8_t>> value;

  bool is_bytes() const { return value.index() == 1; }
  const Json& json() const { return std::get<0>(value); }
  const std::vector<std::uint8_t>& bytes() const { return std::get<1>(value); }
};

namespace detail {
struct ReplyState;
}

// Settles the page's promise exactly once. Copyable and callable from any thread; the
// transport delivers the answer on the main thread. Later calls after the first are ignored.
// If the last copy is destroyed unsettled, the promise is rejected with
// "command ended without a reply", so that no promise is left hanging.
class Reply {
 public:
  explicit Reply(std::shared_ptr<detail::ReplyState> state);

  // A reply whose answer goes to `settle`: called exactly once, on whichever thread settles
  // (or destroys the last copy), with resolved = true and the value, or resolved = false and
  // the rejection as a JSON string. The transport makes its replies this way; tests may too.
  static Reply with_callback(std::function<void(bool resolved, Json value)> settle);

  void resolve(Json value) const;
  // Rejects the promise with the text as a JSON string.
  void reject(std::string text) const;
  // Resolves with the value or rejects with the error text.
  void settle(Result<Json> outcome) const;
  bool settled() const;

 private:
  std::shared_ptr<detail::ReplyState> state_;
};

struct CommandCall {
  std::string name;
  Payload payload;
  WindowHandle window;  // the window that holds the calling webview
  AppHandle app;
  Reply reply;
};

// The program's handler of every page command that is not a core command. Returns true when
// it handled the name (the call is or will be answered), false for a name it does not know:
// the shell then rejects with "Command {} not found".
using CommandHandler = std::function<bool(CommandCall call)>;

}  // namespace tamvo::shell
