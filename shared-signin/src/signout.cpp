/*
 * Reads the switch for the shared sign-in, names the failures and carries out the machine-wide
 * sign-out. sign_out_everywhere keeps the device lock from before the record is loaded until the
 * marker is written.
 */
#include "shared-signin/src/signout.hpp"

#include <cstdlib>

#include "shared-signin/src/base/utf8.hpp"
#include "shared-signin/src/locale.hpp"
#include "shared-signin/src/store/device_lock.hpp"
#include "shared-signin/src/store/marker.hpp"

namespace tamvo::signin {

bool shared_signin_enabled() {
  const char* value = std::getenv("TAMVO_SHARED_SIGNIN");
  if (value == nullptr || !is_valid_utf8(value)) return true;
  // Surrounding white space is dropped first, so " 0 " turns sharing off, while "00" or "false"
  // leaves it on.
  return trim_unicode_whitespace(value) != "0";
}

SignInFailure SignInFailure::from_sso(SsoErrorKind kind) {
  if (kind == SsoErrorKind::Refused) return refused();
  return text(std::string(sso_error_code(kind)));
}

Result<bool, SignInFailure> sign_out_everywhere(const SignInContext& context) {
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return fail_with(SignInFailure::busy());

  auto record = load_shared_record(context);
  // A failed read stops here, but an absent record does not: the delete and the marker still
  // follow, and the result is false.
  if (!record) return fail_with(SignInFailure::no_vault());
  const bool had_record = record->has_value();
  if (had_record) send_logout_everywhere(context.client, (*record)->refresh_token);

  if (!delete_shared_record(context.keyring)) return fail_with(SignInFailure::no_vault());
  raise_signed_out_at(context.dir);
  // `lock` ends after this, so the marker is written before the lock is released.
  return had_record;
}

}  // namespace tamvo::signin
