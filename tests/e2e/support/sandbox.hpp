// A temporary directory per test with its own HOME, TMPDIR, XDG_RUNTIME_DIR and sign-in store,
// so that nothing a test does reaches another test or the user's real files.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tamvo::test {

struct Sandbox {
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  std::filesystem::path root, home, tmp, runtime, signin;

  // The variables a program in this sandbox gets on top of the test's own environment.
  // Shared sign-in is off (TAMVO_SHARED_SIGNIN=0); a test that needs it removes the variable.
  std::map<std::string, std::optional<std::string>> env() const;
};

}  // namespace tamvo::test
