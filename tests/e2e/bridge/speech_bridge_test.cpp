// The speech bridge of the bridge script in the real main window, with a recorder in place of
// the speech client: which window messages are spoken, how, and when pings are answered.
#include <gtest/gtest.h>

#include <set>

#include "bridge/bridge_run.hpp"
#include "e2e/support/wait.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

using Call = std::vector<std::string>;

// The speaking calls ("-r" …), without the stop calls that precede each of them.
std::vector<Call> spoken(const BridgeRun& run) {
  // Keeps the order in which the calls were recorded, and keeps duplicates, so callers can still
  // compare sizes to find a text that was spoken twice.
  std::vector<Call> out;
  for (auto& call : run.speech_calls()) {
    // The emptiness test must come first, because call[0] on a call without arguments would read
    // past the end of the vector.
    if (!call.empty() && call[0] == "-r") out.push_back(call);
  }
  return out;
}

// The text is the final argument of a speaking call, after "--", so comparing back() is enough. It
// is a comparison of the whole argument: "last" does not match "the last one".
bool has_text(const std::vector<Call>& calls, const std::string& text) {
  for (const auto& call : calls) {
    if (!call.empty() && call.back() == text) return true;
  }
  return false;
}

// The page's first ping: once it is answered, the bridge's availability check has finished.
constexpr const char* kFirstPing = R"(
const isPong = (d) => d && d.type === 'tamvo.tts.pong';
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
await t.waitFor(isPong);
)";

// The page posts from frames, from a sandbox and from itself, and the complete set of speaking
// calls is then compared. A message that should have been dropped therefore fails the test just as
// a missing one does, without being looked for by name.
TEST(BridgeSpeech, SpeaksTrustedOriginsOnlyWithTheTextLanguageAndRateRules) {
  BridgeRun run;
  run.record_speech();
  std::string id = unique_id("speech-origins");
  const std::string domain(build::kDomain);
  // Each frame posts one speak message whose text names where it comes from.
  // (Pages of the platform are https only, and an http frame in them is blocked as mixed
  // content; so the frames here are https.)
  std::vector<std::pair<std::string, bool>> frames = {
      {"https://sub." + domain, true},
      {"https://a.b." + domain, true},
      {"https://" + domain, true},
      {"https://localhost", true},
      {"https://elsewhere.localhost", false},
      {"https://x" + domain, false},
  };
  // The page gets the origins without their flags; which of them may speak is known here alone.
  // The pairs probe the edges of the match: a domain with "x" glued to its front has the right
  // ending but no dot before it, and a name below localhost is not localhost.
  Json list = Json::array();
  for (const auto& [origin, trusted] : frames) list.push_back(origin);
  // The ping comes before the frames, so that no speak message is posted while the availability
  // check is still pending. JSON text is also valid script, which lets the list be pasted in as an
  // array literal.
  StandIn::set_plan(id, "const frames = " + list.dump() + ";\nif (!t.visit(" + js(web_address("")) +
                            ", frames)) return;\n" + kFirstPing + R"(
for (const origin of frames) {
  const m = JSON.stringify([{ type: 'tamvo.tts.speak', text: 'from ' + origin }]);
  await t.frame(origin + '/bridge/poster?m=' + encodeURIComponent(m));
}
// A sandboxed frame has an opaque origin, which is trusted by nothing.
const script = "parent.postMessage({ type: 'tamvo.tts.speak', text: 'from a sandbox' }, '*');" +
               "parent.postMessage({ posterDone: true }, '*');";
await t.frame(null, { sandbox: 'allow-scripts', srcdoc: '<script>' + script + '</' + 'script>' });
const own = [
  { type: 'tamvo.tts.speak', text: '  ' + 'x'.repeat(498) },
  { type: 'tamvo.tts.speak', text: '      ' },
  { type: 'tamvo.tts.speak', text: '  padded words \n' },
  { type: 'tamvo.tts.speak', text: 'rate three', rate: 3 },
  { type: 'tamvo.tts.speak', text: 'rate zero', rate: 0 },
  { type: 'tamvo.tts.speak', text: 'rate as text', rate: '1.5' },
  { type: 'tamvo.tts.speak', text: 'rate half in English', rate: 0.5, lang: 'en-US' },
  { type: 'tamvo.tts.speak', text: 'rate two', rate: 2, lang: 'de_DE' },
  { type: 'tamvo.tts.speak', text: 'empty language', lang: '' },
  { type: 'tamvo.tts.speak', text: 'y'.repeat(399) + '\u{1F600}' },
  { type: 'tamvo.tts.speak', text: 5 },
  { type: 'tamvo.tts.speak' },
  { type: 'tamvo.tts.speakx', text: 'another type' },
  { type: 'other', text: 'not speech' },
  'tamvo.tts.speak',
  null,
  { type: 'tamvo.tts.speak', text: 'last' },
];
for (const m of own) window.postMessage(m, '*');
await t.report('posted', true);
)");
  run.start(web_address("/bridge/page?plan=" + id));
  // The message "last" is posted after the others and serves as the end mark: once it is recorded,
  // the messages before it have had their turn and the calls can be compared.
  ASSERT_TRUE(wait_until([&] { return has_text(spoken(run), "last"); }, 60s))
      << run.stderr_text() << StandIn::reports(id).dump(1);

  // Cutting comes before trimming: two spaces and 498 x make 500 units, the first 400 hold 398 x,
  // and trimming leaves those. Rates become percentages around 1, so 0.5 gives -50 and 2 gives
  // 100, while 3, 0 and the string '1.5' fall back to 0. A language is kept up to its "-" or "_";
  // a missing one becomes fa, but an empty one stays empty. Blank, numeric and missing texts have
  // no entry here because nothing is spoken for them.
  std::set<Call> expected = {
      {"-r", "0", "-l", "fa", "--", std::string(398, 'x')},
      {"-r", "0", "-l", "fa", "--", "padded words"},
      {"-r", "0", "-l", "fa", "--", "rate three"},
      {"-r", "0", "-l", "fa", "--", "rate zero"},
      {"-r", "0", "-l", "fa", "--", "rate as text"},
      {"-r", "-50", "-l", "en", "--", "rate half in English"},
      {"-r", "100", "-l", "de", "--", "rate two"},
      {"-r", "0", "-l", "", "--", "empty language"},
      // Cut at 400 code units, without the half of the last character.
      {"-r", "0", "-l", "fa", "--", std::string(399, 'y')},
      {"-r", "0", "-l", "fa", "--", "last"},
  };
  for (const auto& [origin, trusted] : frames) {
    if (trusted) expected.insert({"-r", "0", "-l", "fa", "--", "from " + origin});
  }
  auto calls = spoken(run);
  std::set<Call> got(calls.begin(), calls.end());
  // The set swallows duplicates and the order of the calls, so a text spoken twice would show up
  // only in this comparison of sizes.
  EXPECT_EQ(calls.size(), got.size()) << "a message was spoken twice";
  EXPECT_EQ(got, expected);
}

// The page counts pongs around the moment when the check ends, then the recorded calls show which
// of its two stops got through.
TEST(BridgeSpeech, PingsAndStopsFollowTheFirstAvailabilityCheck) {
  BridgeRun run;
  run.record_speech();
  std::string id = unique_id("speech-ping");
  StandIn::set_plan(id, R"(
const isPong = (d) => d && d.type === 'tamvo.tts.pong';
const pongs = () => t.data().filter(isPong).length;
// Before any check: the stop is dropped, and the second ping finds the check pending.
window.postMessage({ type: 'tamvo.tts.stop' }, '*');
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
await t.waitFor(isPong);
// A round trip of the page's own after the bridge's check: any answer to the second ping
// would have been posted by now.
await t.call('tts_available', {});
await t.sleep(200);
const afterTwo = pongs();
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
await t.waitFor((d, m) => isPong(d) && t.data().filter(isPong).length === afterTwo + 1);
window.postMessage({ type: 'tamvo.tts.stop' }, '*');
window.postMessage({ type: 'tamvo.tts.speak', text: 'after the stop' }, '*');
await t.report('pongs', { afterTwo: afterTwo, desktop: window.__TAMVO_DESKTOP__ === true });
)");
  run.start(web_address("/bridge/page?plan=" + id));
  auto pongs = StandIn::wait_report(id, "pongs", 60s);
  ASSERT_TRUE(pongs) << run.stderr_text() << StandIn::reports(id).dump(1);
  // Two pings were posted before the check had ended, yet one pong came back. The third ping, sent
  // afterwards, must raise the count to two before the page reports at all.
  EXPECT_EQ((*pongs)["afterTwo"], 1);
  EXPECT_EQ((*pongs)["desktop"], true);
  // The page reports right after posting its last messages, without waiting for the speech, so the
  // recorder has to be polled here.
  ASSERT_TRUE(wait_until([&] { return has_text(spoken(run), "after the stop"); }, 30s));
  // One stop from the page's stop, one from the speak; none from the stop before the check.
  std::vector<Call> expected = {{"-C"}, {"-C"}, {"-r", "0", "-l", "fa", "--", "after the stop"}};
  // The raw calls are compared as a list, not through spoken(), because the number of stops and
  // their place before the speech are what is being checked.
  EXPECT_EQ(run.speech_calls(), expected);
}

TEST(BridgeSpeech, WithoutTheSpeechClientPingsGetNoAnswer) {
  int status = 0;
  // No recorder is installed in this test, so the result depends on the machine: which exits with
  // 0 if it finds the real client, and then pings could rightly be answered.
  run_capture({"which", "spd-say"}, &status);
  if (status == 0) GTEST_SKIP() << "spd-say is installed on this machine";
  BridgeRun run;
  std::string id = unique_id("speech-none");
  StandIn::set_plan(id, R"(
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
const own = await t.call('tts_available', {});
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
await t.sleep(300);
const pongs = t.data().filter((d) => d && d.type === 'tamvo.tts.pong').length;
await t.report('pongs', { own: own, pongs: pongs });
)");
  run.start(web_address("/bridge/page?plan=" + id));
  auto pongs = StandIn::wait_report(id, "pongs", 60s);
  ASSERT_TRUE(pongs) << run.stderr_text() << StandIn::reports(id).dump(1);
  // The command itself succeeds and says false. Its answer also shows that an availability check
  // could run to its end before the second ping was sent.
  EXPECT_EQ((*pongs)["own"], (Json{{"ok", true}, {"value", false}}));
  EXPECT_EQ((*pongs)["pongs"], 0);
}

// The main window first gets a pong of its own, which shows that speech works in this run; the
// silence in the window it opens is then due to that window and not to a missing client.
TEST(BridgeSpeech, AGameWindowNeverGetsAPong) {
  BridgeRun run;
  run.record_speech();
  std::string id = unique_id("speech-main");
  std::string game = unique_id("speech-game");
  StandIn::set_plan(id, std::string(kFirstPing) +
                            "const url = " + js(web_address("/bridge/page?plan=" + game)) + R"(;
await t.report('opened', await t.call('tamvo_open_window', { url: url }));
)");
  // This plan belongs to the second window and has its own id, so its reports are kept apart from
  // those of the page that opens it.
  StandIn::set_plan(game, R"(
const isPong = (d) => d && d.type === 'tamvo.tts.pong';
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
// Refused like the bridge's own check, which went first.
const own = await t.call('tts_available', {});
window.postMessage({ type: 'tamvo.tts.ping' }, '*');
window.postMessage({ type: 'tamvo.tts.speak', text: 'from the game' }, '*');
await t.sleep(300);
await t.report('pongs', { own: own, pongs: t.data().filter(isPong).length });
)");
  run.start(web_address("/bridge/page?plan=" + id));
  auto opened = StandIn::wait_report(id, "opened", 60s);
  ASSERT_TRUE(opened) << run.stderr_text() << StandIn::reports(id).dump(1);
  EXPECT_EQ((*opened)["ok"], true) << opened->dump();
  auto pongs = StandIn::wait_report(game, "pongs", 60s);
  ASSERT_TRUE(pongs) << run.stderr_text() << StandIn::reports(game).dump(1);
  // The bridge runs there too (the further window's init script carries it).
  EXPECT_EQ((*StandIn::wait_report(game, "globals", 1s))["desktop"], true);
  // Here the command is refused outright, unlike the run without a client, where it succeeds with
  // the value false.
  EXPECT_EQ((*pongs)["own"]["ok"], false);
  EXPECT_EQ((*pongs)["pongs"], 0);
  // The page slept for 300 ms between posting this text and sending the report awaited above, so a
  // call for it would have had time to be recorded.
  EXPECT_FALSE(has_text(spoken(run), "from the game"));
}

}  // namespace
}  // namespace tamvo::test
