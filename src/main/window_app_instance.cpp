// tamvo_open_app_window: a separate instance of this program on a panel address.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "main/child_process.hpp"
#include "main/start_address.hpp"
#include "main/window_address.hpp"
#include "main/window_commands.hpp"
#include "shared-signin/src/base/io_error.hpp"

namespace tamvo::app {
namespace {

Result<std::string> own_executable() {
  struct stat link_info {};
  if (::lstat("/proc/self/exe", &link_info) != 0) {
    if (errno == ENOENT) return fail("no /proc/self/exe available. Is /proc mounted?");
    return fail(last_os_error_text());
  }
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
  if (n < 0) return fail(last_os_error_text());
  target.resize(static_cast<std::size_t>(n));
  return target;
}

}  // namespace

Status open_app_window(const std::string& url) {
  auto address = check_window_address(builtin_start_address(), url);
  if (!address) {
    // Only the missing panel address names the command; pages match the bare texts.
    const std::string reason(refusal_reason(address.error()));
    if (address.error() == AddressRefusal::kNoPanelAddress) {
      return fail("tamvo_open_app_window: " + reason);
    }
    return fail(reason);
  }
  auto program = own_executable();
  if (!program) return fail(std::move(program).error());
  // The new instance runs on its own; the reaper collects it when it ends.
  return spawn_detached({*program, address->href()}, false);
}

}  // namespace tamvo::app
