// Installer signatures made the way the maker's release tooling makes them, with the test
// build's signing key.
#pragma once

#include <filesystem>
#include <string>

namespace tamvo::test {

// The standard-base64 signature of `bytes`; `work_dir` receives two scratch files.
std::string sign_installer(const std::filesystem::path& work_dir, const std::string& bytes);

}  // namespace tamvo::test
