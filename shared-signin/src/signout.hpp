// The shared sign-in switch, the failures of sign-in work under the device lock, and
// sign-out everywhere.
#pragma once

#include <string>

#include "shared-signin/src/base/result.hpp"
#include "shared-signin/src/context.hpp"
#include "shared-signin/src/net/sso.hpp"

namespace tamvo::signin {

// False only when TAMVO_SHARED_SIGNIN, trimmed, is exactly "0". Read on every call.
bool shared_signin_enabled();

class SignInFailure {
 public:
  enum class Kind { Busy, Refused, NoVault, Text };

  static SignInFailure busy() { return SignInFailure(Kind::Busy, "busy"); }
  static SignInFailure refused() { return SignInFailure(Kind::Refused, "refused"); }
  static SignInFailure no_vault() { return SignInFailure(Kind::NoVault, "no-vault"); }
  // One of the fixed short texts: "unavailable", "bad-reply", "bad-token", "bad-ticket".
  static SignInFailure text(std::string text) { return SignInFailure(Kind::Text, std::move(text)); }
  // Refused → refused; Unavailable and BadReply → their code words.
  static SignInFailure from_sso(SsoErrorKind kind);

  Kind kind() const { return kind_; }
  // The text by which the failure is logged, printed and handed to the page.
  const std::string& text() const { return text_; }

 private:
  SignInFailure(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
  Kind kind_;
  std::string text_;
};

// Under the device lock: loads the shared record, sends the logout call for its refresh token
// (the reply is dropped), deletes the keyring entry and raises the signed-out marker. Success
// carries true when a valid record existed. Fails only with Busy (no lock) or NoVault (the
// keyring could not be read, or the entry not deleted).
Result<bool, SignInFailure> sign_out_everywhere(const SignInContext& context);

}  // namespace tamvo::signin
