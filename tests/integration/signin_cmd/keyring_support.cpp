#include "keyring_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "shared-signin/src/record/keyring.hpp"

namespace tamvo::signin_cmd::test {

std::optional<std::string> keyring_text() {
  // Starts as a failure; any status but 0 is reported as no entry.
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
  // The text goes in without being checked as a record, which lets tests plant broken ones.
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

Json ok(const Json& value) { return Json{{"ok", true}, {"value", value}}; }

Json refused(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

void hold_lock_elsewhere(const std::filesystem::path& signin_dir) {
  std::filesystem::create_directories(signin_dir);
  // The file's existence is what makes the lock count as held.
  std::ofstream(signin_dir / "device.lock") << "1\n";
}

void write_marker(const std::filesystem::path& signin_dir, const std::string& text) {
  std::filesystem::create_directories(signin_dir);
  std::ofstream(signin_dir / "signed-out-at") << text;
}

void expect_no_secret(const std::string& text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets)
    EXPECT_EQ(text.find(secret), std::string::npos) << "a credential reached standard error";
}

void SigninSessionTest::SetUp() {
  // GoogleTest runs TearDown even after a skip in SetUp, so both check the session first;
  // otherwise a run outside it would delete the record in the user's own keyring.
  if (!in_test_session()) GTEST_SKIP() << "needs scripts/test-session";
  tamvo::test::StandIn::reset();
  clear_keyring();
}

void SigninSessionTest::TearDown() {
  if (in_test_session()) clear_keyring();
}

}  // namespace tamvo::signin_cmd::test
