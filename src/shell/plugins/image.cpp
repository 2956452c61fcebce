#include "shell/plugins/image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "shell/gobject_ptr.hpp"
#include "shell/plugins/args.hpp"

namespace tamvo::shell {
namespace {

// The pixbuf's pixels as tightly packed RGBA, whatever its channel count and row stride.
Result<std::shared_ptr<ImageResource>> from_pixbuf(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB)
    return fail("unsupported image format");
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      const guint8* in = row + static_cast<std::size_t>(x) * channels;
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = channels == 4 ? in[3] : 255;
    }
  }
  return std::make_shared<ImageResource>(width, height, std::move(rgba));
}

Result<std::shared_ptr<ImageResource>> image_from_rgba(const plugin_args::Args& args) {
  auto rgba = args.bytes("rgba");
  if (!rgba) return fail(std::move(rgba).error());
  auto width = args.u32("width");
  if (!width) return fail(std::move(width).error());
  auto height = args.u32("height");
  if (!height) return fail(std::move(height).error());
  const std::uint64_t expected = std::uint64_t(*width) * *height * 4;
  if (*width == 0 || *height == 0) return fail("an image needs a width and a height above 0");
  if (rgba->size() != expected)
    return fail("rgba has " + std::to_string(rgba->size()) + " bytes; " + std::to_string(*width) +
                " × " + std::to_string(*height) + " pixels need " + std::to_string(expected));
  return std::make_shared<ImageResource>(*width, *height, std::move(*rgba));
}

Result<std::shared_ptr<ImageResource>> image_from_path(const plugin_args::Args& args) {
  auto path = args.text("path");
  if (!path) return fail(std::move(path).error());
  GErrorOwner error;
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path->c_str(), error.out()));
  if (!pixbuf) return fail(error.message());
  return from_pixbuf(pixbuf.get());
}

Result<Json> run_image_command(std::string_view command, const CommandCall& call,
                               ResourceTable& table) {
  plugin_args::Args args(call.payload, std::string(command));
  auto held = [&](Result<std::shared_ptr<ImageResource>> image) -> Result<Json> {
    if (!image) return fail(std::move(image).error());
    return Json(table.add(std::move(*image)));
  };
  if (command == "new") return held(image_from_rgba(args));
  if (command == "from_path") return held(image_from_path(args));
  if (command == "from_bytes") {
    if (call.payload.is_bytes())
      return held(decode_image(call.payload.bytes().data(), call.payload.bytes().size()));
    auto bytes = args.bytes("bytes");
    if (!bytes) return fail(std::move(bytes).error());
    return held(decode_image(bytes->data(), bytes->size()));
  }
  auto rid = args.u64("rid");
  if (!rid) return fail(std::move(rid).error());
  auto image = table.get<ImageResource>(*rid, "image");
  if (!image) return fail(std::move(image).error());
  if (command == "rgba") return Json((*image)->rgba);
  return Json{{"width", (*image)->width}, {"height", (*image)->height}};
}

}  // namespace

Result<std::shared_ptr<ImageResource>> decode_image(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return fail("image bytes are empty");
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  GErrorOwner error;
  if (!gdk_pixbuf_loader_write(loader.get(), data, size, error.out())) {
    GErrorOwner closing;
    gdk_pixbuf_loader_close(loader.get(), closing.out());  // a loader is closed on every path
    return fail(std::string("image bytes not understood: ") + error.message());
  }
  if (!gdk_pixbuf_loader_close(loader.get(), error.out()))
    return fail(std::string("image bytes not understood: ") + error.message());
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (!pixbuf) return fail("image bytes not understood");
  return from_pixbuf(pixbuf);
}

GdkPixbuf* image_to_pixbuf(const ImageResource& image) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                     static_cast<int>(image.height));
  if (!pixbuf) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (std::uint32_t y = 0; y < image.height; ++y)
    std::memcpy(pixels + static_cast<std::size_t>(y) * stride,
                image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                static_cast<std::size_t>(image.width) * 4);
  return pixbuf;
}

CorePlugin make_image_plugin(std::shared_ptr<ResourceTable> table) {
  return [table](std::string_view command, CommandCall call) {
    if (command != "new" && command != "from_bytes" && command != "from_path" &&
        command != "rgba" && command != "size")
      return false;
    auto result = run_image_command(command, call, *table);
    call.reply.settle(std::move(result));
    return true;
  };
}

}  // namespace tamvo::shell
