#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shared-signin/src/base/io_error.hpp"
#include "shared-signin/src/log.hpp"
#include "shared-signin/src/store/marker.hpp"
#include "shared-signin/src/store/store_dir.hpp"
#include "signin/start_decision.hpp"

namespace tamvo::signin_cmd {

namespace {

constexpr std::size_t kWatcherStackBytes = 2 * 1024 * 1024;

// What the watcher thread owns for its whole life.
struct Watch {
  shell::WindowHandle window;
  std::string start_address;
};

void sleep_one_period() {
  struct timespec left {
    1, 500'000'000
  };
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void* watch_signed_out_elsewhere(void* data) {
  std::unique_ptr<Watch> watch(static_cast<Watch*>(data));
  for (;;) {
    sleep_one_period();
    if (!check_signed_out_elsewhere(watch->window, watch->start_address)) return nullptr;
  }
}

}  // namespace

bool check_signed_out_elsewhere(const shell::WindowHandle& main_window,
                                const std::string& start_address) {
  const std::int64_t marker = signin::read_signed_out_at(signin::signin_store_dir());
  if (marker > signed_out_baseline.load()) {
    signed_out_baseline.store(marker);
    signin::signin_log(
        "signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
    (void)main_window.clear_all_website_data();
    return main_window.navigate(start_address).ok();
  }
  return main_window.current_url().ok();
}

void start_signed_out_watch(const shell::WindowHandle& main_window,
                            const std::string& start_address) {
  // A window that is already gone takes no handler; the watcher then ends at its first check.
  (void)main_window.on_focus_changed([window = main_window, start_address](bool focused) {
    if (focused) (void)check_signed_out_elsewhere(window, start_address);
  });

  auto watch = std::make_unique<Watch>(Watch{main_window, start_address});
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc == 0) {
    pthread_t thread{};
    rc = pthread_attr_setstacksize(&attr, kWatcherStackBytes);
    // Nobody joins the watcher; it ends on its own once the main window is gone.
    if (rc == 0) rc = pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (rc == 0) rc = pthread_create(&thread, &attr, watch_signed_out_elsewhere, watch.get());
    pthread_attr_destroy(&attr);
  }
  if (rc != 0) {
    // Running on without the watch would leave this window signed in after a sign-out
    // elsewhere.
    std::fprintf(stderr, "tamvo-folari: unable to start the signed-out watch thread: %s\n",
                 os_error_text(rc).c_str());
    std::abort();
  }
  (void)watch.release();
}

}  // namespace tamvo::signin_cmd
