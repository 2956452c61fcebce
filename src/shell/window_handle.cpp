/*
 * Each window operation here is a closure that runs on the main thread and finds the window by its
 * label at that moment. A handle holds a label and a shared core, not a record pointer, so it may
 * outlive its window; operations then report "window not found". Most methods pass through
 * with_window, which turns a void action into success, while current_url uses with_record because
 * it can fail on a live window. Clearing website data takes the asynchronous route, since its
 * result arrives in a later callback.
 */
#include "shell/window_handle.hpp"

#include "shell/detail/app_core.hpp"
#include "shell/detail/window_ops.hpp"

namespace tamvo::shell {

using detail::AppCore;
using detail::WindowRecord;

namespace {

// Runs `fn` with the window's record on the main thread; "window not found" once it is gone.
Status with_record(const std::shared_ptr<AppCore>& core, const std::string& label,
                   std::function<Status(WindowRecord&)> fn) {
  if (!core) return fail(detail::kWindowNotFound);
  // The closure owns copies of core and label, and the lookup happens inside it because the window
  // may go away before the main thread gets to it.
  return core->call_on_main([core, label, fn = std::move(fn)]() -> Status {
    WindowRecord* record = core->find_window(label);
    if (!record) return fail(detail::kWindowNotFound);
    return fn(*record);
  });
}

// The same for an operation that cannot fail once the window exists.
Status with_window(const std::shared_ptr<AppCore>& core, const std::string& label,
                   std::function<void(WindowRecord&)> fn) {
  return with_record(core, label, [fn = std::move(fn)](WindowRecord& r) -> Status {
    fn(r);
    // Success means the request was made on an existing window; GTK and the window manager may
    // carry it out later or decline it.
    return {};
  });
}

}  // namespace

WindowHandle::WindowHandle(std::string label, std::shared_ptr<detail::AppCore> core)
    : label_(std::move(label)), core_(std::move(core)) {}

// Asks the core directly instead of posting to the main thread. The answer can be outdated at
// once, so operations still do their own lookup.
bool WindowHandle::exists() const { return core_ && core_->has_label(label_); }

Status WindowHandle::show() const {
  return with_window(core_, label_, [](WindowRecord& r) { gtk_widget_show(GTK_WIDGET(r.window)); });
}

Status WindowHandle::hide() const {
  return with_window(core_, label_, [](WindowRecord& r) { gtk_widget_hide(GTK_WIDGET(r.window)); });
}

Status WindowHandle::set_focus() const {
  return with_window(core_, label_, [](WindowRecord& r) { gtk_window_present(r.window); });
}

Status WindowHandle::close() const {
  return with_window(core_, label_, [](WindowRecord& r) { gtk_window_close(r.window); });
}

Status WindowHandle::maximize() const {
  return with_window(core_, label_, [](WindowRecord& r) { gtk_window_maximize(r.window); });
}

Status WindowHandle::unmaximize() const {
  return with_window(core_, label_, [](WindowRecord& r) { gtk_window_unmaximize(r.window); });
}

Status WindowHandle::set_fullscreen(bool on) const {
  return with_window(core_, label_, [on](WindowRecord& r) {
    if (on)
      gtk_window_fullscreen(r.window);
    else
      gtk_window_unfullscreen(r.window);
  });
}

Status WindowHandle::set_decorations(bool on) const {
  return with_window(core_, label_,
                     [on](WindowRecord& r) { gtk_window_set_decorated(r.window, on); });
}

Status WindowHandle::set_inner_size(double width, double height) const {
  // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
  // The upper bound keeps the casts to int below in range.
  if (!(width >= 1 && height >= 1 && width <= 1e6 && height <= 1e6))
    return fail("invalid window size");
  return with_window(core_, label_, [width, height](WindowRecord& r) {
    // Adding 0.5 before truncation rounds to the nearest pixel: 799.6 becomes 800, 800.4 stays
    // 800.
    detail::resize_window(r, static_cast<int>(width + 0.5), static_cast<int>(height + 0.5));
  });
}

Status WindowHandle::center() const {
  return with_window(core_, label_, [](WindowRecord& r) { detail::center_window(r); });
}

Result<std::string> WindowHandle::current_url() const {
  std::string url;
  // Capturing the local by reference relies on the call waiting for its answer.
  auto status = with_record(core_, label_, [&url](WindowRecord& r) -> Status {
    const char* uri = webkit_web_view_get_uri(r.view);
    if (!uri) return fail("the window has no address");
    // Copied on the main thread, because the web view owns the string and may replace it on a
    // later load.
    url = uri;
    return {};
  });
  if (!status) return fail(status.error());
  return url;
}

Status WindowHandle::navigate(const std::string& url) const {
  // Success means the load was started; a page that then fails to load is not reported here.
  return with_window(core_, label_,
                     [url](WindowRecord& r) { webkit_web_view_load_uri(r.view, url.c_str()); });
}

Status WindowHandle::clear_all_website_data() const {
  if (!core_) return fail(detail::kWindowNotFound);
  auto core = core_;
  auto label = label_;
  return core->call_on_main_async([core, label](std::function<void(Status)> done) {
    WindowRecord* record = core->find_window(label);
    if (!record) return done(fail(detail::kWindowNotFound));
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(record->view);
    if (!manager) return done(fail("the window has no website data manager"));
    // The C callback carries just one pointer, so the completion moves to the heap; the callback
    // takes ownership back and frees it after answering.
    auto* pending = new std::function<void(Status)>(std::move(done));
    webkit_website_data_manager_clear(
        manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void(Status)>> finish(
              static_cast<std::function<void(Status)>*>(data));
          GErrorOwner error;
          if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                       error.out()))
            (*finish)({});
          else
            (*finish)(fail(error.message()));
        },
        pending);
  });
}

Status WindowHandle::with_webview(std::function<void(WebKitWebView*)> fn) const {
  return with_window(core_, label_, [fn = std::move(fn)](WindowRecord& r) { fn(r.view); });
}

Status WindowHandle::on_focus_changed(std::function<void(bool focused)> fn) const {
  return with_window(core_, label_, [fn = std::move(fn)](WindowRecord& r) mutable {
    // Handlers add up: registering twice means two entries in the record.
    r.focus_handlers.push_back(std::move(fn));
  });
}

}  // namespace tamvo::shell
