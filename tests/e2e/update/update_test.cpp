// The self-update from a real page: a download streamed in base64 chunks with its progress
// events, the refusals the page sees, and a signed installer that starts before the program
// leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "e2e/support/installer_signature.hpp"
#include "e2e/support/panel.hpp"
#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"

using namespace tamvo::test;
namespace fs = std::filesystem;

namespace {

// Page helpers: base64 of bytes, and a wait for a condition.
constexpr const char* kPageHelpers = R"(
const b64 = (u8) => {
  let s = '';
  for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode.apply(null, u8.subarray(i, i + 0x8000));
  return btoa(s);
};
const until = async (cond, ms) => {
  const end = Date.now() + ms;
  while (!cond() && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
};
)";

class Update : public ::testing::Test {
 protected:
  // Stores the plan on the host before the program starts, because the program is launched
  // straight onto the address that names it. A second call in one test replaces the earlier
  // program.
  void start(const std::string& plan, const std::string& script,
             std::map<std::string, std::optional<std::string>> env = {}) {
    StandIn::set_plan(plan, std::string(kPageHelpers) + script);
    ProgramOptions options = panel_program(plan);
    // insert() skips keys that are already there, so a LANG in `env` has no effect while a PATH is
    // added.
    options.env.insert(env.begin(), env.end());  // the locale stays C.UTF-8
    program_ = std::make_unique<Program>(sandbox_, std::move(options));
  }

  std::string sign(const std::string& bytes) { return sign_installer(sandbox_.root, bytes); }

  // Lies below the TMPDIR that the sandbox gives the program; the paths expected in the page's
  // replies are built from it.
  fs::path downloads() const { return sandbox_.tmp / "tamvo-update"; }

  Sandbox sandbox_;
  // Declared after sandbox_ and so destroyed before it: the process group is ended before its
  // directory is removed.
  std::unique_ptr<Program> program_;
};

TEST_F(Update, StreamedDownloadArrivesWholeWithOneProgressEventPerChunk) {
  const std::string plan = unique_id("update-stream");
  // The data comes from a shift-and-xor generator with a fixed seed, so each run sends the same
  // bytes, and a lost, repeated or swapped chunk would change the digest. The two calls in
  // `before` come ahead of any begin. The file name carries "../" to show that the file still
  // lands directly in downloads().
  start(plan, R"(
const N = 50 * 1024 * 1024, CHUNK = 2 * 1024 * 1024;
const data = new Uint8Array(N);
let x = 0x9e3779b9;
for (let i = 0; i < N; i += 4) {
  x ^= x << 13; x ^= x >>> 17; x ^= x << 5;
  data[i] = x & 255; data[i + 1] = (x >>> 8) & 255; data[i + 2] = (x >>> 16) & 255; data[i + 3] = (x >>> 24) & 255;
}
const events = [];
await __TAMVO__.event.listen('tamvo://update-progress', (e) => events.push(JSON.stringify(e.payload)));
const before = [await t.call('tamvo_update_chunk', {data: 'QUJD'}), await t.call('tamvo_update_install', {})];
const begin = await t.call('tamvo_update_begin', {filename: '../Tool-2.0.AppImage', total: N});
const received = [];
for (let off = 0; off < N; off += CHUNK) received.push((await t.call('tamvo_update_chunk', {data: b64(data.subarray(off, off + CHUNK))})).value);
await until(() => events.length >= 25, 20000);
const digest = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data)), (b) => b.toString(16).padStart(2, '0')).join('');
const bad = await t.call('tamvo_update_chunk', {data: 'QU-D'});
await t.report('stream', {before, begin, received, events: events.slice(), digest, bad});

// Announced 1000 bytes, 900 arrived; then no total at all; then nothing at all.
events.length = 0;
await t.call('tamvo_update_begin', {filename: 'Short.AppImage', total: 1000});
await t.call('tamvo_update_chunk', {data: b64(new Uint8Array(900))});
const mismatch = await t.call('tamvo_update_install', {});
await t.call('tamvo_update_begin', {filename: 'Open.AppImage'});
await t.call('tamvo_update_chunk', {data: b64(new Uint8Array(3))});
await until(() => events.length >= 2, 10000);
await t.call('tamvo_update_begin', {filename: 'Empty.AppImage'});
const empty = await t.call('tamvo_update_install', {});
await t.report('checks', {mismatch, empty, events: events.slice()});
)");
  auto stream = StandIn::wait_report(plan, "stream", 120s);
  ASSERT_TRUE(stream) << program_->stderr_text();
  const Json no_download = {{"ok", false}, {"error", "no download in progress"}};
  EXPECT_EQ((*stream)["before"], Json::array({no_download, no_download}));
  const fs::path file = downloads() / "Tool-2.0.AppImage";
  EXPECT_EQ((*stream)["begin"], (Json{{"ok", true}, {"value", file.string()}}));
  // 52428800 bytes in chunks of 2097152 make exactly 25. Each reply holds the running total, so
  // the last one equals the full size.
  ASSERT_EQ((*stream)["received"].size(), 25u);
  EXPECT_EQ((*stream)["received"][0], 2097152);
  EXPECT_EQ((*stream)["received"][24], 52428800);
  // One event per chunk, its keys in their fixed order.
  ASSERT_EQ((*stream)["events"].size(), 25u);
  // The page turned each payload into text, so this compares the order of the keys too, which
  // parsed objects would not show. The first chunk is 2097152 of 52428800 bytes, or 4 percent.
  EXPECT_EQ((*stream)["events"][0], R"({"received":2097152,"total":52428800,"percent":4})");
  EXPECT_EQ((*stream)["events"][24], R"({"received":52428800,"total":52428800,"percent":100})");
  // The '-' is not in the standard base64 alphabet.
  EXPECT_EQ((*stream)["bad"], (Json{{"ok", false}, {"error", "bad base64"}}));

  int status = -1;
  // Hashes the file on disk after the bad chunk was refused, so the match also shows that the
  // refusal added nothing to it. The page may already be on its next downloads by now, which have
  // other names.
  const std::string sum = run_capture({"sha256sum", file.string()}, &status);
  EXPECT_EQ(status, 0);
  // sha256sum prints 64 hex digits before the file name.
  EXPECT_EQ(sum.substr(0, 64), (*stream)["digest"].get<std::string>());

  auto checks = StandIn::wait_report(plan, "checks", 60s);
  ASSERT_TRUE(checks) << program_->stderr_text();
  // 900 of 1000 announced bytes still report 90 percent, and only the install is refused. A begin
  // without a total reports total 0 and percent -1, and the download without chunks adds no event.
  EXPECT_EQ((*checks)["mismatch"], (Json{{"ok", false}, {"error", "size mismatch"}}));
  EXPECT_EQ((*checks)["empty"], (Json{{"ok", false}, {"error", "incomplete download"}}));
  EXPECT_EQ((*checks)["events"], Json::array({R"({"received":900,"total":1000,"percent":90})",
                                              R"({"received":3,"total":0,"percent":-1})"}));
}

TEST_F(Update, SignedInstallerStartsAndTheProgramLeavesTamperedOnesNever) {
  // Both the opener and the installer append to this one file, so its content tells which of them
  // ran, how often and with what arguments.
  const fs::path marker = sandbox_.root / "installer-ran";
  const fs::path bin = sandbox_.root / "bin";
  fs::create_directories(bin);
  // The desktop's opener stands outside the system: a recorder of its arguments.
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf 'xdg-open %s\\n' \"$@\" >> \"" +
                                         marker.string() + "\"\n";
  fs::permissions(bin / "xdg-open", fs::perms(0755));
  // "$#" records the number of arguments, so "installer 0" means it was started with none.
  const std::string installer =
      "#!/bin/sh\nprintf 'installer %s\\n' \"$#\" >> \"" + marker.string() + "\"\n";
  const std::string signature = sign(installer);
  // An added shell comment changes the bytes but not the behaviour: if this version ran, it would
  // leave the same trace in the marker.
  const std::string tampered = installer + "# changed\n";

  const std::string plan = unique_id("update-install");
  // Dumped as JSON, the scripts become a valid JavaScript object, with their quotes and line
  // breaks escaped.
  Json page = {{"installer", installer}, {"tampered", tampered}, {"signature", signature}};
  // The unsigned try reuses the download of the tampered one, so its "signature missing" answer
  // also shows that a refused install leaves the download in progress. `bin` comes first in PATH,
  // so the recorder is found before a real xdg-open.
  start(plan, "const p = " + page.dump() + R"(;
const enc = (s) => b64(new TextEncoder().encode(s));
const tries = {};
await t.call('tamvo_update_begin', {filename: 'Tool.AppImage'});
await t.call('tamvo_update_chunk', {data: enc(p.tampered)});
tries.tampered = await t.call('tamvo_update_install', {signature: p.signature});
tries.unsigned = await t.call('tamvo_update_install', {});
await t.call('tamvo_update_begin', {filename: 'tool.deb'});
await t.call('tamvo_update_chunk', {data: enc(p.installer)});
tries.deb = await t.call('tamvo_update_install', {signature: p.signature});
await t.report('refusals', tries);
)",
        {{"PATH", bin.string() + ":" + std::getenv("PATH")}});
  auto refusals = StandIn::wait_report(plan, "refusals", 60s);
  ASSERT_TRUE(refusals) << program_->stderr_text();
  EXPECT_EQ((*refusals)["tampered"],
            (Json{{"ok", false}, {"error", "installer signature invalid"}}));
  EXPECT_EQ((*refusals)["unsigned"],
            (Json{{"ok", false}, {"error", "installer signature missing"}}));
  // A package goes to the desktop's opener; the program then leaves with status 0.
  EXPECT_EQ((*refusals)["deb"],
            (Json{{"ok", true}, {"value", (downloads() / "tool.deb").string()}}));
  // wait_exit() gives nullopt on timeout, which does not equal 0, so a program that stays also
  // fails here.
  EXPECT_EQ(program_->wait_exit(30s), 0) << program_->stderr_text();
  // The opener is a process of its own and may write its line after the program has left, hence
  // the polling.
  EXPECT_TRUE(wait_until([&] { return fs::exists(marker); }, 10s));
  // Comparing the whole file also rules out an "installer" line from the tampered script.
  EXPECT_EQ(read_file(marker), "xdg-open " + (downloads() / "tool.deb").string() + "\n");
  // The tampered AppImage was never made executable nor started.
  struct stat st {};
  // stat() must succeed, so the refused file is expected to remain on disk; 0111 covers the
  // execute bits of owner, group and others.
  ASSERT_EQ(stat((downloads() / "Tool.AppImage").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0111, 0u);

  // A signed AppImage becomes 0755 and runs, the reply arrives, then the program leaves.
  fs::remove(marker);
  const std::string plan2 = unique_id("update-appimage");
  // Uses the same sandbox and file name as the tampered download, so the new begin has to replace
  // those leftover bytes for the signature to match.
  start(plan2, "const p = " + page.dump() + R"(;
await t.call('tamvo_update_begin', {filename: 'Tool.AppImage'});
await t.call('tamvo_update_chunk', {data: b64(new TextEncoder().encode(p.installer))});
await t.report('install', await t.call('tamvo_update_install', {signature: p.signature}));
)");
  auto install = StandIn::wait_report(plan2, "install", 60s);
  ASSERT_TRUE(install) << program_->stderr_text();
  EXPECT_EQ(*install, (Json{{"ok", true}, {"value", (downloads() / "Tool.AppImage").string()}}));
  EXPECT_EQ(program_->wait_exit(30s), 0) << program_->stderr_text();
  EXPECT_TRUE(wait_until([&] { return fs::exists(marker); }, 10s));
  EXPECT_EQ(read_file(marker), "installer 0\n");
  ASSERT_EQ(stat((downloads() / "Tool.AppImage").c_str(), &st), 0);
  // The mask 07777 takes in the setuid, setgid and sticky bits, so the mode must be exactly 0755.
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

}  // namespace
