// Stand-in until the application context builder lands: identity, icon and assets only.
#include "main/contracts.hpp"
#include "shell/embedded_assets.hpp"

namespace tamvo::app {

shell::AppContext build_app_context(std::unique_ptr<shell::AssetTable> assets) {
  shell::AppContext context;
  context.config.product_name = "Tamvo-folari";
  context.config.version = "1.0.0";
  context.config.identifier = "io.tamvo.desktop.folari";
  context.config.frontend_dir = "../dist-stub";
  context.package.name = "Tamvo-folari";
  context.package.version = shell::SemVer{1, 0, 0, "", ""};
  context.package.version_text = "1.0.0";
  context.default_icon = shell::embedded_default_icon();
  context.assets = std::move(assets);
  return context;
}

}  // namespace tamvo::app
