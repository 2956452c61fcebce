#include "morvak/catalogue.hpp"

#include <exception>

#include "morvak/install.hpp"
#include "morvak/installed.hpp"
#include "morvak/launch.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::morvak {

namespace {

using JobResult = Result<shell::Json>;

// Hands `job` to the blocking pool and `done` its result on a worker. A job that fails
// abnormally still answers, so that no page waits forever.
void run_blocking(shell::Runtime& runtime, std::function<JobResult()> job, Done done) {
  runtime.spawn_blocking_then<JobResult>(
      [job = std::move(job)]() -> JobResult {
        try {
          return job();
        } catch (const std::exception& e) {
          return fail(std::string("blocking job failed: ") + e.what());
        } catch (...) {
          return fail("blocking job failed");
        }
      },
      std::move(done));
}

}  // namespace

void morvak_install(shell::Runtime& runtime, app::CatalogueSlot& slot,
                    std::optional<std::string> kind, std::optional<std::string> signature,
                    Done done) {
  // The slot's mutex is held only to take the path: a new download may begin meanwhile.
  auto download = app::read_download(slot, true);
  if (!download) {
    done(fail(download.error()));
    return;
  }
  run_blocking(
      runtime,
      [download = std::move(*download), kind = kind.value_or(""),
       signature = std::move(signature)] {
        return install_taken_download(download, kind, signature, build::kInstallerPublicKeyPem);
      },
      std::move(done));
}

void morvak_installed(shell::Runtime& runtime, Done done) {
  run_blocking(
      runtime, []() -> JobResult { return list_installed_programs(); }, std::move(done));
}

Status morvak_launch(const std::string& path) { return launch_program(path); }

}  // namespace tamvo::morvak
