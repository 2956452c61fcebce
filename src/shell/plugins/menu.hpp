// The core "menu" group: menus and their items held as resources, shown as GTK menus.
// A node answers as {"rid", "kind", "id"}; kinds: "menu", "submenu", "item", "check",
// "separator".
//
//   plugin:menu|new {"kind", "id"?, "text"?, "enabled"?, "checked"?, "accelerator"?,
//                    "icon"?: image rid, "items"?: [rid…], "predefined"?: name} → node
//     ("predefined": undo, redo, cut, copy, paste, select_all, minimize, maximize,
//      fullscreen, close_window, quit, separator — kind "item" with its usual text)
//   plugin:menu|create_default → the File/Edit/View/Window menu (a node)
//   plugin:menu|append / prepend {"rid", "items": [rid…]} → null
//   plugin:menu|insert {"rid", "items": [rid…], "position": n} → null
//   plugin:menu|remove {"rid", "item": rid} → null
//   plugin:menu|remove_at {"rid", "position": n} → the removed node or null
//   plugin:menu|items {"rid"} → [node…];  get {"rid", "id"} → node or null
//   plugin:menu|text / is_enabled / is_checked {"rid"} → text / boolean
//   plugin:menu|set_text {"rid", "text"}; set_enabled {"rid", "enabled"};
//     set_checked {"rid", "checked"}; set_accelerator {"rid", "accelerator": text|null};
//     set_icon {"rid", "icon": image rid|null} → null
//   plugin:menu|set_as_window_menu {"rid", "label"?} → null: a menu bar above the page
//   plugin:menu|set_as_app_menu {"rid"} → null: the menu bar of every open window
//   plugin:menu|set_as_window_list_menu / set_as_help_menu {"rid"} → null (no such menus
//     on this desktop; the submenu is only checked)
//   plugin:menu|popup {"rid", "label"?, "at"?: {"x", "y"}} → null; at the pointer when no
//     position (logical pixels of the page) is given
//
// Picking an item sends the event "tamvo://menu" with {"id"} to the window that shows it.
#pragma once

#include <memory>

#include "shell/plugins/core_plugins.hpp"
#include "shell/plugins/resources.hpp"

namespace tamvo::shell {

CorePlugin make_menu_plugin(std::shared_ptr<ResourceTable> table);

}  // namespace tamvo::shell
