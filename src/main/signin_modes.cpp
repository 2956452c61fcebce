#include "main/signin_modes.hpp"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "shared-signin/src/base/write_all.hpp"
#include "shared-signin/src/context.hpp"
#include "shared-signin/src/signout.hpp"

namespace tamvo::app {
namespace {

constexpr std::string_view kSignOutFlag = "--tamvo-signout";
constexpr std::string_view kStateFlag = "--tamvo-signin-state";

// One write per line, so that the line stays whole on a shared terminal or pipe.
void write_line(int fd, std::string line) {
  line.push_back('\n');
  (void)write_all(fd, line.data(), line.size());
}

bool has_argument(const std::vector<std::string>& args, std::string_view flag) {
  return std::any_of(args.begin(), args.end(), [&](const std::string& a) { return a == flag; });
}

int run_state_mode(const signin::SignInContext& context) {
  const auto record = signin::load_shared_record(context);
  const bool signed_in = record.ok() && record->has_value();
  write_line(STDOUT_FILENO,
             std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
  return 0;
}

int run_sign_out_mode(const signin::SignInContext& context) {
  const auto outcome = signin::sign_out_everywhere(context);
  if (!outcome) {
    write_line(STDERR_FILENO, "shared sign-in: sign-out failed (" + outcome.error().text() + ")");
    return 2;
  }
  write_line(STDOUT_FILENO, std::string("shared sign-in: signed out (") +
                                (*outcome ? "record removed" : "no record") + ")");
  return 0;
}

}  // namespace

std::optional<int> run_command_line_mode(const std::vector<std::string>& args) {
  // Every element counts, the program path included; the state query wins over sign-out.
  const bool state = has_argument(args, kStateFlag);
  const bool sign_out = has_argument(args, kSignOutFlag);
  if (!state && !sign_out) return std::nullopt;
  const signin::SignInContext context = signin::make_signin_context();
  return state ? run_state_mode(context) : run_sign_out_mode(context);
}

}  // namespace tamvo::app
