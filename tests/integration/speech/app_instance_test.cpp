// tamvo_open_app_window starts this very test program (its /proc/self/exe) with the address;
// started that way, main() below only records what it received and ends.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "main/window_commands.hpp"
#include "tamvo/build_settings.hpp"

namespace fs = std::filesystem;

namespace {

// The test process puts the record path in its own environment, and the instance it starts
// inherits it.
constexpr const char* kRecordVar = "TAMVO_TEST_APP_INSTANCE_RECORD";

// Written whole and then renamed, so that a reader never sees half of it.
int record_instance(int argc, char** argv) {
  const char* record = std::getenv(kRecordVar);
  // The exit codes tell the failures apart: 3 for no record path, 4 for a failed rename.
  if (record == nullptr) return 3;
  const std::string partial = std::string(record) + ".partial";
  {
    // The inner block closes and so flushes the stream before the rename; otherwise the record
    // could appear under its final name while still incomplete.
    std::ofstream out(partial);
    out << getpid() << '\n' << argc - 1 << '\n';
    for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
  }
  return std::rename(partial.c_str(), record) == 0 ? 0 : 4;
}

bool wait_until(const std::function<bool()>& condition) {
  // The steady clock keeps the 20 second limit unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class OpenAppWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tamvo-app-instance-XXXXXX";
    // mkdtemp overwrites the X's in the array with the name it chose, so pattern must be a
    // writable array and is read only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    record_ = dir_ / "record";
    setenv(kRecordVar, record_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv(kRecordVar);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_, record_;
};

const std::string kHost(tamvo::build::kWebHost);

TEST_F(OpenAppWindow, StartsOneInstanceWithTheNormalisedAddressAndReapsIt) {
  std::string upper = kHost;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Scheme and host are lowered and /game/../play becomes /play, while port 8443 and the query
  // stay as given.
  ASSERT_TRUE(tamvo::app::open_app_window("HTTPS://" + upper + ":8443/game/../play?x=1").ok());
  ASSERT_TRUE(wait_until([&] { return fs::exists(record_); }));

  std::ifstream in(record_);
  pid_t pid = 0;
  int count = 0;
  std::string arg;
  in >> pid >> count;
  // Skips the newline left after the count; without this, getline would return an empty string.
  in.ignore(1);
  std::getline(in, arg);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(arg, "https://" + kHost + ":8443/play?x=1");
  // The instance ends at once; the background reaper must collect it, leaving no zombie.
  EXPECT_TRUE(wait_until([&] { return !fs::exists("/proc/" + std::to_string(pid)); }))
      << "instance " << pid << " was not reaped";
}

TEST_F(OpenAppWindow, RefusesBadAndForeignAddressesWithTheBareTexts) {
  const struct {
    std::string url;
    const char* error;
  } cases[] = {
      {"not an address", "bad address"},
      {"", "bad address"},
      {"http://" + kHost + "/", "foreign host refused"},
      {"https://" + std::string(tamvo::build::kOtherHost) + "/", "foreign host refused"},
      {"https://evil.example/", "foreign host refused"},
  };
  for (const auto& c : cases) {
    const auto opened = tamvo::app::open_app_window(c.url);
    ASSERT_FALSE(opened.ok()) << c.url;
    EXPECT_EQ(opened.error(), c.error) << c.url;
  }
  EXPECT_FALSE(fs::exists(record_));
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before GoogleTest starts: an instance that ran the tests would itself open further
  // instances.
  if (argc == 2 && std::string_view(argv[1]).starts_with("https://")) {
    return record_instance(argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
