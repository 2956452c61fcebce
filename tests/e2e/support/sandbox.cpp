#include "e2e/support/sandbox.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <stdexcept>

namespace tamvo::test {

Sandbox::Sandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tamvo-test.XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root = pattern;
  home = root / "home";
  tmp = root / "tmp";
  runtime = root / "runtime";
  signin = root / "signin";
  for (const auto& dir : {home, tmp, runtime}) std::filesystem::create_directories(dir);
  chmod(runtime.c_str(), 0700);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::map<std::string, std::optional<std::string>> Sandbox::env() const {
  return {{"HOME", home.string()},
          {"TMPDIR", tmp.string()},
          {"XDG_RUNTIME_DIR", runtime.string()},
          {"TAMVO_SIGNIN_DIR", signin.string()},
          // The keyring and the stand-in host's scripted replies are shared by the whole run;
          // only the sign-in tests, which take their locks, switch shared sign-in back on.
          {"TAMVO_SHARED_SIGNIN", "0"}};
}

}  // namespace tamvo::test
