#include "signin/start_decision.hpp"

#include <exception>
#include <optional>
#include <string_view>

#include "shared-signin/src/context.hpp"
#include "shared-signin/src/log.hpp"
#include "shared-signin/src/net/sso.hpp"
#include "shared-signin/src/record/keyring.hpp"
#include "shared-signin/src/record/shared_record.hpp"
#include "shared-signin/src/signout.hpp"
#include "shared-signin/src/store/device_lock.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "shared-signin/src/url/sso_url.hpp"

namespace tamvo::signin_cmd {

std::atomic<std::int64_t> signed_out_baseline{0};

namespace {

using namespace tamvo::signin;

enum class StartFallback { NoRecord, Refused, Offline, Busy, NoVault };

std::string_view fallback_word(StartFallback reason) {
  switch (reason) {
    case StartFallback::NoRecord:
      return "no-record";
    case StartFallback::Refused:
      return "refused";
    case StartFallback::Offline:
      return "offline";
    case StartFallback::Busy:
      return "busy";
    case StartFallback::NoVault:
      return "no-vault";
  }
  return "offline";
}

// Renews the shared session under the held lock and mints the hand-off ticket.
Result<std::string, StartFallback> hand_off_under_lock(const SignInContext& context,
                                                       const std::string& start_address) {
  auto loaded = load_shared_record(context);
  if (!loaded) return fail_with(StartFallback::NoVault);
  if (!loaded->has_value()) return fail_with(StartFallback::NoRecord);
  const SharedRecord& stored = **loaded;

  auto renewed = refresh_session(context.client, stored.refresh_token);
  if (!renewed) {
    if (renewed.error() != SsoErrorKind::Refused) return fail_with(StartFallback::Offline);
    // The platform no longer accepts the token: no program on this machine may use it again.
    (void)delete_shared_record(context.keyring);
    return fail_with(StartFallback::Refused);
  }

  auto record = make_shared_record(stored.user_id, renewed->refresh_token);
  if (!record) return fail_with(StartFallback::NoVault);
  // Stored before the ticket, so the other programs get the renewed token even if it fails.
  if (!store_shared_record(context.keyring, shared_record_to_json(*record)))
    return fail_with(StartFallback::NoVault);

  auto ticket = mint_sso_ticket(context.client, renewed->access_token);
  if (!ticket) {
    if (ticket.error() != SsoErrorKind::Refused) return fail_with(StartFallback::Offline);
    (void)delete_shared_record(context.keyring);
    return fail_with(StartFallback::Refused);
  }
  return sso_session_url(*ticket, next_path(start_address));
}

Result<std::string, StartFallback> try_shared_session(const SignInContext& context,
                                                      const std::string& start_address) {
  // The lock is given back on return, before the caller writes the log line.
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return fail_with(StartFallback::Busy);
  return hand_off_under_lock(context, start_address);
}

std::string decide_when_on(const std::string& start_address) {
  const SignInContext context = make_signin_context();
  // Taken before the lock, whatever follows: a sign-out made before this start is not news.
  signed_out_baseline.store(read_signed_out_at(context.dir));
  auto outcome = try_shared_session(context, start_address);
  if (!outcome) {
    signin_log("start: own sign-in (" + std::string(fallback_word(outcome.error())) + ")");
    return start_address;
  }
  signin_log("start: shared session \u2192 ticket hand-off");
  return std::move(outcome).value();
}

}  // namespace

std::string decide_start_url(const std::string& start_address) {
  if (!shared_signin_enabled()) {
    signin_log("start: off");
    return start_address;
  }
  try {
    return decide_when_on(start_address);
  } catch (const std::exception&) {
    // Only resource exhaustion gets here, before any line was written; the page signs in.
    signin_log("start: own sign-in (offline)");
    return start_address;
  }
}

}  // namespace tamvo::signin_cmd
