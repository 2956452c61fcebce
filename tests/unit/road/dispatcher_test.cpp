/*
 * Sends named commands through the dispatcher and checks whether each is claimed, what its reply
 * carries and on which thread it settles. The fixture wraps a bare application core in window and
 * application handles and gives each call a reply whose callback fills a Settlement. Some commands
 * settle before the dispatch returns, so their tests look at once; others settle from a task on
 * another thread, so their tests must wait first. Slots are shared state in the core and exist
 * only in tests that register them.
 */
#include "main/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "main/app_context.hpp"
#include "main/download_slot.hpp"
#include "shell/detail/app_core.hpp"

namespace tamvo::app {
namespace {

using shell::Json;
using shell::Payload;

// What a reply was settled with, and on which thread.
class Settlement {
 public:
  // The result is stored under the lock together with the flag, so a thread that sees `done_` set
  // through done() or wait() also sees the value and the thread id.
  void record(bool resolved, Json value) {
    std::lock_guard lock(mutex_);
    resolved_ = resolved;
    value_ = std::move(value);
    thread_ = std::this_thread::get_id();
    done_ = true;
    cv_.notify_all();
  }
  bool done() {
    std::lock_guard lock(mutex_);
    return done_;
  }
  // Waits until settled; the limit only keeps a broken build from hanging the run.
  bool wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers a reply that settled before the wait began, and false means the time
    // ran out.
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return done_; });
  }
  // These three accessors take no lock, so read them only once the reply is known to have settled.
  bool resolved() const { return resolved_; }
  const Json& value() const { return value_; }
  std::thread::id thread() const { return thread_; }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  bool resolved_ = false;
  Json value_;
  std::thread::id thread_;
};

// A command called with `payload`, and the text that its rejection must carry.
struct ErrorCase {
  const char* name;
  Payload payload;
  std::string error;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // An application without windows and without a main loop: enough for argument reading,
  // shared state and the runtime; every window query answers "window not found".
  std::shared_ptr<shell::detail::AppCore> core =
      std::make_shared<shell::detail::AppCore>(shell::AppContext{}, shell::CommandHandler{});

  // Separate from the fixture's set-up because one test needs the slots to be absent. Registering
  // must succeed, so call it once per test.
  void register_slots() {
    ASSERT_TRUE(core->state.manage(UpdateSlot{}));
    ASSERT_TRUE(core->state.manage(CatalogueSlot{}));
  }

  // Dispatches `name`; keeps a copy of the reply as the transport does.
  bool dispatch(const std::string& name, Payload payload, Settlement& out,
                const std::string& label = "main") {
    // The callback refers to `out` directly, so the settlement has to outlive this reply and its
    // copies. The copy in `held_` also keeps a reply that nobody answers from settling during the
    // test.
    held_.push_back(shell::Reply::with_callback(
        [&out](bool resolved, Json value) { out.record(resolved, std::move(value)); }));
    return dispatch_command(shell::CommandCall{name, std::move(payload),
                                               shell::WindowHandle(label, core),
                                               shell::AppHandle(core), held_.back()});
  }

  // A settlement that outlives every reply held here (the last copy of an unanswered reply
  // settles when it goes).
  Settlement& fresh() { return settlements_.emplace_back(); }

  static Payload json(const char* text) { return Payload{Json::parse(text)}; }
  static Payload bytes() { return Payload{std::vector<std::uint8_t>{0x7b, 0x7d}}; }

 private:
  // Members are destroyed in reverse order, so `held_` goes first and a reply that settles while
  // being dropped still finds its settlement. A deque is used because adding at its end leaves
  // references from earlier fresh() calls valid, which a vector would not.
  std::deque<Settlement> settlements_;
  std::vector<shell::Reply> held_;
};

TEST_F(DispatcherTest, UnknownNamesAreLeftUnanswered) {
  // Near misses of `tts_stop` show that matching is exact: case, surrounding spaces and prefixes
  // all count.
  for (const char* name :
       {"TTS_STOP", "tts_stop ", " tts_stop", "Tts_stop", "tts_sto", "tts", "zuvi_devtools",
        "zuvi_private_window", "zuvi_set_options", "plugin:window|title", ""}) {
    Settlement& s = fresh();
    EXPECT_FALSE(dispatch(name, json("{}"), s)) << name;
    // False from the dispatcher means the reply is untouched and still free for someone else to
    // answer.
    EXPECT_FALSE(s.done()) << name;
  }
}

TEST_F(DispatcherTest, EveryOwnCommandIsHandledAndAnswered) {
  register_slots();
  for (std::string_view name : own_command_names()) {
    // Its body signs this machine out everywhere, page or no page.
    if (name == "tamvo_signin_forget") continue;
    Settlement& s = fresh();
    const bool handled = dispatch(std::string(name), json("{}"), s);
    // The list of own names also holds `zuvi_` ones, which this dispatcher declines; those are not
    // waited for, since no answer would come.
    EXPECT_EQ(handled, !name.starts_with("zuvi_")) << name;
    if (handled) {
      // Any answer will do here: with an empty object many commands can only reject for a missing
      // argument.
      EXPECT_TRUE(s.wait()) << name;
    }
  }
}

TEST_F(DispatcherTest, ImmediateArgumentErrorsRejectBeforeReturning) {
  register_slots();
  // The last three cases fail on the page check, since no window here can report an address.
  // `tamvo_gate_show` gets a bytes payload and still gives the page error, not one about the
  // payload.
  const ErrorCase cases[] = {
      {"tts_speak", json("{}"),
       "invalid args `text` for command `tts_speak`: command tts_speak missing required key "
       "text"},
      {"tts_speak", json(R"({"text":"hi","rate":"fast"})"),
       "invalid args `rate` for command `tts_speak`: invalid type: string \"fast\", expected "
       "f32"},
      {"tts_speak", bytes(),
       "invalid args `text` for command `tts_speak`: command tts_speak expected a value for key "
       "text but the IPC call used a bytes payload"},
      {"tamvo_update_begin", json(R"({"filename":"u.AppImage","total":-1})"),
       "invalid args `total` for command `tamvo_update_begin`: invalid value: integer `-1`, "
       "expected u64"},
      {"tamvo_update_begin", json(R"({"filename":"u.AppImage","total":2.5})"),
       "invalid args `total` for command `tamvo_update_begin`: invalid type: floating point "
       "`2.5`, expected u64"},
      {"tamvo_morvak_chunk", json("{}"),
       "invalid args `data` for command `tamvo_morvak_chunk`: command tamvo_morvak_chunk "
       "missing required key data"},
      {"tamvo_open_app_window", json(R"(["url"])"),
       "invalid args `url` for command `tamvo_open_app_window`: command tamvo_open_app_window "
       "missing required key url"},
      {"tamvo_gate_show", bytes(), "gate: not the application's own page"},
      {"tamvo_gate_open", json("{}"), "gate: not the application's own page"},
      {"tamvo_app_ready", json("{}"), "ready: not the application's own page"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settlement& s = fresh();
    EXPECT_TRUE(dispatch(c.name, c.payload, s));
    // No wait here: the rejection has to be in place when the dispatch returns, and on the calling
    // thread.
    ASSERT_TRUE(s.done());
    EXPECT_FALSE(s.resolved());
    EXPECT_EQ(s.value(), Json(c.error));
    EXPECT_EQ(s.thread(), std::this_thread::get_id());
  }
  // The slots were never touched.
  EXPECT_FALSE(core->state.try_get<UpdateSlot>()
                   ->with_state([](DownloadState& st) -> Status {
                     // An unset path is turned into a failure, so the expected failed status shows
                     // that the refused `tamvo_update_begin` calls stored no path.
                     return st.path ? Status() : fail("idle");
                   })
                   .ok());
}

TEST_F(DispatcherTest, CommandsWithoutKeyedArgumentsRunOnABytesPayload) {
  Settlement& available = fresh();
  Settlement& stop = fresh();
  // A bytes payload is refused only when a key is read from it; these two read none, so they
  // resolve.
  EXPECT_TRUE(dispatch("tts_available", bytes(), available));
  EXPECT_TRUE(dispatch("tts_stop", bytes(), stop));
  ASSERT_TRUE(available.done() && stop.done());
  EXPECT_TRUE(available.resolved());
  EXPECT_TRUE(available.value().is_boolean());
  EXPECT_TRUE(stop.resolved());
  EXPECT_TRUE(stop.value().is_null());
}

TEST_F(DispatcherTest, PageSignalsRefuseOtherWindows) {
  // Labels are compared with case, so `Main` is a foreign window like the others.
  for (const char* label : {"tamvo-vandor-1", "private-x", "Main"}) {
    Settlement& gate = fresh();
    Settlement& ready = fresh();
    EXPECT_TRUE(dispatch("tamvo_gate_show", json("{}"), gate, label));
    EXPECT_TRUE(dispatch("tamvo_app_ready", json("{}"), ready, label));
    EXPECT_EQ(gate.value(), Json("gate: not the application's own page")) << label;
    EXPECT_EQ(ready.value(), Json("ready: not the application's own page")) << label;
  }
}

TEST_F(DispatcherTest, MissingSlotIsReportedUnderTheKeySlot) {
  Settlement& s = fresh();
  // The `data` argument is a valid string, so the only thing left to fail is the slot, which this
  // test leaves unregistered.
  EXPECT_TRUE(dispatch("tamvo_morvak_chunk", json(R"({"data":"AA=="})"), s));
  ASSERT_TRUE(s.done());
  EXPECT_EQ(s.value(), Json("invalid args `slot` for command `tamvo_morvak_chunk`: the download "
                            "slot is not registered"));
}

TEST_F(DispatcherTest, TaskArgumentErrorsArriveFromTheTask) {
  register_slots();
  // These commands are claimed first and read their arguments later, inside the task. The last
  // case has a well-formed ticket and fails in the command's own work, so its text comes without
  // the argument wrapper.
  const ErrorCase cases[] = {
      {"tamvo_window_ctl", json(R"({"width":100})"),
       "invalid args `op` for command `tamvo_window_ctl`: command tamvo_window_ctl missing "
       "required key op"},
      {"tamvo_open_window", json(R"({"url":"https://x","width":"wide"})"),
       "invalid args `width` for command `tamvo_open_window`: invalid type: string \"wide\", "
       "expected f64"},
      {"tamvo_signin_mint", bytes(),
       "invalid args `access` for command `tamvo_signin_mint`: command tamvo_signin_mint "
       "expected a value for key access but the IPC call used a bytes payload"},
      {"tamvo_morvak_install", json(R"({"kind":7})"),
       "invalid args `kind` for command `tamvo_morvak_install`: invalid type: integer `7`, "
       "expected a string"},
      {"tamvo_signin_share", json(R"({"ticket":"t"})"), "no"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settlement& s = fresh();
    EXPECT_TRUE(dispatch(c.name, c.payload, s));
    // Waiting comes before any look at the result, as the task may still be running when the
    // dispatch returns.
    ASSERT_TRUE(s.wait());
    EXPECT_FALSE(s.resolved());
    EXPECT_EQ(s.value(), Json(c.error));
    // A different thread id proves that the rejection did not come from within the dispatch call.
    EXPECT_NE(s.thread(), std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace tamvo::app
