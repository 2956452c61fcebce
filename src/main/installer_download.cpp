#include "main/installer_download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "main/base64.hpp"
#include "main/installer_files.hpp"
#include "main/installer_name.hpp"
#include "shared-signin/src/base/utf8.hpp"
#include "shared-signin/src/base/write_all.hpp"

namespace tamvo::app {

Result<std::string> begin_download(DownloadSlot& slot, std::string_view directory_name,
                                   const std::string& filename,
                                   std::optional<std::uint64_t> total) {
  auto name = check_installer_name(filename);
  if (!name) return fail(name.error());
  auto dir = prepare_download_directory(directory_name);
  if (!dir) return fail(dir.error());
  std::string path = join_path(*dir, *name);
  {
    auto file = open_download_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (!file) return fail(file.error());
    if (auto closed = file->close(); !closed) return fail(closed.error());
  }
  auto replaced = slot.with_state([&](DownloadState& state) -> Status {
    state.path = path;
    state.total = total.value_or(0);
    state.received = 0;
    return {};
  });
  if (!replaced) return fail(replaced.error());
  return replace_invalid_utf8(path);
}

Result<ChunkOutcome> append_chunk(DownloadSlot& slot, std::string_view data) {
  auto bytes = decode_base64_chunk(data);
  if (!bytes) return fail("bad base64");
  return slot.with_state([&](DownloadState& state) -> Result<ChunkOutcome> {
    if (!state.path) return fail("no download in progress");
    auto file = open_download_file(*state.path, O_WRONLY | O_APPEND);
    if (!file) return fail(file.error());
    if (auto written = write_all(file->get(), bytes->data(), bytes->size()); !written) {
      return fail(written.error());
    }
    state.received += bytes->size();
    (void)file->close();
    return ChunkOutcome{state.received, state.total};
  });
}

Status cancel_download(DownloadSlot& slot) {
  return slot.with_state([](DownloadState& state) -> Status {
    if (auto path = std::exchange(state.path, std::nullopt)) (void)::unlink(path->c_str());
    state.total = 0;
    state.received = 0;
    return {};
  });
}

Result<DownloadSnapshot> read_download(DownloadSlot& slot, bool take) {
  return slot.with_state([take](DownloadState& state) -> Result<DownloadSnapshot> {
    if (!state.path) return fail("no download in progress");
    DownloadSnapshot snapshot{*state.path, state.total, state.received};
    if (take) state.path.reset();
    return snapshot;
  });
}

}  // namespace tamvo::app
