// The blocking jobs behind the page's sign-in commands. Each builds its own sign-in context
// for the given store directory, runs on a thread of the blocking pool, writes its one log
// line and gives true/false or the failure's text.
#pragma once

#include <filesystem>
#include <string>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::signin_cmd {

using JobOutcome = Result<bool, std::string>;

// Mints a ticket with the page's access token, opens a client session with it and stores the
// session as the shared record. True on success.
JobOutcome mint_job(const std::filesystem::path& dir, const std::string& access_token);
// Opens a client session with a ticket the page already holds and stores it. True on success.
JobOutcome adopt_job(const std::filesystem::path& dir, const std::string& ticket);
// Signs out everywhere; true when a shared record was removed.
JobOutcome forget_job(const std::filesystem::path& dir);

}  // namespace tamvo::signin_cmd
