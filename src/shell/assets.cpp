/*
 * Finds embedded files by exact path and decompresses them afresh on every read, keeping no plain
 * copy. The MIME type is worked out separately, from the path alone.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>

namespace tamvo::shell {

AssetTable::AssetTable(std::map<std::string, CompressedAsset, std::less<>> files)
    : files_(std::move(files)) {}

bool AssetTable::contains(std::string_view path) const { return find(path) != nullptr; }

// The map's transparent comparator lets a string_view be looked up without building a string.
const CompressedAsset* AssetTable::find(std::string_view path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

Result<std::string> AssetTable::read(std::string_view path) const {
  const CompressedAsset* asset = find(path);
  if (!asset) return fail("asset not found: " + std::string(path));
  std::string plain(asset->plain_size, '\0');
  std::size_t decoded = plain.size();
  auto status = BrotliDecoderDecompress(asset->size, asset->data, &decoded,
                                        reinterpret_cast<std::uint8_t*>(plain.data()));
  // Both checks are needed: a stream that overruns the buffer fails to decode, but one that yields
  // 90 bytes where plain_size says 100 decodes successfully and only the count shows it.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset->plain_size)
    return fail("asset is damaged: " + std::string(path));
  return plain;
}

// Suffixes are matched case-sensitively at the very end, so "/A.PNG" gets the octet-stream
// fallback.
std::string_view mime_type_for_path(std::string_view path) {
  if (path.ends_with(".html") || path.ends_with(".htm")) return "text/html";
  if (path.ends_with(".js") || path.ends_with(".mjs")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  if (path.ends_with(".json")) return "application/json";
  if (path.ends_with(".svg")) return "image/svg+xml";
  if (path.ends_with(".png")) return "image/png";
  if (path.ends_with(".ico")) return "image/vnd.microsoft.icon";
  if (path.ends_with(".wasm")) return "application/wasm";
  return "application/octet-stream";
}

}  // namespace tamvo::shell
