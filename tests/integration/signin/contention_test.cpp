// Eight processes signing out everywhere against one store directory at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "process.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "shared-signin/src/store/store_dir.hpp"
#include "temp_dir.hpp"

namespace tamvo::signin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Eight workers of 50 rounds must raise the mark by 400 and log 400 sections. A raise lost between
// two processes would leave the mark lower.
TEST(SigninSignOutContention, EightProcessesNeverOverlapAndLoseNoRaise) {
  if (!testing::in_test_session()) GTEST_SKIP() << "needs the keyring of scripts/test-session";
  constexpr int kProcesses = 8;
  constexpr int kRounds = 50;
  TempDir tmp;
  const fs::path dir = tmp.path() / "store";
  fs::create_directory(dir);
  // Far ahead of the clock, every raise adds exactly one.
  const std::int64_t start = now_ms() + 1'000'000'000'000;
  // The temporary stream closes at the end of this statement, so the mark is written out before a
  // worker starts.
  std::ofstream(dir / "signed-out-at") << start << "\n";

  const fs::path log = tmp.path() / "sections.log";
  const auto env = testing::environment_with({{"TAMVO_SIGNIN_DIR", dir.string()}});
  std::vector<std::unique_ptr<testing::Child>> workers;
  for (int i = 0; i < kProcesses; ++i) {
    workers.push_back(std::make_unique<testing::Child>(
        TAMVO_SIGNIN_WORKER,
        std::vector<std::string>{"worker", "signout-loop", std::to_string(kRounds), log.string()},
        env));
  }
  // Waiting begins after the last worker has been started, so that they can run at the same time.
  for (auto& w : workers) EXPECT_EQ(w->wait(), 0);

  EXPECT_EQ(read_signed_out_at(dir), start + kProcesses * kRounds);
  EXPECT_FALSE(fs::exists(dir / "device.lock"));

  std::vector<std::pair<long long, long long>> sections;
  std::ifstream in(log);
  long long a = 0, b = 0;
  while (in >> a >> b) sections.emplace_back(a, b);
  ASSERT_EQ(sections.size(), static_cast<size_t>(kProcesses * kRounds));
  // Lines may be logged out of order. Once sorted by start, comparing neighbours is enough: if
  // each section starts no earlier than the one before it ends, no two overlap. Equal times are
  // allowed.
  std::sort(sections.begin(), sections.end());
  for (size_t i = 1; i < sections.size(); ++i) {
    EXPECT_GE(sections[i].first, sections[i - 1].second) << "critical sections overlap at " << i;
  }
}

}  // namespace
}  // namespace tamvo::signin
