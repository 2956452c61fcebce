// The asynchronous runtime: worker threads for task commands and a separate, growing pool
// for blocking jobs (lock waits, keyring, HTTP, installers).
#pragma once

#include <functional>
#include <memory>

namespace tamvo::shell {

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread.
  void spawn(std::function<void()> task);
  // Runs `job` on the blocking pool, which grows so that a job never waits for a free thread
  // behind other blocking jobs.
  void spawn_blocking(std::function<void()> job);
  // Runs `job` on the blocking pool, then `then(result)` on a worker: the continuation of a
  // task that handed blocking work away without holding its worker.
  template <class T>
  void spawn_blocking_then(std::function<T()> job, std::function<void(T)> then) {
    spawn_blocking([this, job = std::move(job), then = std::move(then)]() mutable {
      auto result = std::make_shared<T>(job());
      spawn([then = std::move(then), result]() mutable { then(std::move(*result)); });
    });
  }

 private:
  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace tamvo::shell
