/*
 * Creates the one resource table and adds the core command groups to the plugin set, handing each
 * the identity, table or identifier it needs.
 */
#include "shell/plugins/register.hpp"

#include <memory>

#include "shell/plugins/app.hpp"
#include "shell/plugins/image.hpp"
#include "shell/plugins/menu.hpp"
#include "shell/plugins/path.hpp"
#include "shell/plugins/resources.hpp"
#include "shell/plugins/window_queries.hpp"

namespace tamvo::shell {

void register_core_plugins(CorePlugins& plugins, const AppContext& context) {
  // Image, menu and resources must receive this same table, or an id handed out by one would be
  // unknown to the others. Shared ownership lets it outlive this function.
  auto table = std::make_shared<ResourceTable>();
  plugins.add("app", make_app_plugin(AppIdentity{context.package.name, context.package.version_text,
                                                 context.config.identifier},
                                     plugins));
  plugins.add("image", make_image_plugin(table));
  plugins.add("menu", make_menu_plugin(table));
  plugins.add("path", make_path_plugin(context.config.identifier));
  plugins.add("resources", make_resources_plugin(table));
  plugins.add("webview", make_webview_plugin());
  plugins.add("window", make_window_plugin());
}

}  // namespace tamvo::shell
