/*
 * Turns calls on a handle into work on the shared core. Label lookups run on the calling thread
 * under the core's label lock, while window building and event delivery happen on the main thread.
 * A build makes its caller wait for the result; an event from another thread is posted and not
 * waited for. The emit methods all end in post_emit, which passes target and payload on to
 * deliver.
 */
#include "shell/app_handle.hpp"

#include <variant>

#include "shell/detail/app_core.hpp"
#include "shell/detail/main_loop.hpp"
#include "shell/detail/window_builder.hpp"

namespace tamvo::shell {

AppHandle::AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

std::optional<WindowHandle> AppHandle::window(std::string_view label) const {
  std::string key(label);
  // The label set also holds windows still being built, so a handle can be returned before its
  // window is open.
  if (!core_->has_label(key)) return std::nullopt;
  return WindowHandle(std::move(key), core_);
}

std::vector<WindowHandle> AppHandle::windows() const {
  std::vector<WindowHandle> out;
  std::lock_guard lock(core_->labels_mutex);
  for (const auto& label : core_->labels) out.emplace_back(label, core_);
  return out;
}

Result<WindowHandle> AppHandle::build_window(WindowOptions options) const {
  if (core_->on_main_thread()) return detail::build_window(core_, std::move(options));
  std::optional<Result<WindowHandle>> built;
  auto core = core_;
  // Capturing built by reference holds because call_on_main returns only once the lambda has run
  // or the loop has ended, and a posted call that finds the loop ended skips the lambda. The
  // Status covers the hand-off alone: a failed build travels inside built, which stays empty when
  // status is an error.
  auto status = core_->call_on_main([&built, core, options = std::move(options)]() -> Status {
    built.emplace(detail::build_window(core, options));
    return {};
  });
  if (!status) return fail(status.error());
  return std::move(*built);
}

namespace {

using EventPayload = std::variant<Json, JsonText>;

// Owns its strings, since a posted event can run after the caller's string views have gone.
struct Emit {
  std::shared_ptr<detail::AppCore> core;
  std::optional<std::string> label;
  std::string event;
  EventPayload payload;
};

void deliver(const Emit& e) {
  if (!e.core->transport) return;
  std::visit([&](const auto& p) { e.core->transport->emit(e.label, e.event, p); }, e.payload);
}

void post_emit(const std::shared_ptr<detail::AppCore>& core, std::optional<std::string> label,
               std::string_view event, EventPayload payload) {
  Emit e{core, std::move(label), std::string(event), std::move(payload)};
  if (core->on_main_thread()) return deliver(e);
  // Events need no answer: post and go on.
  detail::invoke_on(core->main_context, [e = std::move(e)] { deliver(e); });
}

}  // namespace

void AppHandle::emit(std::string_view event, Json payload) const {
  post_emit(core_, std::nullopt, event, std::move(payload));
}

void AppHandle::emit(std::string_view event, JsonText payload) const {
  post_emit(core_, std::nullopt, event, std::move(payload));
}

void AppHandle::emit_to(std::string_view label, std::string_view event, Json payload) const {
  post_emit(core_, std::string(label), event, std::move(payload));
}

void AppHandle::exit(int status) const { core_->request_exit(status); }

StateRegistry& AppHandle::state() const { return core_->state; }

Runtime& AppHandle::runtime() const { return core_->runtime; }

}  // namespace tamvo::shell
