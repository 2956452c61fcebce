/*
 * Keeps shared objects under numeric ids and lets a page drop one through the "close" command. A
 * mutex guards both the map and the id counter, so each table operation is atomic on its own.
 */
#include "shell/plugins/resources.hpp"

#include "shell/plugins/args.hpp"

namespace tamvo::shell {

std::uint64_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  std::uint64_t rid = next_++;
  items_.emplace(rid, std::move(resource));
  return rid;
}

// Returns a shared copy, so the object stays alive for the caller even if the id is closed right
// afterwards.
Result<std::shared_ptr<Resource>> ResourceTable::find(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = items_.find(rid);
  if (it == items_.end()) return fail("resource id " + std::to_string(rid) + " not found");
  return it->second;
}

Status ResourceTable::close(std::uint64_t rid) {
  // Locals are destroyed in reverse order, so this must stay declared before the lock: the mutex
  // is then released before a destructor runs that might call back into the table.
  std::shared_ptr<Resource> dropped;  // released outside the lock: it may own GTK objects
  std::lock_guard lock(mutex_);
  auto it = items_.find(rid);
  if (it == items_.end()) return fail("resource id " + std::to_string(rid) + " not found");
  dropped = std::move(it->second);
  items_.erase(it);
  return {};
}

std::string ResourceTable::article(std::string_view kind) {
  bool vowel =
      !kind.empty() && std::string_view("aeiou").find(kind.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(kind);
}

// Handles only "close"; for other commands it returns false without touching the reply. Every
// handled path, a bad "rid" included, answers once.
CorePlugin make_resources_plugin(std::shared_ptr<ResourceTable> table) {
  return [table](std::string_view command, CommandCall call) {
    if (command != "close") return false;
    plugin_args::Args args(call.payload, std::string(command));
    auto rid = args.u64("rid");
    if (!rid) {
      call.reply.reject(rid.error());
      return true;
    }
    Status closed = table->close(*rid);
    if (!closed) {
      call.reply.reject(closed.error());
    } else {
      call.reply.resolve(nullptr);
    }
    return true;
  };
}

}  // namespace tamvo::shell
