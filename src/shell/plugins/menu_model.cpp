/*
 * Turns a tree of Nodes into GTK menus and keeps the widgets in step with the tree. make_shell()
 * builds a bar or pop-up, fill() puts in an item for each child, make_item() recurses into
 * submenus, and apply() copies a node's state onto one item. A node can be shown in several places
 * at once, so it lists its live shells and items, and the setters go through those lists; writing
 * a field directly changes only the model. Picking an item comes back through on_activate(), which
 * sends the event and then runs any predefined action.
 */
#include "shell/plugins/menu_model.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "shell/gobject_ptr.hpp"

namespace tamvo::shell::menus {
namespace {

// The binding is stored on shells, submenus included, and the root only on the shell from
// make_shell(). The other three are stored on items, as plain pointers that the object data does
// not free.
constexpr const char* kBindingKey = "tamvo-menu-binding";
constexpr const char* kRootKey = "tamvo-menu-root";
constexpr const char* kItemKey = "tamvo-menu-item";
constexpr const char* kLabelKey = "tamvo-menu-label";
constexpr const char* kImageKey = "tamvo-menu-image";
constexpr int kIconSize = 16;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char may hold for non-ASCII text.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

// An empty accelerator means the item has no usual shortcut.
struct Predefined {
  std::string_view name;
  Action action;
  std::string_view text;
  std::string_view accelerator;
  const char* editing;  // the webview's editing command that the item runs, if any
};

// Found by name or by action, so the order does not matter. "separator" is not here because it
// makes another kind of node; make_predefined() handles it after this table.
constexpr std::array<Predefined, 11> kPredefined{{
    {"undo", Action::undo, "Undo", "Ctrl+Z", WEBKIT_EDITING_COMMAND_UNDO},
    {"redo", Action::redo, "Redo", "Ctrl+Shift+Z", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", Action::cut, "Cut", "Ctrl+X", WEBKIT_EDITING_COMMAND_CUT},
    {"copy", Action::copy, "Copy", "Ctrl+C", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", Action::paste, "Paste", "Ctrl+V", WEBKIT_EDITING_COMMAND_PASTE},
    {"select_all", Action::select_all, "Select All", "Ctrl+A", WEBKIT_EDITING_COMMAND_SELECT_ALL},
    {"minimize", Action::minimize, "Minimize", "", nullptr},
    {"maximize", Action::maximize, "Maximize", "", nullptr},
    {"fullscreen", Action::fullscreen, "Full Screen", "F11", nullptr},
    {"close_window", Action::close_window, "Close Window", "Ctrl+W", nullptr},
    {"quit", Action::quit, "Quit", "Ctrl+Q", nullptr},
}};

// Runs a predefined item's action in the window `label`.
void perform(Action action, const AppHandle& app, const std::string& label) {
  if (action == Action::none) return;
  // Comes before the window lookup, so quitting does not depend on the window still being there.
  if (action == Action::quit) return app.exit(0);
  auto window = app.window(label);
  if (!window) return;
  const char* edit = nullptr;
  for (const Predefined& p : kPredefined)
    if (p.action == action) edit = p.editing;
  // The callback only reads the state; maximize, fullscreen and close are run after it. The first
  // two act as toggles: a maximized window is restored. If the callback does not run, both flags
  // stay false and the window is maximized or made fullscreen.
  bool maximized = false, fullscreen = false;
  (void)window->with_webview([&](WebKitWebView* view) {
    if (edit) return webkit_web_view_execute_editing_command(view, edit);
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(top)) return;
    if (action == Action::minimize) gtk_window_iconify(GTK_WINDOW(top));
    maximized = gtk_window_is_maximized(GTK_WINDOW(top));
    // The toplevel has no GdkWindow until it is realized, and then counts as not fullscreen.
    GdkWindow* gdk = gtk_widget_get_window(top);
    fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
  });
  // A failed window operation has nobody to tell: the user sees the window as it is.
  if (action == Action::maximize) (void)(maximized ? window->unmaximize() : window->maximize());
  if (action == Action::fullscreen) (void)window->set_fullscreen(!fullscreen);
  if (action == Action::close_window) (void)window->close();
}

}  // namespace

// What a menu shell is bound to: the window whose page hears its items.
struct Node::Binding {
  AppHandle app;
  std::string label;
  GObjectPtr<GtkAccelGroup> accels;  // the window's, for a menu bar only
};

namespace {

// Ties an item widget to its node without keeping the node alive. The shortcut fields record what
// is registered in the accelerator group now, because removing it needs the old key and modifiers
// after the node already has new ones.
struct ItemData {
  std::weak_ptr<Node> node;
  Node::Binding* binding;  // owned by the shell that holds the item
  guint shortcut_key = 0;
  GdkModifierType shortcut_mods = GdkModifierType(0);
};

}  // namespace

// Takes two spellings. Text with a "<", such as "<Control>z", goes to GTK's own parser; other text
// is split at "+" into modifiers and a final key.
Result<Accelerator> parse_accelerator(std::string_view text) {
  auto invalid = [&] { return fail("invalid accelerator `" + std::string(text) + "`"); };
  Accelerator out;
  if (text.find('<') != std::string_view::npos) {
    gtk_accelerator_parse(std::string(text).c_str(), &out.key, &out.mods);
  } else {
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;) {
      std::size_t plus = text.find('+', at);
      // A "+" right at the end is the key itself ("Ctrl++").
      if (plus == std::string_view::npos || plus + 1 == text.size()) {
        parts.emplace_back(text.substr(at));
        break;
      }
      parts.emplace_back(text.substr(at, plus - at));
      at = plus + 1;
    }
    // The last part is the key, so this stops one short of it. One unknown modifier refuses the
    // whole text rather than giving a different shortcut.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      std::string m = lower(parts[i]);
      if (m == "ctrl" || m == "control" || m == "cmdorctrl" || m == "commandorcontrol" ||
          m == "cmd" || m == "command") {
        out.mods = GdkModifierType(out.mods | GDK_CONTROL_MASK);
      } else if (m == "shift") {
        out.mods = GdkModifierType(out.mods | GDK_SHIFT_MASK);
      } else if (m == "alt" || m == "option") {
        out.mods = GdkModifierType(out.mods | GDK_MOD1_MASK);
      } else if (m == "super" || m == "meta") {
        out.mods = GdkModifierType(out.mods | GDK_SUPER_MASK);
      } else {
        return invalid();
      }
    }
    const std::string& key = parts.back();
    std::string k = lower(key);
    if (key.size() == 1) {
      // Uses the lower-case letter, so "Ctrl+Z" and "Ctrl+z" are the same shortcut; Shift counts
      // only when it is named as a modifier.
      out.key = gdk_unicode_to_keyval(static_cast<unsigned char>(k[0]));
    } else if (k == "enter") {
      out.key = GDK_KEY_Return;
    } else if (k == "esc") {
      out.key = GDK_KEY_Escape;
    } else if (k == "plus") {
      out.key = GDK_KEY_plus;
    } else {
      // GDK key names are case-sensitive. "F11" matches as written, while "Space" matches only on
      // the second try, as "space".
      out.key = gdk_keyval_from_name(key.c_str());
      if (out.key == GDK_KEY_VoidSymbol) out.key = gdk_keyval_from_name(k.c_str());
    }
  }
  // GTK's parser reports failure as key 0 and the name lookup as VoidSymbol.
  // gtk_accelerator_valid() also turns down keys that cannot be shortcuts, such as "Shift_L"
  // alone.
  if (out.key == 0 || out.key == GDK_KEY_VoidSymbol || !gtk_accelerator_valid(out.key, out.mods))
    return invalid();
  return out;
}

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::menu:
      return "menu";
    case Kind::submenu:
      return "submenu";
    case Kind::item:
      return "item";
    case Kind::check:
      return "check";
    case Kind::separator:
      return "separator";
  }
  return "item";
}

Result<Kind> kind_from_name(std::string_view name) {
  // Compares against kind_name(), so the spellings live in one place; a new kind must be added to
  // this list as well.
  for (Kind k : {Kind::menu, Kind::submenu, Kind::item, Kind::check, Kind::separator})
    if (kind_name(k) == name) return k;
  return fail("unknown menu kind `" + std::string(name) + "`");
}

// Leaves widgets alone: their handlers hold weak pointers and do nothing once the node is gone.
Node::~Node() = default;

std::string_view Node::resource_kind() const { return is_container() ? "menu" : "menu item"; }

// Compares addresses, not ids, and counts the node as containing itself, which stops a submenu
// from being added to itself.
bool Node::contains(const Node& other) const {
  if (&other == this) return true;
  return std::any_of(children.begin(), children.end(),
                     [&](const auto& child) { return child->contains(other); });
}

// Goes depth first, so with equal ids an item inside an earlier submenu wins over a later sibling
// of that submenu.
std::shared_ptr<Node> Node::find(std::string_view wanted) const {
  for (const auto& child : children) {
    if (child->id == wanted) return child;
    if (auto deeper = child->find(wanted)) return deeper;
  }
  return nullptr;
}

// The list holds plain pointers, so the destroy handler must take the widget out before it goes
// stale. One handler serves both lists, since erasing from the list that lacks the widget does
// nothing. Its weak pointer lives on the heap and is deleted with the signal closure. The node
// must already be owned by a shared_ptr for weak_from_this() to work.
void Node::track(std::vector<GtkWidget*>& list, GtkWidget* widget) {
  list.push_back(widget);
  auto on_destroy = +[](GtkWidget* gone, gpointer data) {
    auto node = static_cast<std::weak_ptr<Node>*>(data)->lock();
    if (!node) return;
    std::erase(node->items_, gone);
    std::erase(node->shells_, gone);
  };
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(on_destroy), new std::weak_ptr<Node>(weak_from_this()),
      [](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Node>*>(data); },
      GConnectFlags(0));
}

// Returns a new widget that the caller has to place in a window or pop up.
GtkWidget* Node::make_shell(bool bar, const AppHandle& app, const std::string& label,
                            GtkAccelGroup* accels) {
  GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
  g_object_set_data_full(G_OBJECT(shell), kBindingKey,
                         new Binding{app, label, GObjectPtr<GtkAccelGroup>::ref(accels)},
                         [](gpointer data) { delete static_cast<Binding*>(data); });
  // Keeps the tree alive while the shell exists, even after the page closes the menu's resource
  // id. Nodes hold no reference to their widgets, so this makes no cycle.
  g_object_set_data_full(G_OBJECT(shell), kRootKey, new std::shared_ptr<Node>(shared_from_this()),
                         [](gpointer data) { delete static_cast<std::shared_ptr<Node>*>(data); });
  track(shells_, shell);
  fill(shell);
  return shell;
}

// Rebuilds all items instead of comparing old and new. The shell and its binding stay, so a bar
// keeps its place in the window.
void Node::fill(GtkWidget* shell) {
  // GTK returns a separate list here, so destroying the items does not disturb the walk;
  // g_list_free() then frees only the list.
  GList* old = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* it = old; it; it = it->next) gtk_widget_destroy(GTK_WIDGET(it->data));
  g_list_free(old);
  auto* binding = static_cast<Binding*>(g_object_get_data(G_OBJECT(shell), kBindingKey));
  for (const auto& child : children) {
    GtkWidget* item = child->make_item(*binding);
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    gtk_widget_show_all(item);
  }
}

GtkWidget* Node::make_item(const Binding& binding) {
  GtkWidget* item = kind == Kind::separator ? gtk_separator_menu_item_new()
                    : kind == Kind::check   ? gtk_check_menu_item_new()
                                            : gtk_menu_item_new();
  if (kind != Kind::separator) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* image = gtk_image_new();
    // Keeps gtk_widget_show_all() from showing an empty image; apply() shows it when there is an
    // icon.
    gtk_widget_set_no_show_all(image, TRUE);
    GtkWidget* label = gtk_accel_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    g_object_set_data(G_OBJECT(item), kLabelKey, label);
    g_object_set_data(G_OBJECT(item), kImageKey, image);
  }
  if (kind == Kind::submenu) {
    // The submenu gets its own copy of the binding, and tracking it under this node lets
    // set_children() refill it without rebuilding the parent.
    GtkWidget* sub = gtk_menu_new();
    g_object_set_data_full(G_OBJECT(sub), kBindingKey, new Binding(binding),
                           [](gpointer data) { delete static_cast<Binding*>(data); });
    track(shells_, sub);
    fill(sub);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
  }
  // The binding belongs to the shell the item sits in, so only its address is kept. The ItemData
  // is deleted with the "activate" closure; the object data and the "toggled" handler just borrow
  // it.
  auto* data = new ItemData{weak_from_this(), const_cast<Binding*>(&binding)};
  g_object_set_data(G_OBJECT(item), kItemKey, data);
  g_signal_connect_data(
      item, "activate", G_CALLBACK(&Node::on_activate), data,
      [](gpointer d, GClosure*) { delete static_cast<ItemData*>(d); }, GConnectFlags(0));
  if (kind == Kind::check) g_signal_connect(item, "toggled", G_CALLBACK(&Node::on_toggled), data);
  track(items_, item);
  // Must follow the g_object_set_data() calls, as apply() finds the label, image and ItemData
  // through them.
  apply(item);
  return item;
}

void Node::apply(GtkWidget* item) {
  gtk_widget_set_sensitive(item, enabled);
  if (kind == Kind::check) {
    // Changing the active state makes GTK emit "activate" and "toggled" as if the user had
    // clicked. The flag makes both handlers return early, so a change made from code sends no
    // event.
    syncing_ = true;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), checked);
    syncing_ = false;
  }
  auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(item), kLabelKey));
  auto* image = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(item), kImageKey));
  auto* data = static_cast<ItemData*>(g_object_get_data(G_OBJECT(item), kItemKey));
  // Separators leave here, having neither label nor image.
  if (!label || !image || !data) return;
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
  if (icon) {
    // image_to_pixbuf() returns a pixbuf the caller owns, so it is adopted without another
    // reference. If it is null, the scaled one is null as well.
    auto full = GObjectPtr<GdkPixbuf>::adopt(image_to_pixbuf(*icon));
    auto small = GObjectPtr<GdkPixbuf>::adopt(
        full ? gdk_pixbuf_scale_simple(full.get(), kIconSize, kIconSize, GDK_INTERP_BILINEAR)
             : nullptr);
    gtk_image_set_from_pixbuf(GTK_IMAGE(image), small.get());
    gtk_widget_show(image);
  } else {
    gtk_image_clear(GTK_IMAGE(image));
    gtk_widget_hide(image);
  }
  const guint key = accelerator ? accelerator->key : 0;
  const GdkModifierType mods = accelerator ? accelerator->mods : GdkModifierType(0);
  // Sets the shown text directly, so it appears with or without an accelerator group.
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
  // A menu bar's shortcuts work in its window; a pop-up's are only shown.
  GtkAccelGroup* accels = data->binding->accels.get();
  // apply() runs on any change, so the group is touched only when the shortcut differs. A new text
  // on a Ctrl+C item leaves it alone; a move to Ctrl+Shift+C removes the old entry first, or both
  // would work.
  if (accels && (data->shortcut_key != key || data->shortcut_mods != mods)) {
    if (data->shortcut_key)
      gtk_widget_remove_accelerator(item, accels, data->shortcut_key, data->shortcut_mods);
    if (key) gtk_widget_add_accelerator(item, "activate", accels, key, mods, GtkAccelFlags(0));
    data->shortcut_key = key;
    data->shortcut_mods = mods;
  }
}

void Node::on_activate(GtkMenuItem*, gpointer raw) {
  auto* data = static_cast<ItemData*>(raw);
  auto node = data->node.lock();
  // Opening a submenu also emits "activate", which is not a pick.
  if (!node || node->syncing_ || node->kind == Kind::submenu) return;
  // Copies: the action may close the window, and the binding with it.
  AppHandle app = data->binding->app;
  std::string label = data->binding->label;
  // The event is sent before the action, since quitting or closing the window may leave no page to
  // hear it.
  app.emit_to(label, kMenuEvent, Json{{"id", node->id}});
  perform(node->action, app, label);
}

void Node::on_toggled(GtkCheckMenuItem* item, gpointer raw) {
  auto node = static_cast<ItemData*>(raw)->node.lock();
  if (!node || node->syncing_) return;
  node->checked = gtk_check_menu_item_get_active(item);
  // The same check item can be shown in several menus, so the others are brought in line. The loop
  // walks a copy because destroy handlers edit items_.
  for (GtkWidget* other : std::vector<GtkWidget*>(node->items_))
    if (other != GTK_WIDGET(item)) node->apply(other);
}

void Node::set_text(std::string value) {
  text = std::move(value);
  for (GtkWidget* item : std::vector<GtkWidget*>(items_)) apply(item);
}

void Node::set_enabled(bool value) {
  enabled = value;
  for (GtkWidget* item : std::vector<GtkWidget*>(items_)) apply(item);
}

// Changes the tick in the shown menus without sending a menu event, thanks to the flag in apply().
void Node::set_checked(bool value) {
  checked = value;
  for (GtkWidget* item : std::vector<GtkWidget*>(items_)) apply(item);
}

void Node::set_accelerator(std::optional<Accelerator> value) {
  accelerator = std::move(value);
  for (GtkWidget* item : std::vector<GtkWidget*>(items_)) apply(item);
}

void Node::set_icon(std::shared_ptr<ImageResource> value) {
  icon = std::move(value);
  for (GtkWidget* item : std::vector<GtkWidget*>(items_)) apply(item);
}

// Does not look for cycles, so callers must have checked the list, as items_for() does. The shells
// are copied first because refilling destroys and creates widgets, which changes the tracking
// lists.
void Node::set_children(std::vector<std::shared_ptr<Node>> value) {
  children = std::move(value);
  for (GtkWidget* shell : std::vector<GtkWidget*>(shells_)) fill(shell);
}

Result<std::shared_ptr<Node>> make_predefined(std::string_view name, std::string id) {
  for (const Predefined& p : kPredefined) {
    if (p.name != name) continue;
    auto node = std::make_shared<Node>(Kind::item, std::move(id));
    node->action = p.action;
    node->text = std::string(p.text);
    if (!p.accelerator.empty()) {
      auto accel = parse_accelerator(p.accelerator);
      if (accel) node->accelerator = std::move(*accel);
    }
    return node;
  }
  if (name == "separator") return std::make_shared<Node>(Kind::separator, std::move(id));
  return fail("unknown predefined menu item `" + std::string(name) + "`");
}

// Puts the menu, its submenus and their items in the table, so the page can use each by id at
// once. The children are assigned directly, as no shell exists yet.
std::shared_ptr<Node> make_default_menu(ResourceTable& table) {
  auto held = [&](std::shared_ptr<Node> node) {
    node->rid = table.add(node);
    return node;
  };
  auto item = [&](std::string_view name) {
    // Names double as ids, so the separators share the id "separator", and a search by that id
    // gives the first one.
    auto made = make_predefined(name, std::string(name));
    return held(made ? std::move(*made) : std::make_shared<Node>(Kind::separator, "separator"));
  };
  auto submenu = [&](std::string id, std::string text, std::vector<std::string_view> names) {
    auto sub = held(std::make_shared<Node>(Kind::submenu, std::move(id)));
    sub->text = std::move(text);
    for (auto name : names) sub->children.push_back(item(name));
    return sub;
  };
  auto menu = held(std::make_shared<Node>(Kind::menu, "default"));
  menu->children = {
      submenu("file", "File", {"close_window", "separator", "quit"}),
      submenu("edit", "Edit",
              {"undo", "redo", "separator", "cut", "copy", "paste", "separator", "select_all"}),
      submenu("view", "View", {"fullscreen"}),
      submenu("window", "Window", {"minimize", "maximize"}),
  };
  return menu;
}

}  // namespace tamvo::shell::menus
