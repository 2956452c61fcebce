// Receiving a download into a slot: begin, chunk and cancel, the same for both slots but for
// the directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "main/download_slot.hpp"
#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

// The slot's counts right after a chunk was appended.
struct ChunkOutcome {
  std::uint64_t received = 0;
  std::uint64_t total = 0;
};

// Cleans the name, creates (or truncates) the file in the private download directory
// `directory_name`, then points the slot at it. Returns the file's path as text.
[[nodiscard]] Result<std::string> begin_download(DownloadSlot& slot,
                                                 std::string_view directory_name,
                                                 const std::string& filename,
                                                 std::optional<std::uint64_t> total);

// Decodes `data` first; then, under the slot's mutex, appends it to the download's file with
// one write.
[[nodiscard]] Result<ChunkOutcome> append_chunk(DownloadSlot& slot, std::string_view data);

// Makes the slot idle and deletes its file, if any.
[[nodiscard]] Status cancel_download(DownloadSlot& slot);

// What an install reads from the slot, copied under its mutex.
struct DownloadSnapshot {
  std::string path;
  std::uint64_t total = 0;
  std::uint64_t received = 0;
};

// Copies the slot's entry ("no download in progress" when idle); `take` also makes it idle.
[[nodiscard]] Result<DownloadSnapshot> read_download(DownloadSlot& slot, bool take);

}  // namespace tamvo::app
