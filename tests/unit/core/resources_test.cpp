// Images held as resources: made, read back, closed and then refused.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "plugin_call.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/plugins/image.hpp"
#include "shell/plugins/menu.hpp"
#include "shell/plugins/menu_model.hpp"
#include "shell/plugins/resources.hpp"

namespace tamvo::shell {
namespace {

using testing::call_plugin;

// A 2 × 1 PNG: an opaque red pixel and a half-transparent blue one.
std::vector<std::uint8_t> two_pixel_png() {
  std::vector<std::uint8_t> rgba{255, 0, 0, 255, 0, 0, 255, 128};
  // The pixbuf only borrows the pixels, as no destroy function is given, so rgba must live until
  // the image is saved. The row stride of 8 is two pixels of four bytes each.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, 2, 1, 8, nullptr, nullptr));
  gchar* buffer = nullptr;
  gsize size = 0;
  GErrorOwner error;
  // GoogleTest's ASSERT macros can't be used in a function that returns a value, hence EXPECT.
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", error.out(), nullptr))
      << error.message();
  // Copied out first, because the buffer was allocated by the library and has to be released with
  // g_free.
  std::vector<std::uint8_t> png(buffer, buffer + size);
  g_free(buffer);
  return png;
}

TEST(CoreResources, ImagesFromPixelsAndBytesReadBackAndClose) {
  auto table = std::make_shared<ResourceTable>();
  const CorePlugin image = make_image_plugin(table);
  const CorePlugin resources = make_resources_plugin(table);

  // Two rows of one pixel at four bytes each make the 8 values.
  auto made = call_plugin(image, "new",
                          Json{{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 1}, {"height", 2}});
  ASSERT_TRUE(made.resolved) << made.value;
  const auto first = made.value.get<std::uint64_t>();
  EXPECT_EQ(call_plugin(image, "size", Json{{"rid", first}}).value,
            (Json{{"width", 1}, {"height", 2}}));
  EXPECT_EQ(call_plugin(image, "rgba", Json{{"rid", first}}).value, Json({1, 2, 3, 4, 5, 6, 7, 8}));

  const auto png = two_pixel_png();
  // The same PNG goes in once as a JSON array under bytes and once as a raw payload, and both must
  // decode alike. Each pass also adds an image to the table and leaves it there.
  for (Payload payload : {Payload{Json{{"bytes", png}}}, Payload{png}}) {
    auto decoded = call_plugin(image, "from_bytes", std::move(payload));
    ASSERT_TRUE(decoded.resolved) << decoded.value;
    const auto rid = decoded.value.get<std::uint64_t>();
    // The blue pixel's 128 alpha comes back unchanged and its colour isn't scaled by it.
    EXPECT_EQ(call_plugin(image, "rgba", Json{{"rid", rid}}).value,
              Json({255, 0, 0, 255, 0, 0, 255, 128}));
  }

  EXPECT_TRUE(call_plugin(resources, "close", Json{{"rid", first}}).resolved);
  // A second close is an error, not a silent success, and the other groups see the id as gone too.
  auto again = call_plugin(resources, "close", Json{{"rid", first}});
  EXPECT_EQ(again.value, "resource id " + std::to_string(first) + " not found");
  EXPECT_EQ(call_plugin(image, "size", Json{{"rid", first}}).value,
            "resource id " + std::to_string(first) + " not found");

  // Ids are never reused, not even the one just closed.
  auto next = call_plugin(image, "new", Json{{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}});
  // The two decoded images took the ids after first, so a new id has to lie beyond first + 2.
  EXPECT_GT(next.value.get<std::uint64_t>(), first + 2);
}

TEST(CoreResources, AResourceOfAnotherKindIsNamed) {
  ResourceTable table;
  auto rid = table.add(std::make_shared<menus::Node>(menus::Kind::item, "x"));
  // The id exists but holds a menu node, so the lookup fails with its own text instead of "not
  // found".
  auto image = table.get<ImageResource>(rid, "image");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error(), "resource id " + std::to_string(rid) + " is not an image");
}

// A refused call leaves nothing behind that the page could not close: the next resource made
// takes the first id.
TEST(CoreResources, ARefusedNewHoldsNothing) {
  auto table = std::make_shared<ResourceTable>();
  const CorePlugin menu = make_menu_plugin(table);
  const CorePlugin image = make_image_plugin(table);
  // In turn: an unknown modifier, a text where a boolean belongs, an icon id that isn't in the
  // table, items on a plain item, and a submenu whose child doesn't exist.
  const Json refused[] = {
      {{"kind", "item"}, {"text", "Save"}, {"accelerator", "Hyper+S"}},
      {{"kind", "item"}, {"enabled", "yes"}},
      {{"kind", "item"}, {"icon", 99}},
      {{"kind", "item"}, {"items", Json::array()}},
      {{"kind", "submenu"}, {"items", {98}}},
  };
  for (const Json& args : refused) {
    auto answer = call_plugin(menu, "new", args);
    ASSERT_TRUE(answer.handled);
    EXPECT_FALSE(answer.resolved) << args.dump() << " gave " << answer.value;
  }
  auto made = call_plugin(image, "new", Json{{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}});
  ASSERT_TRUE(made.resolved) << made.value;
  // Had one of the five refused calls added a node to the table, this id would be higher than 1.
  EXPECT_EQ(made.value, 1u);
  auto item = call_plugin(menu, "new", Json{{"kind", "item"}});
  ASSERT_TRUE(item.resolved) << item.value;
  // No id was given, so the item's own id is its resource id as text.
  EXPECT_EQ(item.value, (Json{{"rid", 2}, {"kind", "item"}, {"id", "2"}}));
}

TEST(CoreResources, Accelerators) {
  struct Case {
    std::string text;
    guint key;
    GdkModifierType mods;
  };
  // Names are matched without regard to case, and a letter gives its lower-case key even with
  // Shift. CmdOrCtrl means Control here and enter means Return. In Ctrl++ the first plus separates
  // and the second is the key. The form with angle brackets is accepted as well.
  const Case good[] = {
      {"Ctrl+S", GDK_KEY_s, GDK_CONTROL_MASK},
      {"CmdOrCtrl+Shift+N", GDK_KEY_n, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
      {"Alt+F4", GDK_KEY_F4, GDK_MOD1_MASK},
      {"F5", GDK_KEY_F5, GdkModifierType(0)},
      {"ctrl+enter", GDK_KEY_Return, GDK_CONTROL_MASK},
      {"Ctrl++", GDK_KEY_plus, GDK_CONTROL_MASK},
      {"<Control><Shift>q", GDK_KEY_q, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK)},
  };
  for (const auto& c : good) {
    auto parsed = menus::parse_accelerator(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(parsed->key, c.key) << c.text;
    EXPECT_EQ(parsed->mods, c.mods) << c.text;
  }
  // In turn: no text, a modifier without a key, an unknown modifier, an unknown key, and an
  // unknown modifier in angle brackets. The error quotes the input unchanged.
  for (std::string bad : {"", "Ctrl+", "Hyper+S", "Ctrl+NoSuchKey", "<Bogus>x"}) {
    auto parsed = menus::parse_accelerator(bad);
    ASSERT_FALSE(parsed) << bad;
    EXPECT_EQ(parsed.error(), "invalid accelerator `" + bad + "`");
  }
}

}  // namespace
}  // namespace tamvo::shell
