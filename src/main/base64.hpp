// Base64 (standard alphabet): the lenient chunk decoder of downloads, and a strict decoder for
// short values such as signatures.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

// Bytes in one buffer that is allocated once and never zero-filled.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  explicit ByteBuffer(std::size_t capacity)
      : data_(std::make_unique_for_overwrite<unsigned char[]>(capacity)) {}

  const unsigned char* data() const { return data_.get(); }
  unsigned char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  void set_size(std::size_t size) { size_ = size; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }

 private:
  std::unique_ptr<unsigned char[]> data_;
  std::size_t size_ = 0;
};

// Decodes one chunk on its own. Tab, line feed, carriage return and space are skipped; the
// first "=" ends decoding, whatever follows it; a last incomplete group is dropped silently.
// Any other byte outside the alphabet fails with "bad base64".
[[nodiscard]] Result<ByteBuffer> decode_base64_chunk(std::string_view text);

// Canonical standard base64 only: padded to a multiple of four, no white space, no other
// byte, no stray bits in the last symbol. Fails with "bad base64".
[[nodiscard]] Result<std::vector<unsigned char>> decode_base64_strict(std::string_view text);

}  // namespace tamvo::app
