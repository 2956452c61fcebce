/*
 * Reads the files and the icon built into the program, checking the unpacked page against its
 * source on disk and that a bad stream gives an error.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "shell/embedded_assets.hpp"

namespace tamvo::shell {
namespace {

TEST(EmbeddedAssets, PlaceholderPageIsStoredCompressedAndReadBackPlain) {
  auto table = embedded_asset_table();
  ASSERT_EQ(table->size(), 1u);
  const CompressedAsset* stored = table->find("/index.html");
  ASSERT_NE(stored, nullptr);
  // The size is that of `dist-stub/index.html` in bytes, so editing that page means changing both
  // counts here.
  EXPECT_EQ(stored->plain_size, 472u);
  EXPECT_LT(stored->size, stored->plain_size);

  auto page = table->read("/index.html");
  ASSERT_TRUE(page);
  std::ifstream file(TAMVO_SOURCE_DIR "/dist-stub/index.html", std::ios::binary);
  std::stringstream source;
  source << file.rdbuf();
  EXPECT_EQ(*page, source.str());
  EXPECT_EQ(page->size(), 472u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(page->rfind("<!doctype html>\n<!--", 0), 0u);
  EXPECT_NE(page->find("-->\n<html><body></body></html>"), std::string::npos);
  EXPECT_EQ(page->find("<script"), std::string::npos);

  auto missing = table->read("/missing.html");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "asset not found: /missing.html");
  // Names are looked up with their leading slash; without it the page is not found.
  EXPECT_FALSE(table->contains("index.html"));
}

TEST(EmbeddedAssets, DamagedStreamIsAnErrorNotGarbage) {
  // Static storage keeps these bytes alive for longer than the table that refers to them.
  static const std::uint8_t junk[] = {0xde, 0xad, 0xbe, 0xef};
  std::map<std::string, CompressedAsset, std::less<>> files;
  files.emplace("/x", CompressedAsset{junk, sizeof junk, 10});
  AssetTable table(std::move(files));
  auto read = table.read("/x");
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "asset is damaged: /x");
}

TEST(EmbeddedAssets, DefaultIconIs32By32Rgba) {
  Icon icon = embedded_default_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_NE(icon.rgba, nullptr);
  // Opaque in the middle, transparent in the rounded corner.
  EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255);
  // Four bytes per pixel with alpha last: index 3 is the alpha of the top left pixel, and the
  // middle one above is (16 * 32 + 16) * 4 + 3 = 2115.
  EXPECT_EQ(icon.rgba[3], 0);
}

}  // namespace
}  // namespace tamvo::shell
