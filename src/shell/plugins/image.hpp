// The core "image" group: images held as resources, 8-bit RGBA, rows top to bottom.
//
//   plugin:image|new        {"rgba": [byte…], "width": n, "height": n} → rid
//   plugin:image|from_bytes {"bytes": [byte…]} or a raw byte body (PNG, JPEG, … ) → rid
//   plugin:image|from_path  {"path": text} → rid
//   plugin:image|rgba       {"rid": id} → [byte…]
//   plugin:image|size       {"rid": id} → {"width": n, "height": n}
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shared-signin/src/base/result.hpp"
#include "shell/plugins/core_plugins.hpp"
#include "shell/plugins/resources.hpp"

typedef struct _GdkPixbuf GdkPixbuf;

namespace tamvo::shell {

class ImageResource final : public Resource {
 public:
  ImageResource(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
      : width(width), height(height), rgba(std::move(rgba)) {}
  std::string_view resource_kind() const override { return "image"; }

  const std::uint32_t width;
  const std::uint32_t height;
  const std::vector<std::uint8_t> rgba;
};

// Decodes an image file's bytes with the installed gdk-pixbuf loaders.
[[nodiscard]] Result<std::shared_ptr<ImageResource>> decode_image(const std::uint8_t* data,
                                                                  std::size_t size);
// A new pixbuf (owned by the caller) holding a copy of the image's pixels.
GdkPixbuf* image_to_pixbuf(const ImageResource& image);

CorePlugin make_image_plugin(std::shared_ptr<ResourceTable> table);

}  // namespace tamvo::shell
