// SignInContext: the settings that a caller builds for one flow (one start-up decision, one
// command job, one command-line mode) and hands by reference to the library's operations.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "shared-signin/src/base/result.hpp"
#include "shared-signin/src/net/http_client.hpp"
#include "shared-signin/src/record/keyring.hpp"
#include "shared-signin/src/record/shared_record.hpp"

namespace tamvo::signin {

inline constexpr std::chrono::seconds kSignInLockTimeout{3};

struct SignInContext {
  KeyringId keyring;
  std::filesystem::path dir;
  std::chrono::nanoseconds lock_timeout;
  HttpClient client;
};

// keyring from default_keyring_id, dir from signin_store_dir, a lock time-out of 3 seconds and
// the client from signin_http_client.
SignInContext make_signin_context();

// The shared record of the context's keyring entry: nullopt for a missing entry and for a
// text that is not a valid record (it stays in the keyring); an error text for any other
// keyring failure. Takes no lock.
Result<std::optional<SharedRecord>> load_shared_record(const SignInContext& context);

}  // namespace tamvo::signin
