// The shell's table of page-held resources (images, menus, menu items) and the core
// "resources" group.
//
//   plugin:resources|close {"rid": id} → null; an unknown id is "resource id 7 not found"
//
// Ids start at 1 and are never reused within a process, so that a page holding a stale id
// can never reach a later resource by it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "shell/plugins/core_plugins.hpp"

namespace tamvo::shell {

class Resource {
 public:
  virtual ~Resource() = default;
  // How an error names a resource of this kind: "image", "menu", "menu item".
  virtual std::string_view resource_kind() const = 0;
};

class ResourceTable {
 public:
  std::uint64_t add(std::shared_ptr<Resource> resource);
  [[nodiscard]] Result<std::shared_ptr<Resource>> find(std::uint64_t rid) const;
  // The resource as `T`, or "resource id 7 is not an image" (naming `T`'s kind).
  template <class T>
  [[nodiscard]] Result<std::shared_ptr<T>> get(std::uint64_t rid, std::string_view kind) const {
    auto found = find(rid);
    if (!found) return fail(std::move(found).error());
    auto typed = std::dynamic_pointer_cast<T>(*found);
    if (!typed) return fail("resource id " + std::to_string(rid) + " is not " + article(kind));
    return typed;
  }
  // Drops the table's hold; whoever else holds the object (a menu its items) keeps it.
  [[nodiscard]] Status close(std::uint64_t rid);

 private:
  static std::string article(std::string_view kind);

  mutable std::mutex mutex_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<Resource>> items_;
};

CorePlugin make_resources_plugin(std::shared_ptr<ResourceTable> table);

}  // namespace tamvo::shell
