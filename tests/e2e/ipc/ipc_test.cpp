// Page calls through the real transport in real webviews: what pages get back, what reaches
// the command handler, and what frames and forged calls cannot do.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/support/panel.hpp"
#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"

using namespace tamvo::test;

namespace {

const std::string kApp = "https://app.tamvo.localhost";
// Used with the label main, which is admitted for kApp, to show that a label alone does not open
// the interface.
const std::string kElsewhere = "https://elsewhere.localhost";

// The shape t.call settles to in a plan. A rejection arrives as data too, so a plan runs on after
// a refused call and one report can carry many outcomes.
Json ok(Json value) { return Json{{"ok", true}, {"value", std::move(value)}}; }
Json refused(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

class Ipc : public ::testing::Test {
 protected:
  // One window per "label=address" argument.
  void start(const std::vector<std::string>& windows, const std::string& eval = {}) {
    ProgramOptions options;
    options.program = IPC_TEST_APP;
    options.args = windows;
    options.env = {{"LANG", "C.UTF-8"}};
    // The variable stays unset when there is no script, because the program tests only for its
    // presence: an empty value would still hook every window's load.
    if (!eval.empty()) options.env["IPC_TEST_EVAL"] = eval;
    program_ = std::make_unique<Program>(sandbox_, std::move(options));
  }

  static std::string page(const std::string& origin, const std::string& plan) {
    return origin + "/app/ipc?plan=" + plan;
  }

  Json report(const std::string& plan, const std::string& name) {
    // A plan that throws midway never gets to its final report, so it shows up here as a timeout
    // after 30 seconds.
    auto value = StandIn::wait_report(plan, name, 30s);
    if (!value) {
      auto all = StandIn::reports(plan);
      // The failure is non-fatal because gtest's fatal macros need a function returning void. The
      // caller goes on with a null value, and its comparisons then fail as well.
      ADD_FAILURE() << "no report " << name << " of " << plan << "; reports: " << all.dump()
                    << "\nstderr: " << (program_ ? program_->stderr_text() : "");
      return Json();
    }
    return *value;
  }

  // Declared before program_ so that it is destroyed after it: the program was started with this
  // sandbox and must end first.
  Sandbox sandbox_;
  std::unique_ptr<Program> program_;
};

TEST_F(Ipc, AdmittedPageGetsRepliesRejectionsAndSendsBytes) {
  const std::string plan = unique_id("ipc-calls");
  // Long strings are compared inside the page, so the report carries only true or false. Wide
  // holds 80000 characters but takes 160000 bytes in UTF-8, so a length counted in the wrong unit
  // would damage it or the fields sent beside it.
  StandIn::set_plan(plan, R"(
const r = {};
r.json = await t.call('echo', {a: 1, s: 'h\u00e9llo \u{1F600}', n: [1.5, -2, null]});
const big = 'x'.repeat(300000);
const echoed = await t.call('echo', {data: big});
r.big = echoed.ok && echoed.value.json.data === big;
const wide = '\u0641\u00e9'.repeat(40000);
const mixed = await t.call('echo', {data: wide, filename: 'a.bin', total: 2, more: [1, {b: null}]});
r.mixed = mixed.ok && mixed.value.json.data === wide &&
          JSON.stringify(mixed.value.json.more) === '[1,{"b":null}]' &&
          mixed.value.json.filename === 'a.bin' && mixed.value.json.total === 2;
r.lone = await t.call('echo', {data: 'x'.repeat(70000) + '\ud800'});
const proto = await t.call('echo', JSON.parse('{"__proto__": {"a": 1}, "data": "' + 'y'.repeat(70000) + '"}'));
r.proto = proto.ok && Object.keys(proto.value.json).sort().join() === '__proto__,data';
r.big_fn = await t.call('echo', {data: big, f: () => 1});
r.bytes = await t.call('echo', new Uint8Array([0, 1, 254, 255]));
r.buffer = await t.call('echo', new Uint8Array([7, 8]).buffer);
r.unknown = await t.call('tts_stopx');
r.granted_without_handler = await t.call('zuvi_devtools');
r.tray = await t.call('plugin:tray|new');
r.tray_wrapper = await __TAMVO__.tray.new({}).then(() => 'resolved', (e) => e);
r.not_granted = await t.call('plugin:window|close');
r.event_bad = await t.call('plugin:event|listen', {event: 'bad name', handler: 1});
r.fn = await t.call('echo', {f: function () {}});
r.sym = await t.call('echo', {s: Symbol('x')});
r.node = await t.call('echo', {n: document.body});
const cycle = {}; cycle.a = cycle; cycle.b = cycle; cycle.c = [cycle, cycle];
const cycled = await t.call('echo', cycle);
r.cycle = !cycled.ok && cycled.error.startsWith('invoke arguments must be JSON: ');
r.later = await t.call('reply_later');
r.dropped = await t.call('drop');
r.thrown = await t.call('throw');
r.internal = await window.__TAMVO_INTERNALS__.invoke('echo', {x: 1});
r.no_args = await t.call('echo');
await t.report('results', r);
)");
  start({"main=" + page(kApp, plan)});
  Json r = report(plan, "results");
  EXPECT_EQ(r["json"],
            ok({{"json", {{"a", 1}, {"s", "h\u00e9llo \U0001F600"}, {"n", {1.5, -2, nullptr}}}}}));
  EXPECT_EQ(r["big"], true);
  EXPECT_EQ(r["mixed"], true);
  EXPECT_EQ(r["proto"], true);
  // JSON.stringify writes the lone surrogate as an escape, so the page sends it without complaint
  // and the refusal comes from the parser on the other side.
  EXPECT_EQ(r["lone"], refused("IPC call refused: invalid JSON: unpaired surrogate escape"));
  // Plain JSON.stringify would silently drop a key holding a function; the exact text shows that
  // the call is rejected instead, for a long payload here and a short one below.
  EXPECT_EQ(r["big_fn"],
            refused("invoke arguments must be JSON: a function at key \"f\" cannot be sent"));
  // 254 and 255 never occur in valid UTF-8, so these bytes would not survive being handled as
  // text.
  EXPECT_EQ(r["bytes"], ok({{"bytes", {0, 1, 254, 255}}}));
  EXPECT_EQ(r["buffer"], ok({{"bytes", {7, 8}}}));
  // This name passes the access check and reaches the handler, which returns false for it. The
  // window close call below is stopped earlier and so gets a different text.
  EXPECT_EQ(r["unknown"], refused("Command tts_stopx not found"));
  EXPECT_EQ(r["granted_without_handler"], refused("Command zuvi_devtools not found"));
  EXPECT_EQ(r["tray"], refused("plugin tray not found"));
  EXPECT_EQ(r["tray_wrapper"], "plugin tray not found");
  EXPECT_EQ(r["not_granted"], refused("Command plugin:window|close not allowed by ACL"));
  EXPECT_EQ(r["event_bad"], refused("invalid event name"));
  EXPECT_EQ(r["fn"],
            refused("invoke arguments must be JSON: a function at key \"f\" cannot be sent"));
  EXPECT_EQ(r["sym"],
            refused("invoke arguments must be JSON: a Symbol at key \"s\" cannot be sent"));
  EXPECT_EQ(r["node"],
            refused("invoke arguments must be JSON: a DOM object at key \"n\" cannot be sent"));
  EXPECT_EQ(r["cycle"], true);
  EXPECT_EQ(r["later"], ok("from a worker"));
  // The handler returned true but let its reply go unanswered; the page's promise must still
  // settle, or the plan would hang at this call.
  EXPECT_EQ(r["dropped"], refused("command ended without a reply"));
  EXPECT_EQ(r["thrown"], refused("command throw failed: boom"));
  // The internal invoke resolves to the bare value, without the ok wrapper that t.call adds.
  EXPECT_EQ(r["internal"], (Json{{"json", {{"x", 1}}}}));
  EXPECT_EQ(r["no_args"], ok({{"json", Json::object()}}));

  // Refused calls never reached the handler.
  const std::string out = program_->stdout_text();
  EXPECT_EQ(out.find("call plugin:"), std::string::npos) << out;
  // Proves that the log does record calls; without it, the absence checked above would also hold
  // for an empty log.
  EXPECT_NE(out.find("call tts_stopx main"), std::string::npos) << out;
}

TEST_F(Ipc, EventsFromTheShellAndFromPagesReachListeners) {
  const std::string plan = unique_id("ipc-events");
  // Marker events act as fences. Once the first has arrived, the events emitted before it should
  // be in got, and only then is the listener removed. The second follows the event sent after
  // unlisten, which would have shown up by then. The until helper gives up after 500 waits of 10
  // ms without an error, so the marker count is reported too.
  StandIn::set_plan(plan, R"(
const got = [];
const until = async (cond) => { for (let i = 0; i < 500 && !cond(); i++) await new Promise((d) => setTimeout(d, 10)); };
const un = await __TAMVO__.event.listen('tamvo://test-event', (e) => got.push(e));
await __TAMVO__.event.once('once', (e) => got.push(['once', e.payload]));
let marker = 0;
await __TAMVO__.event.listen('marker', () => marker++);
await t.call('emit_native', {event: 'tamvo://test-event', payload: {received: 5, total: null}});
await t.call('emit_native', {event: 'once', payload: 1});
await t.call('emit_native', {event: 'once', payload: 2});
await t.call('emit_native', {label: 'other', event: 'tamvo://test-event', payload: 'not for this window'});
await __TAMVO__.event.emit('tamvo://test-event', 'from the page');
await __TAMVO__.event.emitTo('main', 'tamvo://test-event', 'to main');
await t.call('emit_native', {event: 'marker'});
await until(() => marker === 1);
await un();
await t.call('emit_native', {event: 'tamvo://test-event', payload: 'after unlisten'});
await t.call('emit_native', {event: 'marker'});
await until(() => marker === 2);
await t.report('events', {got: got, marker: marker});
)");
  start({"main=" + page(kApp, plan)});
  Json r = report(plan, "events");
  EXPECT_EQ(r["marker"], 2);
  // The whole array is compared, so order counts and an extra entry fails: a second once event,
  // the one addressed to the label other, or the one after unlisten.
  EXPECT_EQ(r["got"], Json::parse(R"([
    {"name": "tamvo://test-event", "payload": {"received": 5, "total": null}},
    ["once", 1],
    {"name": "tamvo://test-event", "payload": "from the page"},
    {"name": "tamvo://test-event", "payload": "to main"}
  ])"));
}

TEST_F(Ipc, PagesOfTheOwnSchemeCallAsLocal) {
  // The script runs when the page has loaded and sends its outcome through the report command,
  // which the handler prints.
  start({"private-own=tamvo://localhost/index.html"}, R"(
(async () => {
  const r = await __TAMVO__.core.invoke('echo', {origin: location.origin})
      .then((v) => ({ok: v}), (e) => ({error: e}));
  await __TAMVO__.core.invoke('report', r);
})();
)");
  std::string out;
  // Waits for either outcome, since a rejected echo is reported too; the check below then fails at
  // once and prints the error.
  wait_until([&] { return (out = program_->stdout_text()).find("report ") != std::string::npos; },
             30s);
  EXPECT_NE(out.find(R"(report {"ok":{"json":{"origin":"tamvo://localhost"}}})"), std::string::npos)
      << out << program_->stderr_text();
}

TEST_F(Ipc, LabelsAndOriginsTheTablesDoNotAdmitAreRefused) {
  const std::string game = unique_id("ipc-game"), foreign = unique_id("ipc-foreign");
  const std::string probe = R"(
await t.report('probe', [await t.call('echo', {}), await t.call('tts_available'),
                         await t.call('plugin:event|emit', {event: 'x'})]);
)";
  StandIn::set_plan(game, probe);
  StandIn::set_plan(foreign, probe);
  // Each window breaks one half of the rule: the first has an admitted origin under another label,
  // the second an admitted label on another origin.
  start({"tamvo-game=" + page(kApp, game), "main=" + page(kElsewhere, foreign)});
  const Json denied = Json::array({refused("Command echo not allowed by ACL"),
                                   refused("Command tts_available not allowed by ACL"),
                                   refused("Command plugin:event|emit not allowed by ACL")});
  EXPECT_EQ(report(game, "probe"), denied);
  EXPECT_EQ(report(foreign, "probe"), denied);
  // The handler does implement echo, so an empty call log shows that the refusal happened before
  // it.
  EXPECT_EQ(program_->stdout_text().find("call "), std::string::npos);
}

TEST_F(Ipc, FramesAndCallsWithoutTheKeyCannotInvoke) {
  const std::string plan = unique_id("ipc-frames");
  const std::string foreign_frame = plan + "-foreign", own_frame = plan + "-own";
  // What a frame tries: the interface, the handler, its parent's interface, the scheme with a
  // guessed key, and the scheme with no key.
  const std::string frame_plan = R"(
const post = (key) => fetch('tamvo-ipc://localhost/invoke', {method: 'POST',
    headers: Object.assign({'Content-Type': 'application/json', 'Tamvo-Command': 'echo'},
                           key === null ? {} : {'Tamvo-Invoke-Key': key}),
    body: '{}'}).then((r) => r.text(), (e) => 'fetch failed');
await t.report('frame', {
  iface: typeof window.__TAMVO__,
  internals: typeof window.__TAMVO_INTERNALS__,
  handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tamvoIpc),
  parent: (() => { try { return typeof parent.__TAMVO__; } catch (e) { return 'blocked'; } })(),
  guessed: await post('0123456789abcdef0123456789abcdef'),
  keyless: await post(null),
});
)";
  // Both frames run the same plan, so any difference between their reports comes from their
  // origin.
  StandIn::set_plan(foreign_frame, frame_plan);
  StandIn::set_plan(own_frame, frame_plan);
  StandIn::set_plan(plan, std::string(kGoScript) + R"(
const r = {};
r.handler = typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tamvoIpc);
r.forged = await fetch('tamvo-ipc://localhost/invoke', {method: 'POST',
    headers: {'Content-Type': 'application/json', 'Tamvo-Invoke-Key': 'f'.repeat(32), 'Tamvo-Command': 'echo'},
    body: '{}'}).then((x) => x.text(), (e) => 'fetch failed');
// A node of the page's own, offered to the relay after the interface has bound its own.
const fake = document.createElement('tamvo-ipc');
let heard = 0;
fake.addEventListener('tamvo-ipc-bound', () => heard++);
fake.addEventListener('tamvo-ipc-reply', () => heard++);
window.dispatchEvent(new MouseEvent('tamvo-ipc-hello', {relatedTarget: fake}));
fake.dispatchEvent(new CustomEvent('tamvo-ipc-call', {detail: ['0'.repeat(32), 1, 'echo', '{}']}));
r.still_works = await t.call('echo', {after: true});
r.heard = heard;
await t.report('top', r);
// The test authority is accepted per host once a window has loaded a page from it; the test
// says when that has happened.
await go(1);
for (const src of [')" + kElsewhere +
                              R"(/frame?plan=)" + foreign_frame + R"(',
                   ')" + kApp +
                              R"(/frame?plan=)" + own_frame + R"(']) {
  const f = document.createElement('iframe');
  f.src = src;
  document.body.appendChild(f);
}
)");
  const std::string warm = plan + "-warm";
  StandIn::set_plan(warm, "await t.report('loaded', true);");
  start({"main=" + page(kApp, plan), "tamvo-game=" + page(kElsewhere, warm)});
  // Only the arrival matters, so the value is ignored. It must come before go, which lets the main
  // page create its frames, one of them on the host this window has just loaded.
  report(warm, "loaded");
  StandIn::go(plan, 1);
  // The body as fetch reads it: a 0, then the error as a JSON string. Matching it in full also
  // rules out "fetch failed", so the request did get an answer from the scheme.
  const Json refused_key = "0\"IPC call refused: invalid invoke key\"";
  Json top = report(plan, "top");
  EXPECT_EQ(top["handler"], "undefined");
  EXPECT_EQ(top["forged"], refused_key);
  // The fake node was neither bound nor answered, and the real call made after it still works.
  EXPECT_EQ(top["heard"], 0);
  EXPECT_EQ(top["still_works"], ok({{"json", {{"after", true}}}}));

  // A same-origin frame can reach its parent's interface, as any same-origin script can; it
  // then calls as that origin, which it is.
  for (const auto& [frame, parent] :
       {std::pair{foreign_frame, "blocked"}, std::pair{own_frame, "object"}}) {
    SCOPED_TRACE(frame);
    Json r = report(frame, "frame");
    EXPECT_EQ(r["iface"], "undefined");
    EXPECT_EQ(r["internals"], "undefined");
    EXPECT_EQ(r["handler"], "undefined");
    // Reading a property of a cross-origin parent throws, which the plan turns into "blocked".
    EXPECT_EQ(r["parent"], parent);
    EXPECT_EQ(r["guessed"], refused_key);
    EXPECT_EQ(r["keyless"], refused_key);
  }
  // Only the page's own real call reached the handler.
  const std::string out = program_->stdout_text();
  // Equality, not a search: the forged post, the fake node's call and two posts from each frame
  // make six other tries at echo, and any that got through would add a line.
  EXPECT_EQ(out, "call echo main\n");
}

}  // namespace
