#include "main/downloads.hpp"

#include "main/installer_download.hpp"
#include "main/installer_files.hpp"
#include "main/update_install.hpp"
#include "main/update_progress.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::app {

namespace {

EventSink sink_of(const shell::AppHandle& app) {
  return [app](std::string_view event, shell::JsonText payload) {
    app.emit(event, std::move(payload));
  };
}

}  // namespace

Result<std::string> update_begin(UpdateSlot& slot, const std::string& filename,
                                 std::optional<std::uint64_t> total) {
  return begin_download(slot, kUpdateDirectoryName, filename, total);
}

Result<std::uint64_t> update_chunk(const shell::AppHandle& app, UpdateSlot& slot,
                                   std::string_view data) {
  return update_chunk_to(sink_of(app), slot, data);
}

Result<std::string> update_install(const shell::AppHandle& app, UpdateSlot& slot,
                                   const std::optional<std::string>& signature) {
  // The exit thread owns its own copy of the handle and nothing else.
  return install_update(slot, signature, build::kInstallerPublicKeyPem, [app] { app.exit(0); });
}

Result<std::string> morvak_begin(CatalogueSlot& slot, const std::string& filename,
                                 std::optional<std::uint64_t> total) {
  return begin_download(slot, kCatalogueDirectoryName, filename, total);
}

Result<std::uint64_t> morvak_chunk(CatalogueSlot& slot, std::string_view data) {
  auto outcome = append_chunk(slot, data);
  if (!outcome) return fail(outcome.error());
  return outcome->received;
}

Status morvak_cancel(CatalogueSlot& slot) { return cancel_download(slot); }

}  // namespace tamvo::app
