// The embedded asset table served on the shell's own scheme. Every file is kept
// Brotli-compressed in the program and decompressed only when it is served.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::shell {

struct CompressedAsset {
  const std::uint8_t* data = nullptr;  // Brotli stream, referred to in place
  std::size_t size = 0;
  std::size_t plain_size = 0;
};

class AssetTable {
 public:
  AssetTable() = default;
  // `files` maps a path beginning with "/" to its compressed bytes.
  explicit AssetTable(std::map<std::string, CompressedAsset, std::less<>> files);

  bool contains(std::string_view path) const;
  // The compressed entry, or null when the table has no such path.
  const CompressedAsset* find(std::string_view path) const;
  // The file's plain bytes; "asset not found: <path>" for an unknown path.
  [[nodiscard]] Result<std::string> read(std::string_view path) const;
  std::size_t size() const { return files_.size(); }

 private:
  std::map<std::string, CompressedAsset, std::less<>> files_;
};

// The MIME type the shell answers for a path, from its extension.
std::string_view mime_type_for_path(std::string_view path);

}  // namespace tamvo::shell
