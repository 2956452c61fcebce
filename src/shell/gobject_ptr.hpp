// One owner of a GObject reference, with adopt, ref and sink as separate explicit operations.
#pragma once

#include <glib-object.h>

#include <utility>

namespace tamvo::shell {

template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& other) : ptr_(other.ptr_) {
    if (ptr_) g_object_ref(ptr_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  // Takes over a reference the caller already owns (a "transfer full" return value).
  static GObjectPtr adopt(T* ptr) { return GObjectPtr(ptr); }
  // Adds a reference of our own to an object someone else keeps.
  static GObjectPtr ref(T* ptr) {
    if (ptr) g_object_ref(ptr);
    return GObjectPtr(ptr);
  }
  // Takes a floating reference (a new GTK widget) as our own.
  static GObjectPtr sink(T* ptr) {
    if (ptr) g_object_ref_sink(ptr);
    return GObjectPtr(ptr);
  }

  T* get() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  void reset() {
    if (ptr_) g_object_unref(std::exchange(ptr_, nullptr));
  }

 private:
  explicit GObjectPtr(T* ptr) : ptr_(ptr) {}
  T* ptr_ = nullptr;
};

// Owner of a GError, converted to text at once where it is met.
struct GErrorOwner {
  GError* error = nullptr;
  ~GErrorOwner() {
    if (error) g_error_free(error);
  }
  GError** out() { return &error; }
  const char* message() const { return error && error->message ? error->message : ""; }
};

}  // namespace tamvo::shell
