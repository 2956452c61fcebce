// Menus as the page builds them: a tree of nodes held as resources, shown as real GTK menus.
//
// A node is the model; every GTK widget that shows it (a menu bar, a pop-up menu, the items
// of either) is built from it and follows it: a changed text, state, accelerator or icon is
// applied to every live widget, and a changed list of items rebuilds the menus that show it.
// A shown menu keeps its tree alive, so that closing a resource never pulls a menu from under
// the user. All of it runs on the main thread.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/app_handle.hpp"
#include "shell/plugins/image.hpp"
#include "shell/plugins/resources.hpp"

namespace tamvo::shell::menus {

enum class Kind { menu, submenu, item, check, separator };

// What a predefined item does in the window that shows it (beyond telling the page).
enum class Action {
  none,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  minimize,
  maximize,
  fullscreen,
  close_window,
  quit
};

// The event a page receives when the user picks an item: {"id": the item's id}.
inline constexpr const char* kMenuEvent = "tamvo://menu";

struct Accelerator {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
};

// "Ctrl+S", "CmdOrCtrl+Shift+N", "Alt+F4", "F5" or GTK's own "<Control>s".
[[nodiscard]] Result<Accelerator> parse_accelerator(std::string_view text);

std::string_view kind_name(Kind kind);
[[nodiscard]] Result<Kind> kind_from_name(std::string_view name);

class Node final : public Resource, public std::enable_shared_from_this<Node> {
 public:
  Node(Kind kind, std::string id) : kind(kind), id(std::move(id)) {}
  ~Node() override;
  std::string_view resource_kind() const override;

  bool is_container() const { return kind == Kind::menu || kind == Kind::submenu; }
  // True when `other` is this node or lies in its tree.
  bool contains(const Node& other) const;
  // The first node of this tree (this one excluded) whose id is `wanted`.
  std::shared_ptr<Node> find(std::string_view wanted) const;

  // Changes, each applied to every live widget.
  void set_text(std::string value);
  void set_enabled(bool value);
  void set_checked(bool value);
  void set_accelerator(std::optional<Accelerator> value);
  void set_icon(std::shared_ptr<ImageResource> value);
  void set_children(std::vector<std::shared_ptr<Node>> value);

  // A new menu shell (a GtkMenuBar or a GtkMenu) showing this node's items, bound to window
  // `label`: picking an item tells that window's page. `accels` is the window's accelerator
  // group for a menu bar, null for a pop-up. The shell holds this node's tree.
  GtkWidget* make_shell(bool bar, const AppHandle& app, const std::string& label,
                        GtkAccelGroup* accels);

  const Kind kind;
  std::string id;  // fixed once the node is made
  std::uint64_t rid = 0;
  Action action = Action::none;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::optional<Accelerator> accelerator;
  std::shared_ptr<ImageResource> icon;
  std::vector<std::shared_ptr<Node>> children;

  // What a menu shell is bound to (defined where it is used).
  struct Binding;

 private:
  void fill(GtkWidget* shell);
  GtkWidget* make_item(const Binding& binding);
  void apply(GtkWidget* item);
  void track(std::vector<GtkWidget*>& list, GtkWidget* widget);
  static void on_activate(GtkMenuItem* item, gpointer data);
  static void on_toggled(GtkCheckMenuItem* item, gpointer data);

  std::vector<GtkWidget*> items_;   // GtkMenuItems showing this node
  std::vector<GtkWidget*> shells_;  // menu shells showing this node's items
  bool syncing_ = false;
};

// The standard menu of a desktop window: File, Edit, View and Window submenus of predefined
// items. Every node is added to `table`.
std::shared_ptr<Node> make_default_menu(ResourceTable& table);

// A predefined item ("copy", "paste", "minimize", …) with its usual text and shortcut.
[[nodiscard]] Result<std::shared_ptr<Node>> make_predefined(std::string_view name, std::string id);

}  // namespace tamvo::shell::menus
