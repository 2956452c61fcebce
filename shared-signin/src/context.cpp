/*
 * Builds the default settings of a sign-in flow and reads the shared record from the keyring entry
 * they name.
 */
#include "shared-signin/src/context.hpp"

#include "shared-signin/src/store/store_dir.hpp"

namespace tamvo::signin {

SignInContext make_signin_context() {
  // The values are matched by position, so they must follow the field order of SignInContext.
  return SignInContext{default_keyring_id(), signin_store_dir(), kSignInLockTimeout,
                       signin_http_client()};
}

Result<std::optional<SharedRecord>> load_shared_record(const SignInContext& context) {
  auto entry = open_keyring_entry(context.keyring);
  if (!entry) return fail(entry.error());
  auto text = entry->get_text();
  if (!text) {
    if (text.error().missing) return std::optional<SharedRecord>();
    return fail(text.error().text);
  }
  return parse_shared_record(*text);
}

}  // namespace tamvo::signin
