/*
 * Turns the page's sign-in requests into jobs on the blocking pool, and answers state queries at
 * once. Minting and sharing use one helper that differs only in the job function it is given; both
 * forget commands use another. With shared sign-in off, the helpers call `done` with false before
 * they return, so a callback must cope with running inside the call. The signed-out baseline is
 * shared with the watch declared in start_decision.hpp.
 */
#include "signin/signin_commands.hpp"

#include "main/own_page.hpp"
#include "main/start_address.hpp"
#include "shared-signin/src/context.hpp"
#include "shared-signin/src/log.hpp"
#include "shared-signin/src/signout.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "shared-signin/src/store/store_dir.hpp"
#include "signin/blocking_job.hpp"
#include "signin/signin_jobs.hpp"
#include "signin/start_decision.hpp"

namespace tamvo::signin_cmd {

namespace {

void run_forget_job(shell::Runtime& runtime, Done done) {
  if (!signin::shared_signin_enabled()) return done(shell::Json(false));
  std::filesystem::path dir = signin::signin_store_dir();
  hand_to_blocking_pool(
      runtime, [dir = std::move(dir)] { return forget_job(dir); }, std::move(done));
}

void run_record_job(const shell::WindowHandle& window, std::string text, shell::Runtime& runtime,
                    Done done,
                    JobOutcome (*job)(const std::filesystem::path&, const std::string&)) {
  if (!app::is_own_page(window)) return done(fail("no"));
  if (!signin::shared_signin_enabled()) return done(shell::Json(false));
  std::filesystem::path dir = signin::signin_store_dir();
  // The closure owns the path and the text, because this function's locals are gone by the time
  // the pool runs the job.
  hand_to_blocking_pool(
      runtime, [dir = std::move(dir), text = std::move(text), job] { return job(dir, text); },
      std::move(done));
}

}  // namespace

Result<shell::Json> signin_state(const shell::WindowHandle& window) {
  if (!app::is_own_page(window)) return fail("no");
  bool signed_in = false;
  if (signin::shared_signin_enabled()) {
    const signin::SignInContext context = signin::make_signin_context();
    auto record = signin::load_shared_record(context);
    // Only the presence of a record counts. A record that cannot be loaded gives signed_in false,
    // the same as having none, and not an error.
    signed_in = record.ok() && record->has_value();
  }
  return shell::Json{{"signed_in", signed_in}};
}

void signin_mint(const shell::WindowHandle& window, std::string access, shell::Runtime& runtime,
                 Done done) {
  run_record_job(window, std::move(access), runtime, std::move(done), mint_job);
}

void signin_share(const shell::WindowHandle& window, std::string ticket, shell::Runtime& runtime,
                  Done done) {
  run_record_job(window, std::move(ticket), runtime, std::move(done), adopt_job);
}

void signin_forget(shell::Runtime& runtime, Done done) { run_forget_job(runtime, std::move(done)); }

void signin_forget_here(const shell::WindowHandle& window, shell::Runtime& runtime, Done done) {
  if (!app::is_own_page(window)) return done(fail("no"));
  // A false result is still a success: with no record, or shared sign-in off, this window is
  // cleared all the same. Only a failed job skips the clearing.
  run_forget_job(runtime, [window, done](Result<shell::Json> result) {
    if (!result) return done(std::move(result));
    // This process's own watch must not take the sign-out it has just made for news.
    signed_out_baseline.store(signin::read_signed_out_at(signin::signin_store_dir()));
    signin::signin_log("forget: this app clears its cookies now");
    (void)window.clear_all_website_data();
    (void)window.navigate(app::builtin_start_address());
    done(std::move(result));
  });
}

}  // namespace tamvo::signin_cmd
