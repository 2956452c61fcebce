/*
 * Does the blocking part of signing in and out against the shared record. Each job builds a
 * context, runs its work and turns the result into one log line and a plain outcome. Minting first
 * trades the access token for a ticket and then follows the same path as adopting: open a client
 * session, build a record from it, store it.
 */
#include "signin/signin_jobs.hpp"

#include "shared-signin/src/context.hpp"
#include "shared-signin/src/locale.hpp"
#include "shared-signin/src/log.hpp"
#include "shared-signin/src/net/sso.hpp"
#include "shared-signin/src/record/keyring.hpp"
#include "shared-signin/src/record/shared_record.hpp"
#include "shared-signin/src/signout.hpp"
#include "shared-signin/src/store/device_lock.hpp"

namespace tamvo::signin_cmd {

namespace {

using namespace tamvo::signin;

using Work = Result<bool, SignInFailure>;

SignInContext job_context(const std::filesystem::path& dir) {
  KeyringId keyring = default_keyring_id();
  return SignInContext{std::move(keyring), dir, kSignInLockTimeout, signin_http_client()};
}

// Used only as a test: the trimmed text is thrown away and the token or ticket goes on unchanged.
bool blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

// Exchanges the ticket for a client session and stores that session as the shared record.
// The caller holds the device lock.
Work store_client_session(const SignInContext& context, std::string_view ticket) {
  // Nothing is written until both the session and the record exist, so a failure in either step
  // leaves the stored record as it was.
  auto session = open_client_session(context.client, ticket);
  if (!session) return fail_with(SignInFailure::from_sso(session.error()));
  auto record = make_shared_record(session->user_id, session->refresh_token);
  if (!record) return fail_with(SignInFailure::no_vault());
  if (!store_shared_record(context.keyring, shared_record_to_json(*record)))
    return fail_with(SignInFailure::no_vault());
  return true;
}

Work mint_work(const SignInContext& context, const std::string& access_token) {
  // Checked before the lock, so blank input fails at once instead of waiting up to the lock
  // timeout.
  if (blank(access_token)) return fail_with(SignInFailure::text("bad-token"));
  // Held by this local until return, so minting the ticket, opening the session and storing the
  // record form one locked step. The start-up hand-off also takes a device lock around its own
  // renewal and store.
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return fail_with(SignInFailure::busy());
  auto ticket = mint_sso_ticket(context.client, access_token);
  if (!ticket) return fail_with(SignInFailure::from_sso(ticket.error()));
  return store_client_session(context, *ticket);
}

Work adopt_work(const SignInContext& context, const std::string& ticket) {
  if (blank(ticket)) return fail_with(SignInFailure::text("bad-ticket"));
  auto lock = acquire_device_lock(context.dir, context.lock_timeout);
  if (!lock) return fail_with(SignInFailure::busy());
  return store_client_session(context, ticket);
}

// Logs "<job>: shared record written" or "<job>: <failure>" and gives the outcome.
JobOutcome logged(std::string_view job, Work work) {
  // The same failure text goes to the log and to the caller.
  if (!work) {
    signin_log(std::string(job) + ": " + work.error().text());
    return fail(work.error().text());
  }
  signin_log(std::string(job) + ": shared record written");
  return true;
}

}  // namespace

// In each job the device lock lives inside the work function, so it is given back before
// the log line is written.
JobOutcome mint_job(const std::filesystem::path& dir, const std::string& access_token) {
  const SignInContext context = job_context(dir);
  return logged("mint", mint_work(context, access_token));
}

JobOutcome adopt_job(const std::filesystem::path& dir, const std::string& ticket) {
  const SignInContext context = job_context(dir);
  return logged("adopt", adopt_work(context, ticket));
}

JobOutcome forget_job(const std::filesystem::path& dir) {
  const SignInContext context = job_context(dir);
  auto outcome = sign_out_everywhere(context);
  if (!outcome) {
    signin_log("forget: " + outcome.error().text());
    return fail(outcome.error().text());
  }
  // Having no record is a success with the value false, not a failure, which is why this job words
  // its own log line instead of using logged().
  signin_log(*outcome ? "forget: record removed" : "forget: no record");
  return *outcome;
}

}  // namespace tamvo::signin_cmd
