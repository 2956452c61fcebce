// The program-catalogue install bridge of the bridge script in the real main window, against
// the real download and install commands, with downloads served by the stand-in host.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <thread>

#include "bridge/bridge_run.hpp"
#include "e2e/support/installer_signature.hpp"
#include "e2e/support/panel.hpp"
#include "e2e/support/wait.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

namespace fs = std::filesystem;

// An AppImage stand-in: a shell script that leaves a mark in its home when started, padded
// with comment lines to `size` bytes.
std::string program_bytes(std::size_t size) {
  std::string bytes = "#!/bin/sh\necho launched > \"$HOME/launched\"\n";
  while (bytes.size() < size) {
    // One byte is held back for the newline, so the padding ends exactly at `size`: with 10 bytes
    // left it adds 9 hashes and a newline, with 1 left a bare newline. A `size` below the script's
    // own length adds nothing and the script is returned whole.
    std::string line(std::min<std::size_t>(63, size - bytes.size() - 1), '#');
    bytes += line + "\n";
  }
  return bytes;
}

class BridgeInstall : public ::testing::Test {
 protected:
  // Serves `bytes` at a path of the web host unique to this test; gives its address.
  std::string serve(const std::string& name, const std::string& bytes, Json extra = {}) {
    std::string path = "/downloads/" + unique_id("dl") + "/" + name;
    Json rule = {{"method", "GET"},
                 {"path", path},
                 {"body", bytes},
                 {"content_type", "application/octet-stream"}};
    // Fields of `extra` replace a default of the same name or join the rule as new ones, as
    // `stall_body_ms` does; without `extra` the loop has nothing to visit.
    for (auto& [k, v] : extra.items()) rule[k] = v;
    StandIn::script(rule);
    return web_address(path);
  }

  // The installer signature of `bytes`, made with the test signing key.
  std::string sign(const std::string& bytes) { return sign_installer(run_.sandbox().root, bytes); }

  // The tests call fs::is_empty() on this directory, which throws when the path does not exist, so
  // those checks also need the directory itself to outlive the downloads.
  fs::path downloads() const { return run_.sandbox().tmp / "tamvo-morvak"; }
  fs::path applications() const { return run_.sandbox().home / "Applications"; }

  // The bridge's replies that the page recorded, in the order they arrived.
  std::vector<Json> replies(const Json& recorded) {
    // Only the data is kept here. The arrival times stay in `recorded`, where the progress check
    // reads them.
    std::vector<Json> out;
    for (const auto& m : recorded) out.push_back(m["data"]);
    return out;
  }
  static std::vector<Json> of(const std::vector<Json>& all, const std::string& op,
                              const std::string& key = {}) {
    // An empty `key` takes every reply with this `op`, which is how the `installed` and `launched`
    // replies are picked, since they are told apart by `id`. The order of arrival is kept, so
    // callers can compare whole sequences.
    std::vector<Json> out;
    for (const auto& r : all) {
      if (r.value("op", "") == op && (key.empty() || r.value("key", "") == key)) out.push_back(r);
    }
    return out;
  }
  static Json state(const std::string& key, const std::string& name) {
    // The tests compare whole objects, so a reply with one field too many fails as well. States
    // that carry a `path` or a `reason` get it added by the test.
    return {{"tamvoMorvakReply", 1}, {"op", "state"}, {"key", key}, {"state", name}};
  }

  BridgeRun run_;
};

// Plan helpers: the bridge's replies, and waiting for an install's last state.
constexpr const char* kHelpers = R"(
const isReply = (d) => d && d.tamvoMorvakReply === 1;
const ended = (key) => (d) => isReply(d) && d.op === 'state' && d.key === key &&
    ['installed', 'failed', 'cancelled'].includes(d.state);
const request = (fields) => window.postMessage(Object.assign({ tamvoMorvak: 1 }, fields), '*');
const recorded = () => t.messages.filter((m) => isReply(m.data)).map((m) => ({ data: m.data, at: m.at }));
)";

TEST_F(BridgeInstall, HelloThenTheWholeInstallWithProgressThenListAndLaunch) {
  // The extra 12345 bytes keep the size off a whole number of MiB, so the transfer cannot come out
  // right by moving full chunks alone.
  const std::size_t size = 32 * 1024 * 1024 + 12345;
  const std::string bytes = program_bytes(size);
  const std::string url = serve("TamvoTool-1.2.3.AppImage", bytes);
  std::string id = unique_id("install-flow");
  Json install = {
      {"op", "install"}, {"key", "tool"}, {"url", url}, {"size", size}, {"signature", sign(bytes)}};
  StandIn::set_plan(id, std::string(kHelpers) + "const install = " + install.dump() + R"(;
// A page that is busy most of the time: every wait of the bridge for the shell lasts about
// 300 ms, so that the download takes long enough for several progress replies.
const busy = setInterval(() => { const end = Date.now() + 300; while (Date.now() < end) {} }, 310);
request(install);
const last = await t.waitFor(ended('tool'), 90000);
clearInterval(busy);
request({ op: 'installed', id: 'list' });
await t.waitFor((d) => isReply(d) && d.op === 'installed');
request({ op: 'launch', id: 'run', path: '"' + last.data.path + '"' });
request({ op: 'launch', id: 'other', path: '/usr/bin/true' });
await t.waitFor((d) => isReply(d) && d.op === 'launched' && d.id === 'run');
await t.waitFor((d) => isReply(d) && d.op === 'launched' && d.id === 'other');
await t.report('replies', recorded());
)");
  run_.start(web_address("/app/morvak-desktop?plan=" + id));
  // The page by itself may wait 90 s for the install to end, so the test has to wait longer than
  // that.
  auto recorded = StandIn::wait_report(id, "replies", 100s);
  ASSERT_TRUE(recorded) << run_.stderr_text() << StandIn::reports(id).dump(1);
  auto all = replies(*recorded);
  ASSERT_FALSE(all.empty());
  // The plan never sends a `hello` request: the bridge greets the page on its own, and does so
  // before any other reply.
  EXPECT_EQ(all[0], (Json{{"tamvoMorvakReply", 1}, {"op", "hello"}, {"ok", true}}));

  const std::string installed_path = (applications() / "TamvoTool-1.2.3.AppImage").string();
  Json installed = state("tool", "installed");
  installed["path"] = installed_path;
  // Comparing the full list fixes the order of the states and also rules out a repeated or an
  // additional one.
  EXPECT_EQ(of(all, "state", "tool"),
            (std::vector<Json>{state("tool", "downloading"), state("tool", "verifying"),
                               state("tool", "installing"), installed}));

  // Progress: each rate is the bytes since the previous reply (or since the response) over the
  // time since then, which is at least 500 ms; those times fit in the download's own time.
  std::vector<Json> progress = of(all, "progress", "tool");
  // Both are page times in milliseconds. Each progress reply overwrites `done_at`, so it ends up
  // as the time of the last one.
  double downloading_at = 0, done_at = 0;
  for (const auto& m : *recorded) {
    if (m["data"] == state("tool", "downloading")) downloading_at = m["at"].get<double>();
    if (m["data"].value("op", "") == "progress") done_at = m["at"].get<double>();
  }
  // The last reply is the closing one with rate 0, which the loop below leaves out. With fewer
  // than two replies that loop would check nothing and the test would pass without having seen a
  // rate.
  ASSERT_GE(progress.size(), 2u) << recorded->dump();
  EXPECT_EQ(progress.back(), (Json{{"tamvoMorvakReply", 1},
                                   {"op", "progress"},
                                   {"key", "tool"},
                                   {"received", size},
                                   {"total", size},
                                   {"rate", 0}}));
  double before = 0, spent = 0;
  // Stops one short of the end because the closing reply's rate of 0 cannot be divided by.
  for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
    const auto& p = progress[i];
    SCOPED_TRACE(p.dump());
    EXPECT_EQ(p["total"], size);
    double received = p["received"].get<double>();
    double rate = p["rate"].get<double>();
    ASSERT_GT(received, before);
    ASSERT_GT(rate, 0);
    // Solves rate = bytes / seconds for the time, in milliseconds: 2097152 new bytes at a rate of
    // 2097152 give 1000 ms, and at 4194304 they give 500 ms, the shortest interval allowed.
    double interval = (received - before) * 1000 / rate;
    EXPECT_GE(interval, 500);
    spent += interval;
    before = received;
  }
  // The page sees the replies up to 300 ms late.
  EXPECT_LE(spent, done_at - downloading_at + 350);

  // The file: installed whole and executable, the download gone.
  const std::string content = read_file(installed_path);
  // EXPECT_TRUE instead of EXPECT_EQ, because a mismatch would otherwise print both contents of 32
  // MiB each.
  EXPECT_TRUE(content == bytes) << "installed copy differs, " << content.size() << " bytes";
  struct stat st {};
  ASSERT_EQ(stat(installed_path.c_str(), &st), 0);
  // The mask drops the file type but keeps the setuid, setgid and sticky bits, so any of those
  // being set fails the check too.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_TRUE(fs::is_empty(downloads()));

  auto listed = of(all, "installed");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], "list");
  // The key is the complete file name, while the name loses only its extension and so still
  // contains the version.
  EXPECT_EQ(listed[0]["apps"], (Json::array({{{"key", "TamvoTool-1.2.3.AppImage"},
                                              {"location", installed_path},
                                              {"name", "TamvoTool-1.2.3"},
                                              {"version", "1.2.3"}}})));

  auto launched = of(all, "launched");
  ASSERT_EQ(launched.size(), 2u);
  // The page sent this path wrapped in double quotes, and it is still recognised as the installed
  // program. The second request names an existing system program and gets the same kind of reply
  // with an error.
  EXPECT_EQ(launched[0], (Json{{"tamvoMorvakReply", 1}, {"op", "launched"}, {"id", "run"}}));
  EXPECT_EQ(launched[1], (Json{{"tamvoMorvakReply", 1},
                               {"op", "launched"},
                               {"id", "other"},
                               {"error", "not a Tamvo program"}}));
  // The reply can arrive before the started script has written its mark, so the test polls for the
  // file instead of looking once.
  EXPECT_TRUE(wait_until([&] { return fs::exists(run_.sandbox().home / "launched"); }, 10s));
}

TEST_F(BridgeInstall, RefusesForeignAddressesChecksTheSizeAndForwardsTheSignature) {
  const std::string host(build::kWebHost);
  const std::string bytes = program_bytes(20000);
  const std::string within = serve("TamvoWithin.AppImage", bytes);
  const std::string beyond = serve("TamvoBeyond.AppImage", bytes);
  const std::string unsigned_url = serve("TamvoUnsigned.AppImage", bytes);
  const std::string package = serve("TamvoTool.deb", bytes);
  // One signature serves several requests because they all deliver the same bytes.
  const std::string signature = sign(bytes);
  // The privilege prompt's stand-in ends by a signal.
  run_.add_program("pkexec", "kill -KILL $$\n");
  std::string id = unique_id("install-rules");
  // The first six requests fail on their address alone, even the one that merely spells out port
  // 443, the default of https. The sizes probe the tolerance from both sides: `within` announces
  // 24096 for 20000 bytes, 4096 off, and passes; `beyond` announces 15903, 4097 off, and fails.
  // `package` gives no size and still reaches its installer, so the size is optional.
  Json requests = Json::array({
      {{"key", "http"}, {"url", "http://" + host + "/downloads/TamvoTool.AppImage"}},
      {{"key", "foreign"}, {"url", "https://elsewhere.localhost/TamvoTool.AppImage"}},
      {{"key", "lookalike"},
       {"url", "https://" + host + ".elsewhere.localhost/TamvoTool.AppImage"}},
      {{"key", "port"}, {"url", "https://" + host + ":443/TamvoTool.AppImage"}},
      {{"key", "user"}, {"url", "https://u@" + host + "/TamvoTool.AppImage"}},
      {{"key", "not text"}, {"url", 5}},
      {{"key", "within"}, {"url", within}, {"size", 20000 + 4096}, {"signature", signature}},
      {{"key", "beyond"}, {"url", beyond}, {"size", 20000 - 4097}, {"signature", signature}},
      {{"key", "unsigned"}, {"url", unsigned_url}, {"size", 20000}},
      {{"key", "package"}, {"url", package}, {"signature", signature}},
  });
  StandIn::set_plan(id, std::string(kHelpers) + "const requests = " + requests.dump() + R"(;
for (const r of requests) request(Object.assign({ op: 'install' }, r));
for (const r of requests) await t.waitFor(ended(r.key), 60000);
await t.report('replies', recorded());
)");
  run_.start(web_address("/app/morvak-desktop?plan=" + id));
  auto recorded = StandIn::wait_report(id, "replies", 90s);
  ASSERT_TRUE(recorded) << run_.stderr_text() << StandIn::reports(id).dump(1);
  auto all = replies(*recorded);

  for (std::string key : {"http", "foreign", "lookalike", "port", "user", "not text"}) {
    Json refused = state(key, "failed");
    refused["reason"] = "not a Tamvo address";
    // A list of exactly one state: the refusal comes without a `downloading` before it.
    EXPECT_EQ(of(all, "state", key), std::vector<Json>{refused});
  }
  auto last = [&](const std::string& key) {
    auto states = of(all, "state", key);
    // A key without any state gives null, which fails the comparison with a message, whereas
    // back() on an empty vector is undefined behaviour.
    return states.empty() ? Json() : states.back();
  };
  Json installed = state("within", "installed");
  installed["path"] = (applications() / "TamvoWithin.AppImage").string();
  EXPECT_EQ(last("within"), installed);
  Json too_far = state("beyond", "failed");
  too_far["reason"] = "size differs from the catalogue";
  EXPECT_EQ(last("beyond"), too_far);
  EXPECT_EQ(of(all, "state", "beyond").size(), 3u);  // downloading, verifying, failed
  Json no_signature = state("unsigned", "failed");
  no_signature["reason"] = "installer signature missing";
  // This request announces the right size, so the missing signature is the only thing left to fail
  // on.
  EXPECT_EQ(last("unsigned"), no_signature);
  Json killed = state("package", "failed");
  // A process killed by a signal has no exit status of its own; the reason shows -1 in its place.
  killed["reason"] = "installer exit -1";
  EXPECT_EQ(last("package"), killed);
  EXPECT_EQ(of(all, "state", "package").size(), 4u);  // downloading, verifying, installing, failed
  // Failed installs leave nothing behind.
  EXPECT_FALSE(fs::exists(applications() / "TamvoBeyond.AppImage"));
  EXPECT_FALSE(fs::exists(applications() / "TamvoUnsigned.AppImage"));
  // This covers the successful install as well as the failed ones: its download must be gone too
  // once the copy is in Applications.
  EXPECT_TRUE(fs::is_empty(downloads()));
}

TEST_F(BridgeInstall, FlushesIn2MiBChunksOneInstallAtATimeAndACancelReleasesTheDownload) {
  // Half of each body arrives, then the host stalls: 1.5 MiB of the small one, 3 MiB of the
  // big one.
  const std::size_t small_size = 3 * 1024 * 1024, big_size = 6 * 1024 * 1024;
  // The stall of 30 s is longer than the 20 s the page waits for each cancelled state, so a
  // download that ends in that time ends through the cancel and not because the rest of the body
  // came.
  Json stall = {{"stall_body_ms", 30000}};
  const std::string small = serve("TamvoSmall.AppImage", program_bytes(small_size), stall);
  const std::string big = serve("TamvoBig.AppImage", program_bytes(big_size), stall);
  std::string id = unique_id("install-cancel");
  // The page halts at go(1) and go(2) until the test releases it with StandIn::go, which gives the
  // test time to look at the files before each cancel is sent.
  StandIn::set_plan(id, std::string(kHelpers) + kGoScript + "const small = " + js(small) +
                            ", big = " + js(big) +
                            R"(;
request({ op: 'install', key: 'small', url: small });
request({ op: 'install', key: 'big', url: big });
await go(1);
request({ op: 'cancel', key: 'small' });
await t.waitFor(ended('small'), 20000);
await go(2);
request({ op: 'cancel', key: 'big' });
await t.waitFor(ended('big'), 20000);
await t.report('replies', recorded());
)");
  run_.start(web_address("/app/morvak-desktop?plan=" + id));
  // Keeps a missing file apart from an empty one: nullopt against 0. The error_code overload
  // matters because the program may remove the file at any moment, and the other overload would
  // throw then.
  auto size_of = [&](const fs::path& file) -> std::optional<std::uintmax_t> {
    std::error_code ec;
    auto n = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return n;
  };
  const fs::path small_file = downloads() / "TamvoSmall.AppImage";
  const fs::path big_file = downloads() / "TamvoBig.AppImage";

  // Less than 2 MiB stays in the page's buffer: the shell's file stays empty. (Nothing tells
  // when the page has read the half, so this one look comes after a second.)
  ASSERT_TRUE(wait_until([&] { return size_of(small_file).has_value(); }, 60s))
      << run_.stderr_text();
  std::this_thread::sleep_for(1s);
  // A missing file would fail here as well, since nullopt does not equal 0.
  EXPECT_EQ(size_of(small_file), 0u);
  // The second install waits for the first.
  EXPECT_FALSE(fs::exists(big_file));
  StandIn::go(id, 1);
  // The cancel releases the shell's download, which removes its file.
  EXPECT_TRUE(wait_until([&] { return !fs::exists(small_file); }, 20s));

  // At 2 MiB and more the page flushes, never more than what arrived.
  ASSERT_TRUE(wait_until([&] { return size_of(big_file).value_or(0) >= 2u * 1024 * 1024; }, 30s))
      << run_.stderr_text();
  // Half of the big body is 3145728 bytes, so the size seen here lies between 2097152 and that.
  EXPECT_LE(size_of(big_file).value_or(0), big_size / 2);
  StandIn::go(id, 2);
  EXPECT_TRUE(wait_until([&] { return !fs::exists(big_file); }, 20s));

  auto recorded = StandIn::wait_report(id, "replies", 30s);
  ASSERT_TRUE(recorded) << run_.stderr_text() << StandIn::reports(id).dump(1);
  auto all = replies(*recorded);
  for (std::string key : {"small", "big"}) {
    auto states = of(all, "state", key);
    // Two states in all: a cancel during the download leads straight to `cancelled`, with no
    // `verifying` in between.
    ASSERT_EQ(states.size(), 2u) << recorded->dump();
    EXPECT_EQ(states[0], state(key, "downloading"));
    EXPECT_EQ(states[1]["state"], "cancelled");
    // The wording of the reason is left open. is_string() has to come first, because
    // get<std::string>() throws on any other type.
    EXPECT_TRUE(states[1]["reason"].is_string() && !states[1]["reason"].get<std::string>().empty());
  }
}

TEST_F(BridgeInstall, ACancelWhileTheInstallerRunsDoesNotStopIt) {
  const std::string bytes = program_bytes(5000);
  const std::string package = serve("TamvoTool.deb", bytes);
  // The privilege prompt's stand-in waits until the test lets it succeed.
  run_.add_program("pkexec", "while [ ! -e \"$HOME/go\" ]; do sleep 0.05; done\nexit 0\n");
  std::string id = unique_id("install-late-cancel");
  Json install = {{"op", "install"}, {"key", "deb"}, {"url", package}, {"signature", sign(bytes)}};
  StandIn::set_plan(id, std::string(kHelpers) + "const install = " + install.dump() + R"(;
request(install);
await t.waitFor((d) => isReply(d) && d.op === 'state' && d.state === 'installing');
request({ op: 'cancel', key: 'deb' });
await t.report('cancelled', true);
await t.waitFor(ended('deb'), 30000);
await t.report('replies', recorded());
)");
  run_.start(web_address("/app/morvak-desktop?plan=" + id));
  // The page reports this only after it has posted the cancel. Creating `go` any earlier could let
  // the installer finish first, and the test would no longer show a cancel during the install.
  ASSERT_TRUE(StandIn::wait_report(id, "cancelled", 60s)) << run_.stderr_text();
  std::ofstream(run_.sandbox().home / "go") << "";
  auto recorded = StandIn::wait_report(id, "replies", 30s);
  ASSERT_TRUE(recorded) << run_.stderr_text() << StandIn::reports(id).dump(1);
  Json installed = state("deb", "installed");
  // A package has no single installed file to point at, so its path is empty, unlike that of an
  // AppImage.
  installed["path"] = "";
  auto states = of(replies(*recorded), "state", "deb");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), installed);
}

TEST_F(BridgeInstall, InactiveOffTheCataloguePathAndForFramesOrATextMarker) {
  std::string id = unique_id("install-inactive");
  StandIn::set_plan(id, std::string(kHelpers) + R"(
if (location.pathname === '/app/morvak-desktop/sub') {
  await t.frame('/bridge/poster?m=' + encodeURIComponent(JSON.stringify([{ tamvoMorvak: 1, op: 'hello' }])));
  window.postMessage({ tamvoMorvak: '1', op: 'hello' }, '*');
  request({ op: 'hello!' });
  request({ op: 'installed', id: 'after' });
  await t.waitFor((d) => isReply(d) && d.op === 'installed');
  await t.report('sub', recorded().map((m) => m.data));
  location.href = '/app/morvak-desktopx?plan=' + t.plan;
  return;
}
request({ op: 'hello' });
await t.call('tamvo_morvak_installed', {});
await t.sleep(200);
await t.report('x', recorded().map((m) => m.data));
)");
  // The start path lies below the catalogue path, where the bridge is still active; the plan later
  // moves on to a path that merely begins with the same letters.
  run_.start(web_address("/app/morvak-desktop/sub?plan=" + id));
  auto sub = StandIn::wait_report(id, "sub", 60s);
  ASSERT_TRUE(sub) << run_.stderr_text() << StandIn::reports(id).dump(1);
  // The single `hello` is the bridge's own greeting. The frame's message, the text marker '1' and
  // the unknown op `hello!` add nothing. The `installed` request is sent last, so its reply marks
  // the point where the earlier ones have had their chance.
  EXPECT_EQ(*sub, (Json::array({{{"tamvoMorvakReply", 1}, {"op", "hello"}, {"ok", true}},
                                {{"tamvoMorvakReply", 1},
                                 {"op", "installed"},
                                 {"id", "after"},
                                 {"apps", Json::array()}}})));
  auto other = StandIn::wait_report(id, "x", 60s);
  ASSERT_TRUE(other) << StandIn::reports(id).dump(1);
  // Off the catalogue path even the greeting is missing. The page makes a command call and sleeps
  // 200 ms before it reports, so a late reply would still have been recorded.
  EXPECT_EQ(*other, Json::array());
}

}  // namespace
}  // namespace tamvo::test
