// Page listeners per window, and the core "event" group that pages use.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "shell/ipc/event_hub.hpp"
#include "shell/plugins/event.hpp"

using namespace tamvo::shell;
using namespace tamvo::shell::ipc;

namespace {

// Records one call of the hub's delivery function. The payload is kept as JSON text, so a string
// shows up with its quotes. The default comparison covers all four fields, which lets a test
// compare whole lists, order included.
struct Delivery {
  std::string label;
  std::vector<std::uint64_t> ids;
  std::string event;
  std::string payload;
  bool operator==(const Delivery&) const = default;
};

// The callback holds `this`, so a Hub must stay where it was made; a copy would still write to the
// first one's list. `seen` is declared before `hub` so that it exists for as long as the hub may
// call back.
struct Hub {
  std::vector<Delivery> seen;
  EventHub hub{[this](const std::string& label, const std::vector<std::uint64_t>& ids,
                      std::string_view event, const std::string& payload) {
    seen.push_back({label, ids, std::string(event), payload});
  }};
};

TEST(EventHub, DeliversToMatchingListenersOfOneOrEveryWindow) {
  Hub h;
  ASSERT_TRUE(h.hub.listen("main", "tamvo://update-progress", 1));
  ASSERT_TRUE(h.hub.listen("main", "tamvo://update-progress", 2));
  ASSERT_TRUE(h.hub.listen("main", "other", 3));
  // Listener ids belong to a window, so id 1 can be in use in both windows at once.
  ASSERT_TRUE(h.hub.listen("private-a", "tamvo://update-progress", 1));

  // No label means every window. Each window gets one delivery that lists all of its matching ids,
  // not one delivery per listener.
  h.hub.emit(std::nullopt, "tamvo://update-progress", Json{{"received", 5}});
  EXPECT_EQ(h.seen, (std::vector<Delivery>{
                        {"main", {1, 2}, "tamvo://update-progress", R"({"received":5})"},
                        {"private-a", {1}, "tamvo://update-progress", R"({"received":5})"}}));

  h.seen.clear();
  // A window without a matching listener is not called at all, rather than called with an empty id
  // list.
  h.hub.emit("private-a", "other", nullptr);  // no listener of that name there
  h.hub.emit("main", "other", "x");
  EXPECT_EQ(h.seen, (std::vector<Delivery>{{"main", {3}, "other", R"("x")"}}));
}

TEST(EventHub, UnlistenAndForgottenWindowsStopDelivery) {
  Hub h;
  ASSERT_TRUE(h.hub.listen("main", "e", 1));
  ASSERT_TRUE(h.hub.listen("main", "e", 2));
  ASSERT_TRUE(h.hub.listen("b", "e", 1));
  // The id alone is enough to remove a listener; its event name is not asked for.
  h.hub.unlisten("main", 1);
  h.hub.unlisten("main", 99);  // unknown: no error
  h.hub.forget_window("b");
  h.hub.emit(std::nullopt, "e", 1);
  EXPECT_EQ(h.seen, (std::vector<Delivery>{{"main", {2}, "e", "1"}}));
  EXPECT_EQ(h.hub.listener_count("b"), 0u);
}

TEST(EventHub, RefusesBadNamesAndLetsATakenIdBeReplaced) {
  Hub h;
  for (const char* bad : {"", "has space", "quote\"", "semi;colon", "<script>"})
    EXPECT_FALSE(h.hub.listen("main", bad, 1)) << bad;
  // The limit for a name is 256 characters: 257 are refused here and 256 accepted on the next
  // line.
  EXPECT_FALSE(h.hub.listen("main", std::string(257, 'a'), 1));
  EXPECT_TRUE(h.hub.listen("main", std::string(256, 'a'), 1));
  // A leftover of the previous document under the same id gives way to the new listener.
  ASSERT_TRUE(h.hub.listen("main", "old", 7));
  ASSERT_TRUE(h.hub.listen("main", "new", 7));
  // Must deliver nothing. If the second `listen` had added to id 7 instead of replacing it, this
  // event would be in the list too.
  h.hub.emit("main", "old", 1);
  h.hub.emit("main", "new", 2);
  EXPECT_EQ(h.seen, (std::vector<Delivery>{{"main", {7}, "new", "2"}}));
}

// What one plugin call did: `handled` is the plugin's own return value, and the other fields come
// from the reply. `calls` counts replies, so that a missing or a double one can be told from a
// single reply.
struct PluginCall {
  bool handled = false;
  int calls = 0;
  bool resolved = false;
  Json value;
};

PluginCall call_plugin(const CorePlugin& plugin, std::string_view command, const std::string& label,
                       Payload payload) {
  // Shared with the callback, so the record stays valid even if a copy of the reply outlives this
  // function.
  auto out = std::make_shared<PluginCall>();
  Reply reply = Reply::with_callback([out](bool resolved, Json value) {
    ++out->calls;
    out->resolved = resolved;
    out->value = std::move(value);
  });
  // The call carries the full name with the group in front, while the plugin gets the bare command
  // as its first argument. The handles wrap null, so the label is what tells the windows apart.
  CommandCall call{"plugin:event|" + std::string(command), std::move(payload),
                   WindowHandle(label, nullptr), AppHandle(nullptr), reply};
  out->handled = plugin(command, std::move(call));
  // Replaces this function's own copy of the reply before the record is read. What is returned is
  // a copy, so a reply that came later would not show in it.
  reply = Reply::with_callback([](bool, Json) {});
  return *out;
}

Payload json(Json value) { return Payload{std::move(value)}; }

TEST(EventPlugin, ListenEmitEmitToAndUnlistenFromPages) {
  Hub h;
  CorePlugin plugin = make_event_plugin(h.hub);
  auto r = call_plugin(plugin, "listen", "main", json({{"event", "ping"}, {"handler", 4}}));
  EXPECT_TRUE(r.handled);
  EXPECT_TRUE(r.resolved);
  EXPECT_EQ(r.value, nullptr);
  // Page numbers may arrive as floating point, and 1.0 counts as id 1. The refusal table below has
  // 1.5, which does not.
  call_plugin(plugin, "listen", "private-b", json({{"event", "ping"}, {"handler", 1.0}}));

  call_plugin(plugin, "emit", "main", json({{"event", "ping"}, {"payload", {{"n", 1}}}}));
  call_plugin(plugin, "emit_to", "main",
              json({{"target", "private-b"}, {"event", "ping"}, {"payload", 2}}));
  // The target may be a plain label, as in the call before, or an object with a "label". The
  // missing payload is delivered as null.
  call_plugin(
      plugin, "emit_to", "main",
      json({{"target", {{"kind", "WebviewWindow"}, {"label", "main"}}}, {"event", "ping"}}));
  EXPECT_EQ(h.seen, (std::vector<Delivery>{{"main", {4}, "ping", R"({"n":1})"},
                                           {"private-b", {1}, "ping", R"({"n":1})"},
                                           {"private-b", {1}, "ping", "2"},
                                           {"main", {4}, "ping", "null"}}));

  h.seen.clear();
  EXPECT_TRUE(
      call_plugin(plugin, "unlisten", "main", json({{"event", "ping"}, {"handler", 4}})).resolved);
  call_plugin(plugin, "emit", "main", json({{"event", "ping"}}));
  // The same id or event in another window is untouched by `unlisten`, so the second window still
  // hears the event.
  EXPECT_EQ(h.seen, (std::vector<Delivery>{{"private-b", {1}, "ping", "null"}}));
}

TEST(EventPlugin, RefusesBadArgumentsWithClearTexts) {
  Hub h;
  CorePlugin plugin = make_event_plugin(h.hub);
  // The event name is checked before the listener id, so a raw byte payload, which has neither,
  // reports the name. Ids must be whole, not negative and real numbers: the string "1" is not
  // converted.
  const std::tuple<const char*, Payload, const char*> cases[] = {
      {"listen", json({{"handler", 1}}), "invalid event name"},
      {"listen", json({{"event", "a b"}, {"handler", 1}}), "invalid event name"},
      {"listen", json({{"event", "e"}}), "invalid listener id"},
      {"listen", json({{"event", "e"}, {"handler", -1}}), "invalid listener id"},
      {"listen", json({{"event", "e"}, {"handler", 1.5}}), "invalid listener id"},
      {"listen", json({{"event", "e"}, {"handler", "1"}}), "invalid listener id"},
      {"listen", Payload{std::vector<std::uint8_t>{1}}, "invalid event name"},
      {"emit", json(Json::array({"e"})), "invalid event name"},
      {"emit_to", json({{"event", "e"}}), "invalid target window label"},
      {"emit_to", json({{"event", "e"}, {"target", 3}}), "invalid target window label"},
  };
  for (const auto& [command, payload, error] : cases) {
    auto r = call_plugin(plugin, command, "main", payload);
    EXPECT_TRUE(r.handled);
    // A refusal must answer the page exactly once; without a reply the caller would be left
    // waiting.
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.resolved) << command;
    EXPECT_EQ(r.value, Json(error)) << command;
  }
  // An unknown command is reported as not handled, which differs from the refusals above, where
  // the plugin took the call and rejected it.
  EXPECT_FALSE(call_plugin(plugin, "listen_all", "main", json({})).handled);
  EXPECT_TRUE(h.seen.empty());
}

}  // namespace
