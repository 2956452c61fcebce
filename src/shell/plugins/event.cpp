#include "shell/plugins/event.hpp"

#include <cmath>

namespace tamvo::shell {
namespace {

const Json* member(const CommandCall& call, const char* key) {
  if (call.payload.is_bytes() || !call.payload.json().is_object()) return nullptr;
  auto it = call.payload.json().find(key);
  return it == call.payload.json().end() ? nullptr : &*it;
}

Result<std::string> event_name(const CommandCall& call) {
  const Json* name = member(call, "event");
  if (!name || !name->is_string() || !ipc::is_valid_event_name(name->get_ref<const std::string&>()))
    return fail("invalid event name");
  return name->get<std::string>();
}

// Page ids are JavaScript numbers: whole, not negative, exact (below 2^53).
Result<std::uint64_t> listener_id(const CommandCall& call) {
  const Json* id = member(call, "handler");
  if (id && id->is_number_unsigned()) return id->get<std::uint64_t>();
  if (id && id->is_number_integer() && id->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(id->get<std::int64_t>());
  if (id && id->is_number_float()) {
    double v = id->get<double>();
    if (v >= 0 && v < 9007199254740992.0 && std::floor(v) == v)
      return static_cast<std::uint64_t>(v);
  }
  return fail("invalid listener id");
}

Json payload_of(const CommandCall& call) {
  const Json* payload = member(call, "payload");
  return payload ? *payload : Json();
}

void listen(ipc::EventHub& hub, const CommandCall& call) {
  auto name = event_name(call);
  if (!name) return call.reply.reject(name.error());
  auto id = listener_id(call);
  if (!id) return call.reply.reject(id.error());
  Status done = hub.listen(call.window.label(), *name, *id);
  if (!done) return call.reply.reject(done.error());
  call.reply.resolve(nullptr);
}

void unlisten(ipc::EventHub& hub, const CommandCall& call) {
  auto id = listener_id(call);
  if (!id) return call.reply.reject(id.error());
  hub.unlisten(call.window.label(), *id);
  call.reply.resolve(nullptr);
}

void emit(ipc::EventHub& hub, const CommandCall& call, bool to_target) {
  auto name = event_name(call);
  if (!name) return call.reply.reject(name.error());
  std::optional<std::string> label;
  if (to_target) {
    const Json* target = member(call, "target");
    if (target && target->is_object() && target->contains("label")) target = &(*target)["label"];
    if (!target || !target->is_string()) return call.reply.reject("invalid target window label");
    label = target->get<std::string>();
  }
  hub.emit(label, *name, payload_of(call));
  call.reply.resolve(nullptr);
}

}  // namespace

CorePlugin make_event_plugin(ipc::EventHub& hub) {
  return [&hub](std::string_view command, CommandCall call) {
    if (command == "listen") {
      listen(hub, call);
    } else if (command == "unlisten") {
      unlisten(hub, call);
    } else if (command == "emit") {
      emit(hub, call, false);
    } else if (command == "emit_to") {
      emit(hub, call, true);
    } else {
      return false;
    }
    return true;
  };
}

}  // namespace tamvo::shell
