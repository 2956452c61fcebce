// The IPC transport between pages and the shell: the page-facing global interface, the
// per-process invoke key, the capability check and the routing of every call, and events.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_handle.hpp"
#include "shell/command.hpp"
#include "shell/json.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace tamvo::shell {

struct CapabilityTables;
class CorePlugins;

namespace ipc {

class Transport {
 public:
  // Made once per application on the main thread, after the web context exists and before
  // any webview is created. `tables` must outlive the transport.
  Transport(WebKitWebContext* context, const CapabilityTables& tables, CommandHandler handler,
            AppHandle app);
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Called by the window builder for every new webview, before it loads anything: installs
  // the page-facing interface and the channel, bound to the window `label`. `ucm` must belong
  // to `view` alone: its messages carry no webview, so the manager is what names the caller.
  // Posts from this view to the "tamvo-ipc" scheme (registered, secure and CORS-enabled, by
  // the constructor) are then taken as calls of `label` too.
  void attach(WebKitWebView* view, WebKitUserContentManager* ucm, const std::string& label);
  // Called when the window with `label` is gone; its listeners are dropped.
  void detach(const std::string& label);

  // Delivers an event to the listeners of one window (`label`) or of every window (nullopt).
  // Main thread only; AppHandle::emit posts here from other threads. Failures are dropped.
  void emit(const std::optional<std::string>& label, std::string_view event, const Json& payload);
  void emit(const std::optional<std::string>& label, std::string_view event,
            const JsonText& payload);

  // The core command groups ("plugin:<group>|<command>"); "event" is built in. Main thread;
  // register groups before the first page calls.
  CorePlugins& plugins();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ipc
}  // namespace tamvo::shell
