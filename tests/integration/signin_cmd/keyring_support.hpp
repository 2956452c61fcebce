// What the sign-in layer's integration and end-to-end tests share: the keyring entry as other
// programs see it, the store's files, the stand-in host's replies and request log, and the
// fixture that gives each test an empty keyring and a fresh stand-in host.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tamvo::signin_cmd::test {

using Json = nlohmann::json;
using Env = std::map<std::string, std::optional<std::string>>;

// True inside scripts/test-session, which gives the keyring and the stand-in host.
inline bool in_test_session() { return std::getenv("TAMVO_SESSION_DIR") != nullptr; }

// The keyring entry's text, read with secret-tool as any other program would; nullopt when
// there is none.
std::optional<std::string> keyring_text();
// Replaces the entry's text (any text, valid record or not).
void put_keyring_text(const std::string& text);
void clear_keyring();

// A record text for the user and refresh token, with a fixed time stamp.
std::string record_json(const std::string& user_id, const std::string& refresh_token);

// The requests the stand-in host received for `path`, in order.
std::vector<Json> requests_to(const std::string& path);

// A reply rule for the stand-in host, used once.
Json reply(const std::string& path, int status, const Json& body);

// An answer as the driver prints it and as the test page reports a call's outcome.
Json ok(const Json& value);
Json refused(const std::string& text);

// Plants a fresh lock file in the store directory, as another holder would.
void hold_lock_elsewhere(const std::filesystem::path& signin_dir);
// Writes the signed-out marker's text into the store directory.
void write_marker(const std::filesystem::path& signin_dir, const std::string& text);

// No credential may reach the log.
void expect_no_secret(const std::string& text, const std::vector<std::string>& secrets);

// Skipped outside scripts/test-session; otherwise starts with a reset stand-in host and no
// keyring entry, and leaves no keyring entry behind.
class SigninSessionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace tamvo::signin_cmd::test
