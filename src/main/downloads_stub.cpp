// Stand-in until the download commands land.
#include "main/downloads.hpp"

namespace tamvo::app {

Result<std::string> update_begin(UpdateSlot&, const std::string&, std::optional<std::uint64_t>) {
  return fail("tamvo_update_begin: not yet built");
}
Result<std::uint64_t> update_chunk(const shell::AppHandle&, UpdateSlot&, const std::string&) {
  return fail("tamvo_update_chunk: not yet built");
}
Result<std::string> update_install(const shell::AppHandle&, UpdateSlot&,
                                   const std::optional<std::string>&) {
  return fail("tamvo_update_install: not yet built");
}
Result<std::string> morvak_begin(CatalogueSlot&, const std::string&, std::optional<std::uint64_t>) {
  return fail("tamvo_morvak_begin: not yet built");
}
Result<std::uint64_t> morvak_chunk(CatalogueSlot&, const std::string&) {
  return fail("tamvo_morvak_chunk: not yet built");
}
Status morvak_cancel(CatalogueSlot&) { return fail("tamvo_morvak_cancel: not yet built"); }

}  // namespace tamvo::app
