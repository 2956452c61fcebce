// A small, copyable, thread-safe handle of one webview window.
//
// Every operation called on the main thread runs at once. Called from another thread it is
// posted to the main loop and the caller waits for the answer; never call one from the main
// thread's own posted work while the main thread waits for you.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared-signin/src/base/result.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace tamvo::shell {

namespace detail {
struct AppCore;
}

class WindowHandle {
 public:
  WindowHandle(std::string label, std::shared_ptr<detail::AppCore> core);

  const std::string& label() const { return label_; }

  // Each reports success or the platform's error text (which may be empty).
  Status show() const;
  Status hide() const;
  Status set_focus() const;
  Status close() const;  // the ordinary close request, as when the user closes it
  Status maximize() const;
  Status unmaximize() const;
  Status set_fullscreen(bool on) const;
  Status set_decorations(bool on) const;
  Status set_inner_size(double width, double height) const;  // logical pixels
  Status center() const;

  // The address of the document now shown, as the web engine reports it.
  Result<std::string> current_url() const;
  Status navigate(const std::string& url) const;
  // Cookies, caches and site storage of this window's webview, for all time.
  Status clear_all_website_data() const;

  // Runs `fn` with the native webview on the main thread and waits for it.
  Status with_webview(std::function<void(WebKitWebView*)> fn) const;
  // `fn(focused)` runs on the main thread whenever the window gains or loses focus; the
  // registration ends with the window.
  Status on_focus_changed(std::function<void(bool focused)> fn) const;

  // True while the window exists.
  bool exists() const;

 private:
  std::string label_;
  std::shared_ptr<detail::AppCore> core_;
};

}  // namespace tamvo::shell
