#include "shell/detail/window_builder.hpp"

#include <string>

#include "shell/detail/drag_drop.hpp"
#include "shell/detail/user_script.hpp"
#include "shell/detail/web_context.hpp"
#include "shell/detail/window_ops.hpp"

namespace tamvo::shell::detail {

namespace {

struct WindowSignalData {
  std::weak_ptr<AppCore> core;
  std::string label;
};

void notify_focus(gpointer data, bool focused) {
  auto* signal = static_cast<WindowSignalData*>(data);
  auto core = signal->core.lock();
  if (!core) return;
  WindowRecord* record = core->find_window(signal->label);
  if (!record) return;
  // Copy first: a handler may register another one.
  auto handlers = record->focus_handlers;
  for (auto& handler : handlers) handler(focused);
}

gboolean on_focus_in_event(GtkWidget*, GdkEvent*, gpointer data) {
  notify_focus(data, true);
  return FALSE;
}

gboolean on_focus_out_event(GtkWidget*, GdkEvent*, gpointer data) {
  notify_focus(data, false);
  return FALSE;
}

// The window is gone: forget it, and end the loop when it was the last one.
void on_destroy(GtkWidget*, gpointer data) {
  auto* signal = static_cast<WindowSignalData*>(data);
  auto core = signal->core.lock();
  if (!core) return;
  core->windows.erase(signal->label);
  bool last = false;
  {
    std::lock_guard lock(core->labels_mutex);
    core->labels.erase(signal->label);
    last = core->labels.empty();
  }
  if (core->transport) core->transport->detach(signal->label);
  if (last) core->request_exit(0);
}

std::string address_of(const WindowOptions& options) {
  if (const auto* external = std::get_if<ExternalUrl>(&options.url)) return external->href;
  std::string path = std::get<EmbeddedPage>(options.url).path;
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  return std::string(kAssetOrigin) + path;
}

}  // namespace

Result<WindowHandle> build_window(const std::shared_ptr<AppCore>& core,
                                  const WindowOptions& options) {
  if (options.label.empty()) return fail("a window needs a label");
  {
    std::lock_guard lock(core->labels_mutex);
    if (!core->labels.insert(options.label).second)
      return fail("a window with the label \"" + options.label + "\" already exists");
  }

  auto ucm = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  auto view = GObjectPtr<WebKitWebView>::sink(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", core->web_context.get(),
                                   "user-content-manager", ucm.get(), nullptr)));

  auto record = std::make_unique<WindowRecord>();
  record->view = view.get();
  record->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* window = record->window;

  if (core->transport) core->transport->attach(view.get(), ucm.get(), options.label);
  for (std::string_view script : core->context.global_scripts)
    add_top_frame_script(ucm.get(), script);
  add_top_frame_script(ucm.get(), options.init_script);
  accept_test_certificates(*core, view.get());
  if (options.shell_drag_drop) install_shell_drag_drop(core, view.get(), options.label);

  gtk_window_set_title(window, options.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(options.width + 0.5),
                              static_cast<int>(options.height + 0.5));
  if (options.min_width || options.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(options.min_width.value_or(0) + 0.5);
    geometry.min_height = static_cast<int>(options.min_height.value_or(0) + 0.5);
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(window, options.resizable);
  gtk_window_set_decorated(window, options.decorations);
  if (core->icon) gtk_window_set_icon(window, core->icon.get());
  if (!options.focused) {
    gtk_window_set_focus_on_map(window, FALSE);
  }
  if (options.maximized) gtk_window_maximize(window);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view.get()));
  gtk_widget_show(GTK_WIDGET(view.get()));

  auto connect = [&](const char* signal, GCallback callback) {
    g_signal_connect_data(
        window, signal, callback, new WindowSignalData{core, options.label},
        [](gpointer data, GClosure*) { delete static_cast<WindowSignalData*>(data); },
        GConnectFlags(0));
  };
  connect("destroy", G_CALLBACK(on_destroy));
  connect("focus-in-event", G_CALLBACK(on_focus_in_event));
  connect("focus-out-event", G_CALLBACK(on_focus_out_event));
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state_event), record.get());

  core->windows.emplace(options.label, std::move(record));
  webkit_web_view_load_uri(view.get(), address_of(options).c_str());
  if (options.visible) {
    if (options.focused)
      gtk_window_present(window);
    else
      gtk_widget_show(GTK_WIDGET(window));
  }
  return WindowHandle(options.label, core);
}

}  // namespace tamvo::shell::detail
