#include "shell/detail/drag_drop.hpp"

#include "shell/app_handle.hpp"

namespace tamvo::shell::detail {

namespace {

struct DropData {
  std::weak_ptr<AppCore> core;
  std::string label;
  bool awaiting_files = false;
};

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

bool offers_files(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_target()) return true;
  return false;
}

// Runs before the webview's own handler; a file drop is taken over, anything else is left
// to the page.
gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                      gpointer data) {
  auto* drop = static_cast<DropData*>(data);
  if (!offers_files(context)) return FALSE;
  drop->awaiting_files = true;
  gtk_drag_get_data(widget, context, uri_list_target(), time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* drop = static_cast<DropData*>(data);
  if (!drop->awaiting_files) return;
  drop->awaiting_files = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  Json paths = Json::array();
  gchar** uris = gtk_selection_data_get_uris(selection);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    // Entries that are not local files are left out of the event.
    GErrorOwner error;
    gchar* path = g_filename_from_uri(*uri, nullptr, error.out());
    if (path) paths.push_back(path);
    g_free(path);
  }
  g_strfreev(uris);
  gtk_drag_finish(context, TRUE, FALSE, time);
  if (auto core = drop->core.lock())
    AppHandle(core).emit_to(drop->label, "tamvo://drag-drop", Json{{"paths", paths}});
}

}  // namespace

void install_shell_drag_drop(const std::shared_ptr<AppCore>& core, WebKitWebView* view,
                             const std::string& label) {
  auto* drop = new DropData{core, label};
  g_signal_connect_data(
      view, "drag-drop", G_CALLBACK(on_drag_drop), drop,
      [](gpointer data, GClosure*) { delete static_cast<DropData*>(data); }, GConnectFlags(0));
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), drop);
}

}  // namespace tamvo::shell::detail
