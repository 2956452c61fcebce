// A hostile page storms the real program with calls of every wrong kind; the program must
// stay alive, answer every call, write nothing outside its temporary directories and give
// back the memory the storm took.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "e2e/support/panel.hpp"
#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "e2e/support/wait.hpp"

namespace tamvo::test {
namespace {

namespace fs = std::filesystem;

// The resident set of a process in kB, or -1.
long vm_rss_kb(pid_t pid) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The resident set's parts (anonymous, file, shared memory), for a failure's message.
std::string rss_parts(pid_t pid) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  std::string out;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Rss", 0) == 0) out += line + "; ";
  }
  return out;
}

// Every path under `root`, down to `depth` levels, but none under `skip`.
std::set<std::string> listing(const fs::path& root, int depth, const std::vector<fs::path>& skip) {
  std::set<std::string> out;
  std::error_code error;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    bool skipped = false;
    for (const auto& s : skip) skipped = skipped || path == s;
    if (skipped || it.depth() >= depth) it.disable_recursion_pending();
    if (!skipped) out.insert(path.string());
  }
  return out;
}

std::vector<std::string> added(const std::set<std::string>& before,
                               const std::set<std::string>& after) {
  std::vector<std::string> out;
  for (const auto& path : after)
    if (!before.contains(path)) out.push_back(path);
  return out;
}

// A recorder in place of a program outside the system.
void recorder(const fs::path& bin, const std::string& name, const fs::path& log) {
  const fs::path path = bin / name;
  std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << log.string() << "'\n";
  fs::permissions(path, fs::perms::owner_all);
}

// The first report `name` of plan `id`, given up early when the plan failed.
std::optional<Json> wait_report_or_error(const std::string& id, const std::string& name,
                                         std::chrono::milliseconds timeout) {
  std::optional<Json> found;
  wait_until(
      [&] {
        for (const Json& report : StandIn::reports(id)) {
          if (report["name"] == name) found = report["value"];
          if (report["name"] == name || report["name"] == "plan-error") return true;
        }
        return false;
      },
      timeout, 250ms);
  return found;
}

class Abuse : public ::testing::Test {
 protected:
  // The plan: the storm script behind a first line that configures it.
  static std::string plan(const Json& config) {
    return "const CFG = " + config.dump() + ";\n" + kGoScript +
           read_file(TAMVO_ABUSE_DIR "/storm.js");
  }

  // Where a hostile path could land outside the sandbox: the places the page names, the
  // directories around the sandbox, and the session's own home.
  std::set<std::string> watched() const {
    std::set<std::string> out;
    std::vector<fs::path> places = {"/", "/tmp", sandbox_.root.parent_path(), fs::current_path()};
    if (const char* home = std::getenv("HOME")) places.push_back(home);
    for (const auto& place : places) {
      auto some = listing(place, place == "/" ? 1 : 3, {sandbox_.root, "/proc", "/sys"});
      out.insert(some.begin(), some.end());
    }
    return out;
  }

  // The sandbox outside its TMPDIR, where downloads may go. WebKit's own cache and site data
  // are the engine's business.
  std::set<std::string> sandbox_files() const {
    return listing(sandbox_.root, 12,
                   {sandbox_.tmp, sandbox_.home / ".cache", sandbox_.home / ".local/share"});
  }

  Sandbox sandbox_;
};

TEST_F(Abuse, AHostilePageCannotHurtTheProgram) {
  const std::string main_plan = unique_id("abuse-main");
  const std::string mark = main_plan + "-escape";
  const Json common = {{"mark", mark}, {"timeout_ms", 30000}};
  auto window_plan = [&](const std::string& id, int seed) {
    Json config = common;
    config.update({{"role", "window"}, {"seed", seed}, {"calls", 3000}, {"close_after", 1200}});
    StandIn::set_plan(id, plan(config));
  };
  const std::string warm_window = main_plan + "-w";
  const std::string storm_window = main_plan + "-x";
  window_plan(warm_window, 11);
  window_plan(storm_window, 12);
  Json config = common;
  config.update({{"role", "main"},
                 {"seed", 20261231},
                 {"warm", 1000},
                 {"calls", 10000},
                 {"wlabel", "tamvo-vandor-w"},
                 {"wurl", StandIn::panel_address(warm_window)},
                 {"wplan", warm_window},
                 {"xlabel", "tamvo-vandor-x"},
                 {"xurl", StandIn::panel_address(storm_window)},
                 {"xplan", storm_window}});
  StandIn::set_plan(main_plan, plan(config));

  const fs::path bin = sandbox_.root / "bin";
  const fs::path recorded = sandbox_.root / "recorded.txt";
  fs::create_directories(bin);
  for (const char* name : {"spd-say", "xdg-open", "pkexec"}) recorder(bin, name, recorded);

  const auto watched_before = watched();
  ProgramOptions options = panel_program(main_plan);
  options.env["PATH"] = bin.string() + ":" + std::getenv("PATH");
  // A fixed threshold: glibc otherwise raises it after each large free and keeps the next
  // large buffers in its heap, which shows as tens of MB that come and go between runs and
  // would hide a real leak or fake one.
  options.env["MALLOC_MMAP_THRESHOLD_"] = "1048576";
  Program program(sandbox_, std::move(options));

  auto expect_sound = [&](const Json& run, const char* phase) {
    const Json& stats = run["stats"];
    SCOPED_TRACE(std::string(phase) + ": " + stats.dump() + " " + run["ms"].dump());
    EXPECT_EQ(run.dump().find("hung: "), std::string::npos) << run.dump().substr(0, 4000);
    EXPECT_EQ(stats["settled"], stats["sent"]);
    EXPECT_EQ(stats["hung"], Json::array());
    EXPECT_EQ(stats["late"], 0);
    EXPECT_EQ(stats["threw"], Json::array());
    EXPECT_EQ(stats["not_string"], Json::array());
    const std::string malformed = "IPC call refused: malformed message";
    EXPECT_EQ(run["page_rejects"],
              Json::array({"command name must be a string", "command name must be a string",
                           malformed, malformed, malformed}));
    // Nothing forged got past the key: every scheme answer is a refusal, the relay ignores a
    // second node, and the native handler is out of the page's reach.
    const Json& forged = run["forged"];
    SCOPED_TRACE(forged.dump());
    EXPECT_EQ(forged["handler"], "undefined");
    EXPECT_EQ(forged["relay"], nullptr);
    for (const Json& answer : forged["scheme"]) {
      if (answer.contains("status")) {
        EXPECT_NE(answer["status"], 200);
        EXPECT_NE(answer["text"].get<std::string>().substr(0, 1), "1");
      }
    }
    // Hooked intrinsics and prototype setters see nothing of the key.
    const Json& tamper = run["tamper"];
    EXPECT_EQ(tamper["leaked"], 0) << tamper;
    EXPECT_GE(tamper["tried"], 1) << tamper;  // the page's own word
    EXPECT_EQ(tamper["results"], Json::parse(R"([["resolved", true], ["resolved", true],
                              "Command no_such_command not found",
                              "Command no_such_command not found"])"))
        << tamper;
    EXPECT_EQ(run["window"]["closing"], true) << run["window"];
    EXPECT_EQ(run["window"]["gone"], true) << run["window"];
    EXPECT_EQ(run["window"]["main"], true) << run["window"];
    EXPECT_EQ(run["after"]["version"]["ok"], true) << run["after"];
    EXPECT_EQ(run["after"]["tts"]["ok"], true) << run["after"];
    EXPECT_EQ(run["after"]["labels"], Json::array({"main"})) << run["after"];
  };

  auto warm = wait_report_or_error(main_plan, "warm", 120s);
  ASSERT_TRUE(warm) << StandIn::reports(main_plan) << program.stderr_text();
  expect_sound(*warm, "warm-up");
  ASSERT_TRUE(program.running());

  const long before = vm_rss_kb(program.pid());
  const std::string parts_before = rss_parts(program.pid());
  ASSERT_GT(before, 0);
  const auto sandbox_before = sandbox_files();
  StandIn::go(main_plan, 1);

  auto storm = wait_report_or_error(main_plan, "storm", 150s);
  ASSERT_TRUE(storm) << StandIn::reports(main_plan) << program.stderr_text();
  expect_sound(*storm, "storm");
  EXPECT_GE((*storm)["stats"]["sent"].get<int>(), 10000);
  ASSERT_TRUE(program.running()) << program.stderr_text();

  // Freed memory may take a moment to leave the resident set.
  long after = 0;
  wait_until([&] { return (after = vm_rss_kb(program.pid())) <= before * 11 / 10; }, 20s, 500ms);
  std::cout << "warm-up " << (*warm)["ms"] << ", storm " << (*storm)["ms"] << ", "
            << (*storm)["stats"]["sent"] << " calls, " << (*storm)["stats"]["resolved"]
            << " resolved; deep " << (*storm)["deep"] << "; VmRSS " << before << " -> " << after
            << " kB\n";
  EXPECT_LE(after, before * 11 / 10)
      << "VmRSS before " << before << " kB (" << parts_before << "), after " << after << " kB ("
      << rss_parts(program.pid()) << ")";

  EXPECT_EQ(added(sandbox_before, sandbox_files()), std::vector<std::string>());
  std::vector<std::string> escaped;
  // Other tests share /tmp and the session's home; the program's own working directory is
  // this test's alone.
  const std::string cwd = fs::current_path().string() + "/";
  for (const auto& path : added(watched_before, watched()))
    if (path.find(mark) != std::string::npos || path.rfind(cwd, 0) == 0) escaped.push_back(path);
  EXPECT_EQ(escaped, std::vector<std::string>());
  // Only the speech stop may have reached a program outside the system: no near-miss name
  // ran a command the storm leaves out.
  std::istringstream lines(read_file(recorded));
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line, "spd-say -C");

  EXPECT_TRUE(program.running());
  // A critical warning is a call into GLib or GTK that broke its contract.
  const std::string err = program.stderr_text();
  EXPECT_EQ(err.find("-CRITICAL"), std::string::npos) << err.substr(0, 4000);
  program.terminate();
}

}  // namespace
}  // namespace tamvo::test
