// The core "event" group: listen, unlisten, emit and emit_to from pages.
//
//   plugin:event|listen   {"event": name, "handler": id}  → null
//   plugin:event|unlisten {"event": name, "handler": id}  → null (an unknown id is no error)
//   plugin:event|emit     {"event": name, "payload": any} → null, to every window
//   plugin:event|emit_to  {"target": label | {"label": label}, "event": name, "payload": any}
#pragma once

#include "shell/ipc/event_hub.hpp"
#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell {

// The group keeps a reference to `hub`, which must outlive it.
CorePlugin make_event_plugin(ipc::EventHub& hub);

}  // namespace tamvo::shell
