// Handing a sign-in job to the runtime's blocking pool and answering the command with its
// outcome, as a continuation on a worker.
#pragma once

#include <functional>

#include "signin/signin_commands.hpp"
#include "signin/signin_jobs.hpp"

namespace tamvo::signin_cmd {

// Runs `job` on the blocking pool, then answers `done` on a worker with true/false or the
// job's failure text. A job that throws, is dropped unrun or cannot be started answers
// "worker"; `done` is called exactly once in every case.
void hand_to_blocking_pool(shell::Runtime& runtime, std::function<JobOutcome()> job, Done done);

}  // namespace tamvo::signin_cmd
