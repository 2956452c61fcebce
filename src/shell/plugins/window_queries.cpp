/*
 * Answers page questions about a window, its web view, the monitors and the pointer by asking GTK,
 * GDK and WebKit. A command name is looked up in one static map of query functions, and on_window
 * finds the target window, enters its web view and runs the query on the enclosing GtkWindow. The
 * "window" and "webview" groups share that map but each accepts only its own names. Positions and
 * sizes are multiplied by the scale factor, so pages get device pixels where GTK reports logical
 * ones. Maximizing is handled apart, because it reads the state first and then acts through the
 * window handle.
 */
#include "shell/plugins/window_queries.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "shell/plugins/args.hpp"

namespace tamvo::shell {
namespace {

using Query = std::function<Result<Json>(GtkWindow*, WebKitWebView*, const plugin_args::Args&)>;

Json position(int x, int y) { return Json{{"x", x}, {"y", y}}; }
Json size(int width, int height) { return Json{{"width", width}, {"height", height}}; }

// Runs `query` inside with_webview and carries its result out through a captured local, so the
// callback has to finish before with_webview returns.
Result<Json> on_window(const CommandCall& call, const plugin_args::Args& args, const Query& query) {
  auto window = plugin_args::target_window(call, args);
  if (!window) return fail(std::move(window).error());
  // Stands as the answer if the callback finds no window around the view.
  Result<Json> answer = fail("window not found");
  Status ran = window->with_webview([&](WebKitWebView* view) {
    // GTK returns the topmost ancestor even when it is not a window, for example for a view not
    // yet placed in one, hence the type check before the cast.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (GTK_IS_WINDOW(top)) answer = query(GTK_WINDOW(top), view, args);
  });
  if (!ran) return fail(ran.error());
  return answer;
}

// A window that is not realized has no GdkWindow. It reads as having no state bits, so minimized,
// fullscreen and above all come out false.
GdkWindowState gdk_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// Geometry and work area are in logical pixels and are scaled by the monitor's own factor:
// 1280x720 at scale 2 is reported as 2560x1440. No monitor gives JSON null.
Json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  // May be null when the model is unknown; the name is then JSON null.
  const char* model = gdk_monitor_get_model(monitor);
  return Json{
      {"name", model ? Json(model) : Json(nullptr)},
      {"position", position(geometry.x * scale, geometry.y * scale)},
      {"size", size(geometry.width * scale, geometry.height * scale)},
      {"workArea",
       {{"position", position(work.x * scale, work.y * scale)},
        {"size", size(work.width * scale, work.height * scale)}}},
      {"scaleFactor", scale},
  };
}

GdkDisplay* display_of(GtkWindow* window) { return gtk_widget_get_display(GTK_WIDGET(window)); }

// A screen without a monitor marked primary (a bare X server) has its first one as primary.
GdkMonitor* primary(GdkDisplay* display) {
  // Still null when the display has no monitors at all, which monitor_json turns into JSON null.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  return monitor;
}

// `x` and `y` are compared in the same scaled units that monitor_json reports, so a position taken
// from there can be passed straight back.
Result<Json> monitor_at(GtkWindow* window, const plugin_args::Args& args) {
  auto x = args.f64("x");
  if (!x) return fail(std::move(x).error());
  auto y = args.f64("y");
  if (!y) return fail(std::move(y).error());
  GdkDisplay* display = display_of(window);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle g;
    gdk_monitor_get_geometry(monitor, &g);
    // The right and bottom edges are exclusive, so neighbours do not both claim a point: with a
    // 1920-wide monitor at 0 and scale 1, x = 1919 is on it and x = 1920 is not.
    if (*x >= g.x * scale && *x < (g.x + g.width) * scale && *y >= g.y * scale &&
        *y < (g.y + g.height) * scale)
      return monitor_json(monitor);
  }
  // A point outside every monitor is a valid question with a null answer, not an error.
  return Json(nullptr);
}

// Dark if the user's settings prefer a dark theme or if the theme name says so: "Adwaita-dark" is
// lowered to "adwaita-dark" and matches the suffix.
std::string theme_of(GtkWindow* window) {
  GtkSettings* settings = gtk_settings_get_for_screen(gtk_window_get_screen(window));
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  std::string theme = name ? name : "";
  // g_object_get hands back a newly allocated copy of the string, which has to be freed here.
  g_free(name);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(theme.begin(), theme.end(), theme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // Dark variants are named "<theme>-dark" or "<theme>:dark" by convention.
  bool dark = prefer_dark || theme.ends_with("-dark") || theme.ends_with(":dark");
  return dark ? "dark" : "light";
}

// The bool parameter matters: GTK's gboolean and the GDK state masks are integers and would
// otherwise reach the page as numbers. An iconified mask of 2 becomes true.
Json flag(bool on) { return Json(on); }

// Built on first use and never changed, so references and iterators into it stay valid. The keys
// are views of string literals. Entries for the web view live here too, and the two plugins below
// decide which group exposes which name.
const std::map<std::string_view, Query, std::less<>>& window_queries() {
  static const std::map<std::string_view, Query, std::less<>> queries{
      {"title",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         const char* title = gtk_window_get_title(w);
         return Json(title ? title : "");
       }},
      {"scale_factor",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return Json(double(gtk_widget_get_scale_factor(GTK_WIDGET(w))));
       }},
      {"inner_size",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         int width = 0, height = 0;
         // The client area without window manager decorations, in logical pixels: 800x600 at scale
         // 2 is answered as 1600x1200.
         gtk_window_get_size(w, &width, &height);
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return size(width * s, height * s);
       }},
      {"inner_position",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         // The zeros are the answer for a window that has no GdkWindow yet.
         int x = 0, y = 0;
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
           gdk_window_get_origin(gdk, &x, &y);
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return position(x * s, y * s);
       }},
      {"outer_size",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         // Frame extents include the window manager's border and title bar, unlike inner_size. An
         // unrealized window reports zeros.
         GdkRectangle frame{0, 0, 0, 0};
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
           gdk_window_get_frame_extents(gdk, &frame);
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return size(frame.width * s, frame.height * s);
       }},
      {"outer_position",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         GdkRectangle frame{0, 0, 0, 0};
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
           gdk_window_get_frame_extents(gdk, &frame);
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return position(frame.x * s, frame.y * s);
       }},
      {"theme",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> { return Json(theme_of(w)); }},
      {"current_monitor",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
         GdkDisplay* display = display_of(w);
         // Before the window is realized it is on no monitor, so the primary one stands in.
         return monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk)
                                 : primary(display));
       }},
      {"primary_monitor",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return monitor_json(primary(display_of(w)));
       }},
      {"available_monitors",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         GdkDisplay* display = display_of(w);
         Json all = Json::array();
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
           all.push_back(monitor_json(gdk_display_get_monitor(display, i)));
         return all;
       }},
      {"monitor_from_point", [](GtkWindow* w, WebKitWebView*,
                                const plugin_args::Args& args) { return monitor_at(w, args); }},
      {"cursor_position",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         GdkSeat* seat = gdk_display_get_default_seat(display_of(w));
         // A display may have no seat, and a seat may have no pointer; both end in the same error.
         GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
         if (!pointer) return fail("no pointer device");
         int x = 0, y = 0;
         gdk_device_get_position(pointer, nullptr, &x, &y);
         // The pointer position is scaled by the factor of the window that was asked, not by that
         // of the monitor under the pointer.
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return position(x * s, y * s);
       }},
      {"is_maximized",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gtk_window_is_maximized(w));
       }},
      {"is_minimized",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gdk_state(w) & GDK_WINDOW_STATE_ICONIFIED);
       }},
      {"is_fullscreen",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gdk_state(w) & GDK_WINDOW_STATE_FULLSCREEN);
       }},
      {"is_focused",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gtk_window_is_active(w));
       }},
      {"is_decorated",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gtk_window_get_decorated(w));
       }},
      {"is_resizable",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gtk_window_get_resizable(w));
       }},
      // GTK has no separate maximize switch: a window can be maximized when it can be resized.
      {"is_maximizable",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gtk_window_get_resizable(w));
       }},
      {"is_minimizable",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         // Judged from the type hint alone: only a window hinted as normal counts, so a dialog or
         // utility window answers false.
         return flag(gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_NORMAL);
       }},
      {"is_closable",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gtk_window_get_deletable(w));
       }},
      {"is_visible",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         // Iconified is not tested, so being minimized does not by itself make a window invisible.
         // An unrealized window has no withdrawn bit, and the widget's own visibility then
         // decides.
         return flag(gtk_widget_is_visible(GTK_WIDGET(w)) &&
                     !(gdk_state(w) & GDK_WINDOW_STATE_WITHDRAWN));
       }},
      {"is_enabled",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         // Reads the widget's own sensitivity flag.
         return flag(gtk_widget_get_sensitive(GTK_WIDGET(w)));
       }},
      {"is_always_on_top",
       [](GtkWindow* w, WebKitWebView*, const auto&) -> Result<Json> {
         return flag(gdk_state(w) & GDK_WINDOW_STATE_ABOVE);
       }},
      {"webview_position",
       [](GtkWindow* w, WebKitWebView* view, const auto&) -> Result<Json> {
         int x = 0, y = 0;
         // Maps the view's top-left corner into the window's coordinates, so the offset includes
         // whatever is laid out above or beside it, such as a menu bar.
         gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(w), 0, 0, &x, &y);
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return position(x * s, y * s);
       }},
      {"webview_size",
       [](GtkWindow* w, WebKitWebView* view, const auto&) -> Result<Json> {
         const int s = gtk_widget_get_scale_factor(GTK_WIDGET(w));
         return size(gtk_widget_get_allocated_width(GTK_WIDGET(view)) * s,
                     gtk_widget_get_allocated_height(GTK_WIDGET(view)) * s);
       }},
      {"internal_toggle_devtools",
       [](GtkWindow*, WebKitWebView* view, const auto&) -> Result<Json> {
         WebKitSettings* settings = webkit_web_view_get_settings(view);
         // Has to come before the inspector is shown, since WebKit offers it only with developer
         // extras enabled.
         webkit_settings_set_enable_developer_extras(settings, TRUE);
         WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
         // Whether it is open is kept on the inspector: the user may close it too.
         static constexpr const char* kOpen = "tamvo-devtools-open";
         // The marker makes the signal connect once per inspector; without it each toggle would
         // add another handler.
         if (!g_object_get_data(G_OBJECT(inspector), "tamvo-devtools-watched")) {
           g_object_set_data(G_OBJECT(inspector), "tamvo-devtools-watched", GINT_TO_POINTER(1));
           // The plus sign turns the lambda into the plain function pointer that GLib's C callback
           // needs, so it cannot capture anything; kOpen is usable inside because it is a static
           // constant.
           g_signal_connect(inspector, "closed", G_CALLBACK(+[](WebKitWebInspector* i, gpointer) {
                              g_object_set_data(G_OBJECT(i), kOpen, nullptr);
                            }),
                            nullptr);
         }
         if (g_object_get_data(G_OBJECT(inspector), kOpen)) {
           webkit_web_inspector_close(inspector);
           // Cleared here as well as in the "closed" handler, so the next toggle opens the
           // inspector whether or not the signal has arrived by then.
           g_object_set_data(G_OBJECT(inspector), kOpen, nullptr);
         } else {
           webkit_web_inspector_show(inspector);
           g_object_set_data(G_OBJECT(inspector), kOpen, GINT_TO_POINTER(1));
         }
         return Json(nullptr);
       }},
  };
  return queries;
}

// Reads the state inside the web view callback, then changes it through the window handle once the
// callback is over.
Result<Json> toggle_maximize(const CommandCall& call, const plugin_args::Args& args) {
  auto window = plugin_args::target_window(call, args);
  if (!window) return fail(std::move(window).error());
  bool resizable = false, maximized = false;
  Status read = window->with_webview([&](WebKitWebView* view) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // Leaves `resizable` false, so a view outside any window ends in the same quiet null as a
    // fixed-size one.
    if (!GTK_IS_WINDOW(top)) return;
    resizable = gtk_window_get_resizable(GTK_WINDOW(top));
    maximized = gtk_window_is_maximized(GTK_WINDOW(top));
  });
  if (!read) return fail(read.error());
  // A window that cannot be resized is left alone, and the page gets null as on success.
  if (!resizable) return Json(nullptr);
  Status done = maximized ? window->unmaximize() : window->maximize();
  if (!done) return fail(done.error());
  return Json(nullptr);
}

}  // namespace

// True means the command was answered, false that it is not one of this group's and the reply is
// untouched.
CorePlugin make_window_plugin() {
  return [](std::string_view command, CommandCall call) {
    plugin_args::Args args(call.payload, std::string(command));
    if (command == "get_all_windows") {
      Json labels = Json::array();
      for (const WindowHandle& w : call.app.windows()) labels.push_back(w.label());
      call.reply.resolve(std::move(labels));
    } else if (command == "activity_name" || command == "scene_identifier") {
      call.reply.resolve("");
    } else if (command == "internal_toggle_maximize") {
      call.reply.settle(toggle_maximize(call, args));
    } else if (command.starts_with("webview_") || command == "internal_toggle_devtools") {
      return false;
    } else if (auto it = window_queries().find(command); it != window_queries().end()) {
      call.reply.settle(on_window(call, args, it->second));
    } else {
      return false;
    }
    return true;
  };
}

// Each window is listed as one web view, and both labels are the window's own.
CorePlugin make_webview_plugin() {
  return [](std::string_view command, CommandCall call) {
    plugin_args::Args args(call.payload, std::string(command));
    if (command == "get_all_webviews") {
      Json views = Json::array();
      for (const WindowHandle& w : call.app.windows())
        views.push_back(Json{{"label", w.label()}, {"windowLabel", w.label()}});
      call.reply.resolve(std::move(views));
    } else if (command == "webview_position" || command == "webview_size" ||
               command == "internal_toggle_devtools") {
      // The lookup result is used without a check, so every name in the condition above must be a
      // key of window_queries.
      call.reply.settle(on_window(call, args, window_queries().find(command)->second));
    } else {
      return false;
    }
    return true;
  };
}

}  // namespace tamvo::shell
