// The device lock and the store directory on real files, with real processes contending.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "process.hpp"
#include "shared-signin/src/store/device_lock.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "shared-signin/src/store/store_dir.hpp"
#include "temp_dir.hpp"

namespace tamvo::signin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Plants a lock file as another process would have left it, `age` old (negative: future).
void plant_lock(const fs::path& dir, std::chrono::milliseconds age) {
  fs::create_directories(dir);
  const fs::path path = dir / "device.lock";
  write_file(path, "99999\n");
  const auto when = std::chrono::system_clock::now() - age;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = ns.count() / 1'000'000'000;
  times[0].tv_nsec = times[1].tv_nsec = ns.count() % 1'000'000'000;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SigninDeviceLockFiles, HeldLockHoldsPidAndIsRemovedOnRelease) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "parent" / "store";
  auto lock = acquire_device_lock(dir, 0s);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->armed());
  EXPECT_EQ(lock->path(), dir / "device.lock");
  EXPECT_EQ(read_file(dir / "device.lock"), std::to_string(getpid()) + "\n");
  EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all);

  // Not re-entrant: the holder itself waits and times out.
  const auto again = acquire_device_lock(dir, 100ms);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, LockError::Kind::Timeout);

  release_device_lock(*lock);
  EXPECT_FALSE(lock->armed());
  EXPECT_FALSE(fs::exists(dir / "device.lock"));
  // A second release must not remove a later taker's lock.
  auto later = acquire_device_lock(dir, 0s);
  ASSERT_TRUE(later);
  release_device_lock(*lock);
  EXPECT_TRUE(fs::exists(dir / "device.lock"));
}

TEST(SigninDeviceLockFiles, ReleaseLeavesAFileThatIsNotItsOwn) {
  TempDir tmp;
  auto lock = acquire_device_lock(tmp.path(), 0s);
  ASSERT_TRUE(lock);
  // Another taker broke the lock as stale and made its own file at the same path.
  fs::remove(tmp.path() / "device.lock");
  write_file(tmp.path() / "device.lock", "12345\n");
  release_device_lock(*lock);
  EXPECT_EQ(read_file(tmp.path() / "device.lock"), "12345\n");
}

TEST(SigninDeviceLockFiles, DroppingTheLockReleasesIt) {
  TempDir tmp;
  {
    auto lock = acquire_device_lock(tmp.path(), 0s);
    ASSERT_TRUE(lock);
    DeviceLock moved = std::move(lock).value();
    EXPECT_TRUE(moved.armed());
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "device.lock"));

  // Assigning over a held lock releases it; the one taken over is released when dropped.
  {
    auto a = acquire_device_lock(tmp.path() / "a", 0s);
    auto b = acquire_device_lock(tmp.path() / "b", 0s);
    ASSERT_TRUE(a && b);
    *a = std::move(*b);
    EXPECT_FALSE(b->armed());
    EXPECT_FALSE(fs::exists(tmp.path() / "a" / "device.lock"));
    EXPECT_EQ(a->path(), tmp.path() / "b" / "device.lock");
    EXPECT_TRUE(fs::exists(tmp.path() / "b" / "device.lock"));
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "b" / "device.lock"));
}

TEST(SigninDeviceLockFiles, StalenessByModificationTime) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  // 20.5 s old: broken at once, even with no time to wait.
  plant_lock(dir, 20500ms);
  {
    auto lock = acquire_device_lock(dir, 0s);
    ASSERT_TRUE(lock);
    EXPECT_EQ(read_file(dir / "device.lock"), std::to_string(getpid()) + "\n");
  }
  // 19.5 s old: not stale yet; taken once it has aged past 20 s while the taker waits.
  plant_lock(dir, 19500ms);
  const auto not_yet = acquire_device_lock(dir, 0s);
  ASSERT_FALSE(not_yet);
  EXPECT_EQ(not_yet.error().kind, LockError::Kind::Timeout);
  {
    auto lock = acquire_device_lock(dir, 3s);
    ASSERT_TRUE(lock);
    EXPECT_EQ(read_file(dir / "device.lock"), std::to_string(getpid()) + "\n");
  }
  // A time in the future is never stale.
  plant_lock(dir, -std::chrono::milliseconds(3600'000));
  const auto future = acquire_device_lock(dir, 300ms);
  ASSERT_FALSE(future);
  EXPECT_EQ(future.error().kind, LockError::Kind::Timeout);
  EXPECT_EQ(read_file(dir / "device.lock"), "99999\n");
}

TEST(SigninDeviceLockFiles, WaitsForAnotherProcess) {
  TempDir tmp;
  const auto env = testing::environment_with({{"TAMVO_SIGNIN_DIR", tmp.path().string()}});
  testing::Child holder(TAMVO_SIGNIN_WORKER, {"worker", "hold", "1000"}, env);
  ASSERT_EQ(holder.read_line(10s), "held");
  const auto busy = acquire_device_lock(tmp.path(), 0s);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().kind, LockError::Kind::Timeout);
  auto lock = acquire_device_lock(tmp.path(), 10s);
  ASSERT_TRUE(lock);
  EXPECT_EQ(holder.wait(), 0);
}

TEST(SigninStoreDirSafety, RefusesWhatAnotherUserCouldHavePlanted) {
  TempDir tmp;
  const fs::path real = tmp.path() / "real";
  fs::create_directories(real);
  const fs::path link = tmp.path() / "link";
  fs::create_directory_symlink(real, link);
  const auto via_link = acquire_device_lock(link, 0s);
  ASSERT_FALSE(via_link);
  EXPECT_EQ(via_link.error().kind, LockError::Kind::Failed);
  const auto via_link_slash = acquire_device_lock(link.string() + "/", 0s);
  ASSERT_FALSE(via_link_slash);
  EXPECT_FALSE(fs::exists(real / "device.lock"));

  write_file(tmp.path() / "file", "x");
  const auto file = acquire_device_lock(tmp.path() / "file", 0s);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, LockError::Kind::Failed);
  const auto under_file = acquire_device_lock(tmp.path() / "file" / "store", 0s);
  ASSERT_FALSE(under_file);
  EXPECT_EQ(under_file.error().kind, LockError::Kind::Failed);

  if (geteuid() == 0) {
    const fs::path foreign = tmp.path() / "foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    const auto other = acquire_device_lock(foreign, 0s);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().kind, LockError::Kind::Failed);
    write_file(foreign / "signed-out-at", "777\n");
    EXPECT_EQ(read_signed_out_at(foreign), 0);
  }

  // An existing directory of ours is narrowed to 0700.
  const fs::path wide = tmp.path() / "wide";
  fs::create_directory(wide);
  fs::permissions(wide, fs::perms::all);
  ASSERT_TRUE(acquire_device_lock(wide, 0s));
  EXPECT_EQ(fs::status(wide).permissions(), fs::perms::owner_all);
}

TEST(SigninStoreDirSafety, LockAndMarkerNeverFollowLinks) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "store";
  fs::create_directory(dir);
  const fs::path target = tmp.path() / "target";
  fs::create_symlink(target, dir / "device.lock");
  const auto lock = acquire_device_lock(dir, 100ms);
  ASSERT_FALSE(lock);
  EXPECT_FALSE(fs::exists(target));
  fs::remove(dir / "device.lock");

  write_file(target, "12345\n");
  fs::create_symlink(target, dir / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir), 0);
  raise_signed_out_at(dir);
  EXPECT_EQ(read_file(target), "12345\n");
  fs::remove(dir / "signed-out-at");

  // A FIFO as the marker neither hangs the reader nor the writer.
  ASSERT_EQ(mkfifo((dir / "signed-out-at").c_str(), 0600), 0);
  EXPECT_EQ(read_signed_out_at(dir), 0);
  raise_signed_out_at(dir);
}

TEST(SigninMarker, ReadsAndRaisesTheFile) {
  TempDir tmp;
  const fs::path dir = tmp.path();
  EXPECT_EQ(read_signed_out_at(dir), 0);
  EXPECT_EQ(read_signed_out_at(dir / "missing"), 0);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  write_file(dir / "signed-out-at", "1767225600123\n");
  EXPECT_EQ(read_signed_out_at(dir), 1767225600123);
  write_file(dir / "signed-out-at", " 42 \n");
  EXPECT_EQ(read_signed_out_at(dir), 42);
  write_file(dir / "signed-out-at",
             "\xff"
             "42");
  EXPECT_EQ(read_signed_out_at(dir), 0);

  // Ahead of the clock: raised by exactly one, the old longer content truncated away.
  const std::int64_t ahead = now_ms() + 10'000'000'000;
  write_file(dir / "signed-out-at", std::to_string(ahead) + "\n\n\n      ");
  raise_signed_out_at(dir);
  EXPECT_EQ(read_file(dir / "signed-out-at"), std::to_string(ahead + 1) + "\n");
  // Unparsable: replaced by the current time.
  write_file(dir / "signed-out-at", "garbage");
  const auto before = now_ms();
  raise_signed_out_at(dir);
  const auto value = read_signed_out_at(dir);
  EXPECT_GE(value, before);
  EXPECT_LE(value, now_ms());
}

}  // namespace
}  // namespace tamvo::signin
