#include "shell/detail/app_core.hpp"

#include "shell/detail/main_loop.hpp"

namespace tamvo::shell::detail {

namespace {

struct PostedCall {
  AppCore* core;
  std::function<void(std::function<void(Status)>)> start;
  bool done = false;
  Status result;
};

}  // namespace

AppCore::AppCore(AppContext ctx, CommandHandler h)
    : context(std::move(ctx)), handler(std::move(h)), main_thread(std::this_thread::get_id()) {}

AppCore::~AppCore() {
  transport.reset();
  if (loop) g_main_loop_unref(loop);
}

WindowRecord* AppCore::find_window(const std::string& label) {
  auto it = windows.find(label);
  return it == windows.end() ? nullptr : it->second.get();
}

bool AppCore::has_label(const std::string& label) const {
  std::lock_guard lock(labels_mutex);
  return labels.count(label) != 0;
}

void AppCore::request_exit(int status) {
  {
    std::lock_guard lock(exit_mutex);
    if (!exit_status) exit_status = status;
  }
  if (!loop) return;
  // g_main_loop_quit is safe from any thread and wakes the context, but is lost while the
  // loop is not running yet: an idle source repeats it once the loop turns.
  g_main_loop_quit(loop);
  post_idle(main_context,
            [held = std::shared_ptr<GMainLoop>(g_main_loop_ref(loop), g_main_loop_unref)] {
              g_main_loop_quit(held.get());
            });
}

void AppCore::mark_loop_ended() {
  std::lock_guard lock(calls_mutex);
  loop_ended = true;
  calls_done.notify_all();
}

Status AppCore::call_on_main(std::function<Status()> fn) {
  if (on_main_thread()) return fn();
  return call_on_main_async([fn = std::move(fn)](std::function<void(Status)> done) { done(fn()); });
}

Status AppCore::call_on_main_async(std::function<void(std::function<void(Status)> done)> start) {
  auto call = std::make_shared<PostedCall>();
  call->core = this;
  call->start = std::move(start);
  auto finish = [call](Status result) {
    std::lock_guard lock(call->core->calls_mutex);
    if (call->done) return;
    call->result = std::move(result);
    call->done = true;
    call->core->calls_done.notify_all();
  };

  if (on_main_thread()) {
    call->start(finish);
    // Work that completes through the loop (an engine callback): turn the loop until then.
    for (;;) {
      {
        std::lock_guard lock(calls_mutex);
        if (call->done) return call->result;
      }
      g_main_context_iteration(main_context, TRUE);
    }
  }

  {
    std::lock_guard lock(calls_mutex);
    if (loop_ended) return fail(kLoopEnded);
  }
  invoke_on(main_context, [call, finish] {
    {
      // A waiter released by the loop's end has gone; its captures may be dangling.
      std::lock_guard lock(call->core->calls_mutex);
      if (call->core->loop_ended) return;
    }
    call->start(finish);
  });

  std::unique_lock lock(calls_mutex);
  calls_done.wait(lock, [&] { return call->done || loop_ended; });
  if (!call->done) return fail(kLoopEnded);
  return call->result;
}

}  // namespace tamvo::shell::detail
