// A private temporary tree per test: TMPDIR, HOME and a bin directory first on PATH that
// holds recorders of the external programs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "main/download_slot.hpp"
#include "main/installer_download.hpp"
#include "signing.hpp"

namespace tamvo::test {

// Polls `condition` until it holds or 10 seconds have passed.
inline bool wait_for(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline bool exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

inline mode_t mode_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class DownloadEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root's name must not contain the maker's name: the launch rule looks for it.
    char root_template[] = "/tmp/dl-itest-XXXXXX";
    ASSERT_NE(mkdtemp(root_template), nullptr);
    root_ = root_template;
    tmp_ = root_ + "/tmp";
    home_ = root_ + "/home";
    bin_ = root_ + "/bin";
    records_ = root_ + "/records";
    for (const auto& d : {tmp_, home_, bin_, records_}) std::filesystem::create_directories(d);
    setenv("TMPDIR", tmp_.c_str(), 1);
    setenv("HOME", home_.c_str(), 1);
    setenv("PATH", (bin_ + ":" + std::string(getenv("PATH") ? getenv("PATH") : "")).c_str(), 1);
    private_pem_ = read_file(std::string(TAMVO_BINARY_DIR) + "/test-keys/installer-private.pem");
    public_pem_ = read_file(std::string(TAMVO_BINARY_DIR) + "/test-keys/installer-public.pem");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // A shell script that writes its $0 and arguments, one a line, to records/<name>, then exits
  // with `status`. The record appears whole (written aside, then renamed).
  std::string recorder_script(const std::string& name, int status = 0) const {
    const std::string record = records_ + "/" + name;
    return "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record + ".part'\nmv '" + record +
           ".part' '" + record + "'\nexit " + std::to_string(status) + "\n";
  }
  void install_recorder(const std::string& name, int status = 0) const {
    const std::string path = bin_ + "/" + name;
    write_file(path, recorder_script(name, status));
    chmod(path.c_str(), 0755);
  }
  std::string record(const std::string& name) const { return records_ + "/" + name; }
  // The recorded lines, once the record exists.
  std::vector<std::string> wait_for_record(const std::string& name) const {
    if (!wait_for([&] { return exists(record(name)); })) return {};
    return lines_of(read_file(record(name)));
  }

  std::string sign(const std::string& path) const { return sign_file(path, private_pem_); }

  // Begins a download of `name` in `slot` (kept in `directory_name`) and streams `content`
  // into it as one chunk; returns the download's path, or "" after a failed expectation.
  static std::string download_into(app::DownloadSlot& slot, std::string_view directory_name,
                                   const std::string& name, const std::string& content,
                                   std::optional<std::uint64_t> total) {
    auto path = app::begin_download(slot, directory_name, name, total);
    EXPECT_TRUE(path.ok()) << path.error();
    if (!content.empty()) {
      EXPECT_TRUE(app::append_chunk(slot, base64_of(content)).ok());
    }
    return path.ok() ? *path : "";
  }

  std::string root_, tmp_, home_, bin_, records_;
  std::string private_pem_, public_pem_;
};

}  // namespace tamvo::test
