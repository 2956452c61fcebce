// A separate process for the lock, keyring and sign-out tests. Modes:
//   signout-loop N LOG   N sign-outs everywhere, each followed by a critical section under the
//                        device lock whose start and end (CLOCK_MONOTONIC ns) go to LOG
//   hold MS              takes the device lock, prints "held", keeps it MS milliseconds
//   load                 prints "record", "none" or "error"
//   store TEXT | delete  prints "ok" or "error"
//   lock-keyring         locks the default collection
#include <fcntl.h>
#include <unistd.h>

#include <libsecret/secret.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "shared-signin/src/context.hpp"
#include "shared-signin/src/signout.hpp"
#include "shared-signin/src/store/device_lock.hpp"
#include "shared-signin/src/store/store_dir.hpp"

using namespace tamvo::signin;

namespace {

long long monotonic_ns() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

int signout_loop(int n, const char* log_path) {
  const int log = open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (log < 0) return 4;
  for (int i = 0; i < n; ++i) {
    SignInContext context = make_signin_context();
    // Eight processes queue for the lock on a loaded machine; this test is about what they
    // do inside it, so none may give up as "busy" after the usual 3 seconds.
    context.lock_timeout = std::chrono::seconds(60);
    const auto outcome = sign_out_everywhere(context);
    if (!outcome) {
      std::fprintf(stderr, "sign-out failed: %s\n", outcome.error().text().c_str());
      return 3;
    }
    auto lock = acquire_device_lock(context.dir, std::chrono::seconds(30));
    if (!lock) return 5;
    const long long start = monotonic_ns();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const long long end = monotonic_ns();
    release_device_lock(*lock);
    const std::string line = std::to_string(start) + " " + std::to_string(end) + "\n";
    if (write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 6;
  }
  close(log);
  return 0;
}

int lock_keyring() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (service == nullptr) return 3;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
  if (collection == nullptr) return 3;
  GList* objects = g_list_append(nullptr, collection);
  const gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
  g_list_free(objects);
  g_object_unref(collection);
  g_object_unref(service);
  return locked == 1 ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const std::string mode = argv[1];
  if (mode == "signout-loop" && argc == 4) {
    http_global_init();
    return signout_loop(std::stoi(argv[2]), argv[3]);
  }
  if (mode == "hold" && argc == 3) {
    auto lock = acquire_device_lock(signin_store_dir(), std::chrono::seconds(10));
    if (!lock) return 3;
    std::printf("held\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
    return 0;
  }
  if (mode == "load") {
    const auto record = load_shared_record(make_signin_context());
    std::printf("%s\n", !record ? "error" : record->has_value() ? "record" : "none");
    if (!record) std::fprintf(stderr, "%s\n", record.error().c_str());
    return 0;
  }
  if (mode == "store" && argc == 3) {
    std::printf("%s\n", store_shared_record(default_keyring_id(), argv[2]) ? "ok" : "error");
    return 0;
  }
  if (mode == "delete") {
    std::printf("%s\n", delete_shared_record(default_keyring_id()) ? "ok" : "error");
    return 0;
  }
  if (mode == "lock-keyring") return lock_keyring();
  return 64;
}
