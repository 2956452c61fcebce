// Stand-in until the program catalogue lands.
#include "morvak/catalogue.hpp"

namespace tamvo::morvak {

void morvak_install(shell::Runtime&, app::CatalogueSlot&, std::optional<std::string>,
                    std::optional<std::string>, Done done) {
  done(fail("tamvo_morvak_install: not yet built"));
}
void morvak_installed(shell::Runtime&, Done done) {
  done(fail("tamvo_morvak_installed: not yet built"));
}
Status morvak_launch(const std::string&) { return fail("tamvo_morvak_launch: not yet built"); }

}  // namespace tamvo::morvak
