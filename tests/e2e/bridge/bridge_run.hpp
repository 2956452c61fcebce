// One run of the real program for the bridge's tests: its own sandbox, shared sign-in off, and
// optionally a recorder in place of the speech client.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"

namespace tamvo::test {

class BridgeRun {
 public:
  // Puts a `spd-say` first on the program's PATH that appends its arguments to a file.
  void record_speech();
  // Puts a program `name` with the shell script `body` first on the program's PATH.
  void add_program(const std::string& name, const std::string& body);
  void start(const std::string& address);

  // Every recorded `spd-say` call, in the order they were written, as argument lists.
  std::vector<std::vector<std::string>> speech_calls() const;
  std::string stderr_text() const { return program_ ? program_->stderr_text() : std::string(); }
  const Sandbox& sandbox() const { return sandbox_; }

 private:
  Sandbox sandbox_;
  std::unique_ptr<Program> program_;
  std::filesystem::path bin_, speech_log_;
};

// An address on the stand-in web host: "https://" + web host + `path`.
std::string web_address(const std::string& path);
// `text` as a script string literal.
std::string js(const std::string& text);

}  // namespace tamvo::test
