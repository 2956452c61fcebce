// Shared state: one value per type, registered once, looked up by type.
#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tamvo::shell {

class StateRegistry {
 public:
  // Registers `value` under its type; returns false (and keeps the old value) when the type is
  // already registered.
  template <class T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)), nullptr);
    if (!inserted) return false;
    it->second =
        std::shared_ptr<void>(new T(std::move(value)), [](void* p) { delete static_cast<T*>(p); });
    return true;
  }

  // The registered value of type T, or null. The value lives as long as the registry.
  template <class T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tamvo::shell
