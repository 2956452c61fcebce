#include "shell/detail/window_ops.hpp"

#include <algorithm>
#include <tuple>

namespace tamvo::shell::detail {

namespace {

constexpr GdkWindowState kSizeLockingStates =
    GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);

}  // namespace

void resize_window(WindowRecord& record, int width, int height) {
  // The default size is what an unmapped or restored window comes back to.
  gtk_window_set_default_size(record.window, width, height);
  gtk_window_resize(record.window, width, height);
  if (record.state & kSizeLockingStates)
    record.pending_size = std::make_pair(width, height);
  else
    record.pending_size.reset();
}

void center_window(WindowRecord& record) {
  GtkWidget* widget = GTK_WIDGET(record.window);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  if (record.state & kSizeLockingStates) record.pending_center = true;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  if (record.pending_size) {
    std::tie(width, height) = *record.pending_size;
  } else {
    gtk_window_get_size(record.window, &width, &height);
  }
  gtk_window_move(record.window, area.x + std::max(0, (area.width - width) / 2),
                  area.y + std::max(0, (area.height - height) / 2));
}

gboolean on_window_state_event(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  record->state = event->new_window_state;
  if (!(record->state & kSizeLockingStates) && record->pending_size) {
    auto [width, height] = *record->pending_size;
    record->pending_size.reset();
    gtk_window_resize(record->window, width, height);
  }
  if (!(record->state & kSizeLockingStates) && record->pending_center) {
    record->pending_center = false;
    center_window(*record);
  }
  return FALSE;
}

}  // namespace tamvo::shell::detail
