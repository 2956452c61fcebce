/*
 * Answers the page's menu commands by working on Nodes kept in a shared ResourceTable. A call
 * becomes a short-lived MenuCommands whose run() picks a handler by name; the handler reads its
 * arguments, finds nodes by resource id and returns JSON or an error, which the plugin function
 * settles on the reply. Changes to nodes that may be on screen go through the Node setters,
 * because those also update the widgets made from them. A window's box, bar and accelerator group
 * are kept as object data on its toplevel, so a later menu can find and replace the bar.
 */
#include "shell/plugins/menu.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <optional>

#include "shell/gobject_ptr.hpp"
#include "shell/plugins/args.hpp"
#include "shell/plugins/image.hpp"
#include "shell/plugins/menu_model.hpp"

namespace tamvo::shell {
namespace {

using menus::Kind;
using menus::Node;
using NodePtr = std::shared_ptr<Node>;

// These keys name data on the toplevel GtkWindow. The box and bar are plain pointers to widgets
// inside the window; only the accelerator group is stored with a reference of its own.
constexpr const char* kBoxKey = "tamvo-menu-box";
constexpr const char* kBarKey = "tamvo-menu-bar";
constexpr const char* kAccelsKey = "tamvo-menu-accels";

// Serves one call. It keeps references to the table and the call, so it must not outlive either of
// them.
class MenuCommands {
 public:
  MenuCommands(ResourceTable& table, const CommandCall& call, std::string command)
      : table_(table), call_(call), args_(call.payload, std::move(command)) {}

  Result<Json> run();

 private:
  // The node as the page sees it; a node whose id the page closed gets a fresh one.
  Json describe(const NodePtr& node) {
    // A child can outlive its table entry because its parent's children list also holds it.
    // Comparing pointers, not just looking the id up, makes sure the rid sent to the page leads
    // back to this very node.
    auto held = table_.find(node->rid);
    if (!held || held->get() != node.get()) node->rid = table_.add(node);
    return Json{{"rid", node->rid}, {"kind", menus::kind_name(node->kind)}, {"id", node->id}};
  }
  // Tells a given argument from an absent one, so that make() can leave a default alone when the
  // page did not mention the key.
  bool has(std::string_view key) const {
    auto m = args_.raw(key);
    return !m || *m;  // a bytes payload answers through the reader's own error
  }
  NodePtr held(NodePtr node) {
    node->rid = table_.add(node);
    return node;
  }

  Result<NodePtr> node(std::string_view key = "rid") {
    auto rid = args_.u64(key);
    if (!rid) return fail(std::move(rid).error());
    return table_.get<Node>(*rid, "menu item");
  }
  // Accepts whatever is_container() accepts, so a submenu can be filled, searched and popped up
  // like a top-level menu.
  Result<NodePtr> container() {
    auto found = node();
    if (!found) return found;
    if (!(*found)->is_container())
      return fail("resource id " + std::to_string((*found)->rid) + " is not a menu");
    return found;
  }
  // Submenus pass here along with items and check items: they carry text, an icon and an enabled
  // state too.
  Result<NodePtr> labelled() {
    auto found = node();
    if (!found) return found;
    if ((*found)->kind == Kind::separator || (*found)->kind == Kind::menu)
      return fail("a " + std::string(menus::kind_name((*found)->kind)) + " has no text or state");
    return found;
  }
  Result<NodePtr> check() {
    auto found = node();
    if (!found) return found;
    if ((*found)->kind != Kind::check)
      return fail("resource id " + std::to_string((*found)->rid) + " is not a check item");
    return found;
  }
  // The items to add to `into`: menu items and submenus, none of which holds `into`.
  Result<std::vector<NodePtr>> items_for(const Node& into);
  Result<std::optional<menus::Accelerator>> accelerator_arg();
  Result<std::shared_ptr<ImageResource>> icon_arg();

  Result<Json> make();
  Result<Json> add(std::string_view where);
  Result<Json> remove(bool at);
  Result<Json> set_window_menu(const NodePtr& menu, const WindowHandle& window);
  Result<Json> popup();

  ResourceTable& table_;
  const CommandCall& call_;
  plugin_args::Args args_;
};

// Checks the whole list before the caller changes anything, so one bad id leaves the menu as it
// was. The contains() test keeps the tree free of cycles: if B already sits inside A, adding A to
// B is refused because A contains B. With a cycle, find(), contains() and the filling of shells
// would recurse without end. Repeated ids are kept, so [5, 5] lists the same node twice.
Result<std::vector<NodePtr>> MenuCommands::items_for(const Node& into) {
  auto rids = args_.u64s("items");
  if (!rids) return fail(std::move(rids).error());
  std::vector<NodePtr> items;
  for (std::uint64_t rid : *rids) {
    auto item = table_.get<Node>(rid, "menu item");
    if (!item) return fail(std::move(item).error());
    if ((*item)->kind == Kind::menu) return fail("a menu cannot be an item; use a submenu");
    if ((*item)->contains(into)) return fail("a submenu cannot contain itself");
    items.push_back(std::move(*item));
  }
  return items;
}

// Has three outcomes: an error for unreadable text, an empty optional for no shortcut (absent or
// empty text), or the parsed shortcut.
Result<std::optional<menus::Accelerator>> MenuCommands::accelerator_arg() {
  auto text = args_.optional_text("accelerator");
  if (!text) return fail(std::move(text).error());
  if (!*text || (*text)->empty()) return std::optional<menus::Accelerator>();
  auto parsed = menus::parse_accelerator(**text);
  if (!parsed) return fail(args_.error("accelerator", parsed.error()));
  return std::optional<menus::Accelerator>(std::move(*parsed));
}

// A null pointer inside a successful result means no icon; an id that is not an image is an error.
Result<std::shared_ptr<ImageResource>> MenuCommands::icon_arg() {
  auto rid = args_.optional_u64("icon");
  if (!rid) return fail(std::move(rid).error());
  if (!*rid) return std::shared_ptr<ImageResource>();
  return table_.get<ImageResource>(**rid, "image");
}

// Fields are written directly here, not through the setters, because a node that was just made has
// no widgets to update.
Result<Json> MenuCommands::make() {
  auto kind_text = args_.text("kind");
  if (!kind_text) return fail(std::move(kind_text).error());
  auto id = args_.optional_text("id");
  if (!id) return fail(std::move(id).error());
  auto predefined = args_.optional_text("predefined");
  if (!predefined) return fail(std::move(predefined).error());
  NodePtr made;
  if (*predefined) {
    // Without an id of its own a predefined item takes its name, so "copy" answers with id "copy".
    // The node's kind comes from the predefined name too; the "kind" argument must be readable
    // text but is not looked at further.
    auto node = menus::make_predefined(**predefined, id->value_or(**predefined));
    if (!node) return fail(args_.error("predefined", node.error()));
    made = std::move(*node);
  } else {
    auto kind = menus::kind_from_name(*kind_text);
    if (!kind) return fail(args_.error("kind", kind.error()));
    made = std::make_shared<Node>(*kind, id->value_or(""));
  }
  auto text = args_.optional_text("text");
  if (!text) return fail(std::move(text).error());
  if (*text) made->text = std::move(**text);
  auto enabled = args_.optional_boolean("enabled");
  if (!enabled) return fail(std::move(enabled).error());
  if (*enabled) made->enabled = **enabled;
  auto checked = args_.optional_boolean("checked");
  if (!checked) return fail(std::move(checked).error());
  if (*checked) made->checked = **checked;
  // Assigned only when the key is given, so a predefined item otherwise keeps its usual shortcut.
  // {"predefined": "copy"} keeps Ctrl+C, while adding "accelerator": "" clears it.
  if (has("accelerator")) {
    auto accel = accelerator_arg();
    if (!accel) return fail(std::move(accel).error());
    made->accelerator = std::move(*accel);
  }
  auto icon = icon_arg();
  if (!icon) return fail(std::move(icon).error());
  made->icon = std::move(*icon);
  if (has("items")) {
    if (!made->is_container()) return fail("only a menu or a submenu has items");
    // The new node has no children and is not in the table yet, so no listed item can contain it;
    // the call still rejects top-level menus and unknown ids.
    auto items = items_for(*made);
    if (!items) return fail(std::move(items).error());
    made->children = std::move(*items);
  }
  // Held only once every argument is read: a refused call leaves nothing in the table.
  made = held(std::move(made));
  // An item without an id of its own is known by its first resource id.
  if (made->id.empty()) made->id = std::to_string(made->rid);
  // With rid 7 and no id, or an empty one, the node answers with id "7". That id stays even if
  // describe() later has to give the node a new rid.
  return describe(made);
}

// Inserts the items as one block in the given order, so prepending [a, b] to [c] gives [a, b, c].
// An item already in the menu is not moved; it is listed again.
Result<Json> MenuCommands::add(std::string_view where) {
  auto menu = container();
  if (!menu) return fail(std::move(menu).error());
  auto items = items_for(**menu);
  if (!items) return fail(std::move(items).error());
  // Works on a copy and hands it to set_children(), which refills the menu's live shells. Changing
  // the node's own list would leave the widgets on screen unchanged.
  auto children = (*menu)->children;
  std::size_t at = where == "prepend" ? 0 : children.size();
  if (where == "insert") {
    auto position = args_.u64("position");
    if (!position) return fail(std::move(position).error());
    // Clamps to the end, so position 9 in a menu of three inserts at 3. The minimum is taken in 64
    // bits, before the cast could cut a large number down to a small valid one.
    at = static_cast<std::size_t>(std::min<std::uint64_t>(*position, children.size()));
  }
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), items->begin(), items->end());
  (*menu)->set_children(std::move(children));
  return Json(nullptr);
}

// The two forms differ on a miss: a position past the end answers null, while an item that is not
// a direct child is an error. Submenus are not searched.
Result<Json> MenuCommands::remove(bool at) {
  auto menu = container();
  if (!menu) return fail(std::move(menu).error());
  auto children = (*menu)->children;
  NodePtr removed;
  if (at) {
    auto position = args_.u64("position");
    if (!position) return fail(std::move(position).error());
    if (*position >= children.size()) return Json(nullptr);
    removed = children[*position];
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(*position));
  } else {
    auto item = node("item");
    if (!item) return fail(std::move(item).error());
    // Compares node pointers and stops at the first match, so an item listed twice loses only its
    // first entry.
    auto it = std::find(children.begin(), children.end(), *item);
    if (it == children.end())
      return fail("menu item " + std::to_string((*item)->rid) + " is not in menu " +
                  std::to_string((*menu)->rid));
    removed = *it;
    children.erase(it);
  }
  (*menu)->set_children(std::move(children));
  // Holding the removed node in a local keeps it alive for describe(), even if the menu had the
  // last other reference.
  return at ? describe(removed) : Json(nullptr);
}

// The menu bar goes above the page: the window's webview moves into a vertical box the first
// time, and a later menu replaces the bar.
Result<Json> MenuCommands::set_window_menu(const NodePtr& menu, const WindowHandle& window) {
  // Carries a refusal out of the callback, which returns nothing. The callback captures locals by
  // reference and the result is read straight afterwards, so this relies on the callback having
  // run before with_webview() returns.
  std::optional<std::string> refused;
  Status ran = window.with_webview([&](WebKitWebView* view) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(top)) return void(refused = "window not found");
    GObject* object = G_OBJECT(top);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
    // There are three cases. The webview is still the window's direct child, and gets wrapped; the
    // child is the box from an earlier call, and is reused; or the window holds something else,
    // and is refused untouched.
    auto* box = static_cast<GtkWidget*>(g_object_get_data(object, kBoxKey));
    if (child == GTK_WIDGET(view)) {
      const auto keep = GObjectPtr<WebKitWebView>::ref(view);  // alive while it has no parent
      gtk_container_remove(GTK_CONTAINER(top), GTK_WIDGET(view));
      box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
      // Packed from the end with expand and fill, the webview takes the space the bar leaves. The
      // bar is packed from the start without expanding, so it keeps its natural height.
      gtk_box_pack_end(GTK_BOX(box), GTK_WIDGET(view), TRUE, TRUE, 0);
      gtk_container_add(GTK_CONTAINER(top), box);
      gtk_widget_show(box);
      g_object_set_data(object, kBoxKey, box);
    } else if (!box || child != box) {
      return void(refused = "this window has no room for a menu bar");
    }
    // The stored pointer dangles from here until the new bar is stored below, so no return may
    // come between the two.
    if (auto* old = static_cast<GtkWidget*>(g_object_get_data(object, kBarKey)))
      gtk_widget_destroy(old);
    // One group serves the window for its whole life, and each new bar registers its shortcuts in
    // it. The reference from gtk_accel_group_new() passes to the object data and is dropped with
    // the window; adding another group per bar would pile them up.
    auto* accels = static_cast<GtkAccelGroup*>(g_object_get_data(object, kAccelsKey));
    if (!accels) {
      accels = gtk_accel_group_new();
      gtk_window_add_accel_group(GTK_WINDOW(top), accels);
      g_object_set_data_full(object, kAccelsKey, accels, g_object_unref);
    }
    GtkWidget* bar = menu->make_shell(true, call_.app, window.label(), accels);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box), bar, 0);
    gtk_widget_show_all(bar);
    g_object_set_data(object, kBarKey, bar);
    // Taking the webview out of its parent loses the keyboard focus, so typing would no longer
    // reach the page without this.
    gtk_widget_grab_focus(GTK_WIDGET(view));
  });
  if (!ran) return fail(ran.error());
  if (refused) return fail(*refused);
  return Json(nullptr);
}

Result<Json> MenuCommands::popup() {
  auto menu = container();
  if (!menu) return fail(std::move(menu).error());
  auto window = plugin_args::target_window(call_, args_);
  if (!window) return fail(std::move(window).error());
  auto at = args_.raw("at");
  if (!at) return fail(std::move(at).error());
  // Stays empty when no position is given, which later selects the pointer's position.
  std::optional<std::pair<int, int>> point;
  if (*at) {
    const Json& p = **at;
    if (!p.is_object() || !p.contains("x") || !p.contains("y") || !p["x"].is_number() ||
        !p["y"].is_number())
      return fail(args_.invalid_type("at", p, "a position {x, y}"));
    // Fractions are cut off, so {x: 12.7, y: 40} becomes (12, 40).
    point =
        std::pair{static_cast<int>(p["x"].get<double>()), static_cast<int>(p["y"].get<double>())};
  }
  std::optional<std::string> refused;
  Status ran = window->with_webview([&](WebKitWebView* view) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(view));
    // An unrealized webview has no GdkWindow, and both the pointer lookup and the pop-up below
    // need one to measure from.
    if (!surface) return void(refused = "the window is not shown");
    // With no accelerator group the pop-up shows its shortcuts but does not register them.
    GtkWidget* shown = (*menu)->make_shell(false, call_.app, window->label(), nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(shown), GTK_WIDGET(view), nullptr);
    // Destroyed once closed, after the picked item's activation has run.
    g_signal_connect(shown, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                       // The idle call gets its own reference to the menu, so the pointer stays
                       // valid even if the menu is destroyed first. The unref after the destroy
                       // balances it, and G_SOURCE_REMOVE makes the call run once.
                       g_idle_add(
                           [](gpointer w) {
                             gtk_widget_destroy(GTK_WIDGET(w));
                             g_object_unref(w);
                             return G_SOURCE_REMOVE;
                           },
                           g_object_ref(m));
                     }),
                     nullptr);
    // A one-pixel anchor. It stays at the surface's top left corner if neither a position nor a
    // pointer device is found.
    GdkRectangle rect{0, 0, 1, 1};
    GtkAllocation where;
    gtk_widget_get_allocation(GTK_WIDGET(view), &where);
    if (point) {
      // Page pixels; a webview without a window of its own sits at its allocation.
      const bool own = gtk_widget_get_has_window(GTK_WIDGET(view));
      // The rectangle is measured in `surface`, which is a parent's window when the webview has
      // none. With the webview at (0, 28), page point (10, 5) becomes (10, 33).
      rect.x = (own ? 0 : where.x) + point->first;
      rect.y = (own ? 0 : where.y) + point->second;
    } else {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
      if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
        gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
    }
    gtk_widget_show_all(shown);
    gtk_menu_popup_at_rect(GTK_MENU(shown), surface, &rect, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, nullptr);
  });
  if (!ran) return fail(ran.error());
  if (refused) return fail(*refused);
  return Json(nullptr);
}

// Expects a name from kCommands, which the plugin function checks beforehand.
Result<Json> MenuCommands::run() {
  std::string_view command = args_.command();
  if (command == "new") return make();
  if (command == "create_default") return describe(menus::make_default_menu(table_));
  if (command == "append" || command == "prepend" || command == "insert") return add(command);
  if (command == "remove") return remove(false);
  if (command == "remove_at") return remove(true);
  if (command == "popup") return popup();
  if (command == "items") {
    auto menu = container();
    if (!menu) return fail(std::move(menu).error());
    Json out = Json::array();
    // Listing can add table entries, as describe() gives a child without a live id a new one.
    for (const auto& child : (*menu)->children) out.push_back(describe(child));
    return out;
  }
  if (command == "get") {
    auto menu = container();
    if (!menu) return fail(std::move(menu).error());
    auto id = args_.text("id");
    if (!id) return fail(std::move(id).error());
    // Searches the whole tree below the menu, not just its direct children; the menu's own id is
    // not matched.
    auto found = (*menu)->find(*id);
    return found ? describe(found) : Json(nullptr);
  }
  if (command == "set_as_window_menu" || command == "set_as_app_menu") {
    auto menu = node();
    if (!menu) return fail(std::move(menu).error());
    // Stricter than container(): a submenu cannot become a menu bar.
    if ((*menu)->kind != Kind::menu)
      return fail("resource id " + std::to_string((*menu)->rid) + " is not a menu");
    if (command == "set_as_app_menu") {
      // Covers the windows open now. The first failure ends the loop, and windows already handled
      // keep their new bar.
      for (const WindowHandle& window : call_.app.windows()) {
        auto set = set_window_menu(*menu, window);
        if (!set) return set;
      }
      return Json(nullptr);
    }
    auto window = plugin_args::target_window(call_, args_);
    if (!window) return fail(std::move(window).error());
    return set_window_menu(*menu, *window);
  }
  if (command == "set_as_window_list_menu" || command == "set_as_help_menu") {
    auto menu = node();
    if (!menu) return fail(std::move(menu).error());
    if ((*menu)->kind != Kind::submenu)
      return fail("resource id " + std::to_string((*menu)->rid) + " is not a submenu");
    return Json(nullptr);
  }
  if (command == "set_accelerator") {
    auto item = labelled();
    if (!item) return fail(std::move(item).error());
    auto accel = accelerator_arg();
    if (!accel) return fail(std::move(accel).error());
    (*item)->set_accelerator(std::move(*accel));
    return Json(nullptr);
  }
  if (command == "set_icon") {
    auto item = labelled();
    if (!item) return fail(std::move(item).error());
    auto icon = icon_arg();
    if (!icon) return fail(std::move(icon).error());
    (*item)->set_icon(std::move(*icon));
    return Json(nullptr);
  }
  if (command == "text" || command == "is_enabled") {
    auto item = labelled();
    if (!item) return fail(std::move(item).error());
    return command == "text" ? Json((*item)->text) : Json((*item)->enabled);
  }
  if (command == "set_text") {
    auto item = labelled();
    if (!item) return fail(std::move(item).error());
    auto text = args_.text("text");
    if (!text) return fail(std::move(text).error());
    (*item)->set_text(std::move(*text));
    return Json(nullptr);
  }
  if (command == "set_enabled") {
    auto item = labelled();
    if (!item) return fail(std::move(item).error());
    auto enabled = args_.boolean("enabled");
    if (!enabled) return fail(std::move(enabled).error());
    (*item)->set_enabled(*enabled);
    return Json(nullptr);
  }
  if (command == "is_checked") {
    auto item = check();
    if (!item) return fail(std::move(item).error());
    return Json((*item)->checked);
  }
  // The name is not tested here, so a name added to kCommands without a branch above would end up
  // as set_checked.
  auto item = check();  // set_checked
  if (!item) return fail(std::move(item).error());
  auto checked = args_.boolean("checked");
  if (!checked) return fail(std::move(checked).error());
  (*item)->set_checked(*checked);
  return Json(nullptr);
}

// The size must match the list: a larger number would leave empty names at the end, which an empty
// command would match.
constexpr std::array<std::string_view, 22> kCommands{"new",
                                                     "append",
                                                     "prepend",
                                                     "insert",
                                                     "remove",
                                                     "remove_at",
                                                     "items",
                                                     "get",
                                                     "popup",
                                                     "create_default",
                                                     "set_as_app_menu",
                                                     "set_as_window_menu",
                                                     "set_as_window_list_menu",
                                                     "set_as_help_menu",
                                                     "text",
                                                     "set_text",
                                                     "is_enabled",
                                                     "set_enabled",
                                                     "set_accelerator",
                                                     "is_checked",
                                                     "set_checked",
                                                     "set_icon"};

}  // namespace

// The returned function shares ownership of the table, so the table lives as long as the plugin
// does. An unknown command returns false and leaves the reply unsettled; a known one settles it
// with a result or an error and returns true.
CorePlugin make_menu_plugin(std::shared_ptr<ResourceTable> table) {
  return [table](std::string_view command, CommandCall call) {
    if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end()) return false;
    auto result = MenuCommands(*table, call, std::string(command)).run();
    call.reply.settle(std::move(result));
    return true;
  };
}

}  // namespace tamvo::shell
