/*
 * Keeps the time of the latest sign-out as a small text file in the store directory.
 * raise_signed_out_at reads the present value, works out a larger one and rewrites the file; these
 * are separate steps, so without the device lock two writers could start from the same value. A
 * reader gets 0 for every failure.
 */
#include "shared-signin/src/store/marker.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "shared-signin/src/base/utf8.hpp"
#include "shared-signin/src/base/write_all.hpp"
#include "shared-signin/src/locale.hpp"
#include "shared-signin/src/store/store_dir.hpp"

namespace tamvo::signin {
namespace {

constexpr const char* kMarkerName = "signed-out-at";
// A marker is about twenty bytes; anything far larger is not one.
constexpr size_t kMaxMarkerBytes = 64 * 1024;

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> parse_signed_out_at(std::string_view text) {
  std::string_view t = trim_unicode_whitespace(text);
  if (!t.empty() && t.front() == '+') {
    // std::from_chars takes a leading minus but no plus, so the plus is cut off here. The digit
    // check that follows then refuses "+-5", which would otherwise be read as -5.
    t.remove_prefix(1);
    if (!all_digits(t)) return std::nullopt;
  } else if (!t.empty() && t.front() == '-') {
    if (!all_digits(t.substr(1))) return std::nullopt;
  } else if (!all_digits(t)) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Digits alone do not prove the range: "9223372036854775808" is one above the largest int64 and
  // is refused here.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  if (!store_dir_is_ours(dir)) return 0;
  const std::filesystem::path path = dir / kMarkerName;
  // Non-blocking so that a planted FIFO cannot hang the reader; never follow a link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  std::string text;
  struct stat st {};
  // The check is made on the open descriptor, so it concerns the very file that is read, whatever
  // happens to the path meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[4096];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > kMaxMarkerBytes) ok = false;
  }
  ::close(fd);
  if (!ok || !is_valid_utf8(text)) return 0;
  return parse_signed_out_at(text).value_or(0);
}

std::int64_t next_signed_out_at(std::int64_t present, std::int64_t now) {
  std::int64_t bumped = 0;
  // At the largest value the marker cannot move further; it stays there.
  if (__builtin_add_overflow(present, 1, &bumped)) return present;
  // With present 5000, a clock set back to 4000 gives 5001, and a clock at 9000 gives 9000.
  return bumped > now ? bumped : now;
}

void raise_signed_out_at(const std::filesystem::path& dir) {
  if (!prepare_store_dir(dir)) return;
  const std::int64_t value = next_signed_out_at(read_signed_out_at(dir), now_ms());
  const std::string text = std::to_string(value) + "\n";
  const std::filesystem::path path = dir / kMarkerName;
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return;
  (void)write_all(fd, text.data(), text.size());
  ::close(fd);
}

}  // namespace tamvo::signin
