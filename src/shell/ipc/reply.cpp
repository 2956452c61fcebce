// Settles a page's promise exactly once, whichever thread gets there first.
#include <atomic>
#include <utility>

#include "shell/command.hpp"

namespace tamvo::shell {

namespace detail {

struct ReplyState {
  explicit ReplyState(std::function<void(bool, Json)> fn) : settle(std::move(fn)) {}
  ~ReplyState() {
    // The last copy went away unanswered: never leave the page's promise hanging.
    if (!done.exchange(true)) deliver(false, Json("command ended without a reply"));
  }
  ReplyState(const ReplyState&) = delete;
  ReplyState& operator=(const ReplyState&) = delete;

  void settle_once(bool resolved, Json value) {
    if (done.exchange(true)) return;
    deliver(resolved, std::move(value));
  }

  // Nothing may throw out of a reply: it runs in destructors and on foreign threads.
  void deliver(bool resolved, Json value) noexcept {
    try {
      if (settle) settle(resolved, std::move(value));
    } catch (...) {
    }
  }

  std::function<void(bool, Json)> settle;
  std::atomic<bool> done{false};
};

}  // namespace detail

Reply::Reply(std::shared_ptr<detail::ReplyState> state) : state_(std::move(state)) {}

Reply Reply::with_callback(std::function<void(bool resolved, Json value)> settle) {
  return Reply(std::make_shared<detail::ReplyState>(std::move(settle)));
}

void Reply::resolve(Json value) const {
  if (state_) state_->settle_once(true, std::move(value));
}

void Reply::reject(std::string text) const {
  if (state_) state_->settle_once(false, Json(std::move(text)));
}

void Reply::settle(Result<Json> outcome) const {
  if (outcome) {
    resolve(std::move(*outcome));
  } else {
    reject(std::move(outcome).error());
  }
}

bool Reply::settled() const { return !state_ || state_->done.load(); }

}  // namespace tamvo::shell
