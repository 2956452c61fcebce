// The application's private core: window registry, transport, shared state, runtime, web
// context and the main-thread hand-off. Only the shell layer sees it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/app_context.hpp"
#include "shell/command.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/ipc/transport.hpp"
#include "shell/runtime.hpp"
#include "shell/state_registry.hpp"

namespace tamvo::shell::detail {

inline constexpr const char* kWindowNotFound = "window not found";
inline constexpr const char* kLoopEnded = "the event loop has ended";

// One open window. Touched on the main thread only.
struct WindowRecord {
  GtkWindow* window = nullptr;  // a toplevel: GTK owns it until it is destroyed
  WebKitWebView* view = nullptr;
  std::vector<std::function<void(bool)>> focus_handlers;
  // A size asked for while the window is maximized or full screen, applied once it leaves
  // that state (the window manager restores the old geometry otherwise).
  std::optional<std::pair<int, int>> pending_size;
  bool pending_center = false;
  GdkWindowState state = GdkWindowState(0);
};

struct AppCore {
  AppContext context;
  CommandHandler handler;
  StateRegistry state;
  Runtime runtime;

  std::thread::id main_thread;
  GMainContext* main_context = nullptr;
  GMainLoop* loop = nullptr;
  GObjectPtr<WebKitWebContext> web_context;
  std::unique_ptr<ipc::Transport> transport;
  GObjectPtr<GdkPixbuf> icon;
  GObjectPtr<GTlsCertificate> test_ca;  // test builds only

  // Labels of open windows and of windows being built; any thread may read them.
  mutable std::mutex labels_mutex;
  std::set<std::string> labels;
  // Main thread only.
  std::map<std::string, std::unique_ptr<WindowRecord>> windows;

  // Exit request: the first status asked for wins.
  std::mutex exit_mutex;
  std::optional<int> exit_status;

  // Calls posted from other threads wait here; the loop's end releases every waiter.
  std::mutex calls_mutex;
  std::condition_variable calls_done;
  bool loop_ended = false;

  AppCore(AppContext ctx, CommandHandler h);
  ~AppCore();

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
  WindowRecord* find_window(const std::string& label);
  bool has_label(const std::string& label) const;

  // Asks the loop to end with `status`; callable from any thread.
  void request_exit(int status);
  // Main thread: the loop has ended; waiters of posted calls are answered kLoopEnded.
  void mark_loop_ended();

  // Runs `fn` on the main thread and returns its result: at once on the main thread, else
  // posted to the loop while the caller waits.
  Status call_on_main(std::function<Status()> fn);
  // Like call_on_main for work that completes later through `done` (called on the main
  // thread). On the main thread the loop is iterated until `done` has been called.
  Status call_on_main_async(std::function<void(std::function<void(Status)> done)> start);
};

}  // namespace tamvo::shell::detail
