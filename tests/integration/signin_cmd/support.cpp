#include "support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "shared-signin/src/record/keyring.hpp"

namespace tamvo::signin_cmd::test {

using namespace std::chrono_literals;

DriverRun run_driver(const tamvo::test::Sandbox& sandbox, const std::vector<std::string>& args,
                     const Env& env) {
  tamvo::test::ProgramOptions options;
  options.program = TAMVO_SIGNIN_CMD_DRIVER;
  options.args = args;
  options.env = {{"TAMVO_SHARED_SIGNIN", std::nullopt}};
  for (const auto& [name, value] : env) options.env[name] = value;
  const auto start = std::chrono::steady_clock::now();
  tamvo::test::Program program(sandbox, options);
  const auto status = program.wait_exit(60s);
  DriverRun run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!status) program.terminate();
  run.status = status.value_or(-1);
  run.err = program.stderr_text();
  run.out = Json::parse(program.stdout_text(), nullptr, /*allow_exceptions=*/false);
  return run;
}

bool in_test_session() { return std::getenv("TAMVO_SESSION_DIR") != nullptr; }

std::optional<std::string> keyring_text() {
  int status = -1;
  std::string text =
      tamvo::test::run_capture({"secret-tool", "lookup", "service", "net.tamvo.desktop.signin",
                                "username", "shared", "target", "default"},
                               &status);
  if (status != 0) return std::nullopt;
  return text;
}

void put_keyring_text(const std::string& text) {
  auto entry = signin::open_keyring_entry(signin::default_keyring_id());
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->set_text(text));
}

void clear_keyring() { ASSERT_TRUE(signin::delete_shared_record(signin::default_keyring_id())); }

std::string record_json(const std::string& user_id, const std::string& refresh_token) {
  return Json{{"v", 1},
              {"user_id", user_id},
              {"refresh_token", refresh_token},
              {"updated_at", 1700000000000}}
      .dump();
}

std::vector<Json> requests_to(const std::string& path) {
  std::vector<Json> found;
  for (const Json& request : tamvo::test::StandIn::log())
    if (request.value("path", "") == path) found.push_back(request);
  return found;
}

Json reply(const std::string& path, int status, const Json& body) {
  return Json{{"method", "POST"}, {"path", path}, {"status", status}, {"json", body}, {"times", 1}};
}

}  // namespace tamvo::signin_cmd::test
