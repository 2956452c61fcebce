/*
 * Prepares and starts one sandboxed run of the program, with shell scripts in place of outside
 * commands. The scripts go into the sandbox's bin directory, which start() puts ahead of the
 * inherited PATH only if a script was added, so add_program() and record_speech() come before
 * start(). speech_calls() then reads back what the recorder script logged.
 */
#include "bridge/bridge_run.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tamvo/build_settings.hpp"

namespace tamvo::test {

void BridgeRun::add_program(const std::string& name, const std::string& body) {
  bin_ = sandbox_.root / "bin";
  std::filesystem::create_directories(bin_);
  std::filesystem::path script = bin_ / name;
  std::ofstream(script) << "#!/bin/sh\n" << body;
  chmod(script.c_str(), 0755);
}

void BridgeRun::record_speech() {
  speech_log_ = sandbox_.root / "spd-say.log";
  // One line per call, each argument followed by a unit separator, written in one go so that
  // calls that overlap do not mix their lines.
  add_program("spd-say",
              "line=''\n"
              "for a in \"$@\"; do line=\"$line$a$(printf '\\037')\"; done\n"
              "printf '%s\\n' \"$line\" >> '" +
                  speech_log_.string() + "'\n");
}

void BridgeRun::start(const std::string& address) {
  ProgramOptions options;
  options.args = {address};
  options.env = {{"TAMVO_SHARED_SIGNIN", "0"}, {"LANG", "C.UTF-8"}};
  if (!bin_.empty()) {
    const char* path = std::getenv("PATH");
    options.env["PATH"] = bin_.string() + ":" + (path ? path : "/usr/bin:/bin");
  }
  program_ = std::make_unique<Program>(sandbox_, std::move(options));
}

std::vector<std::vector<std::string>> BridgeRun::speech_calls() const {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(speech_log_);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> args;
    std::string arg;
    for (char c : line) {
      // The separator ends each argument instead of standing between two, so empty arguments
      // survive: `a\037\037` gives "a" and "". A call without arguments is an empty line and gives
      // an empty list.
      if (c == '\037') {
        args.push_back(arg);
        arg.clear();
      } else {
        arg += c;
      }
    }
    calls.push_back(args);
  }
  return calls;
}

std::string web_address(const std::string& path) {
  return "https://" + std::string(build::kWebHost) + path;
}

std::string js(const std::string& text) { return Json(text).dump(); }

}  // namespace tamvo::test
