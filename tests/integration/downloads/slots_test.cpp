/*
 * Checks what the download slots write, what their counts become and what a refusal leaves behind.
 * Beginning a download creates or empties its file and resets the counts; chunks of Base64 text
 * are then decoded and appended to it. The fixture holds one slot for updates and one for the
 * catalogue, and the poisoning test shows that a failure in one does not reach the other. The last
 * test streams 50 MiB through update_chunk_to, which also reports progress, and compares the file
 * with its source.
 */
#include <openssl/evp.h>

#include <random>

#include "download_env.hpp"
#include "main/installer_download.hpp"
#include "main/installer_files.hpp"
#include "main/update_progress.hpp"

namespace tamvo::app {
namespace {

using test::base64_of;
using test::exists;
using test::read_file;

class Slots : public test::DownloadEnv {
 protected:
  Result<std::string> begin_update(const std::string& name, std::optional<std::uint64_t> total) {
    return begin_download(update_, kUpdateDirectoryName, name, total);
  }
  Result<std::string> begin_catalogue(const std::string& name,
                                      std::optional<std::uint64_t> total = std::nullopt) {
    return begin_download(catalogue_, kCatalogueDirectoryName, name, total);
  }
  // Takes the Base64 text as sent and returns the running total of the download, not the size of
  // this chunk.
  std::uint64_t chunk(DownloadSlot& slot, const std::string& data) {
    auto outcome = append_chunk(slot, data);
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    return outcome.ok() ? outcome->received : 0;
  }
  // The placeholder lets a wrongly accepted chunk fail the caller's comparison, without asking a
  // successful result for its error.
  std::string chunk_error(DownloadSlot& slot, const std::string& data) {
    auto outcome = append_chunk(slot, data);
    return outcome.ok() ? "(accepted)" : outcome.error();
  }

  UpdateSlot update_;
  CatalogueSlot catalogue_;
};

TEST_F(Slots, BeginAndChunksWriteTheFileInAPrivateDirectory) {
  // The directory part of the name is dropped and the case of the rest is kept.
  auto path = begin_update("../../Setup.EXE", 6);
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(*path, tmp_ + "/tamvo-update/Setup.EXE");
  EXPECT_EQ(test::mode_of(tmp_ + "/tamvo-update"), 0700u);
  EXPECT_EQ(read_file(*path), "");

  EXPECT_EQ(chunk(update_, "QUJD"), 3u);
  // The line break at the end is ignored: the text decodes to three bytes, so the total is 3 + 3 =
  // 6.
  EXPECT_EQ(chunk(update_, "REVG\r\n"), 6u);
  EXPECT_EQ(chunk(update_, ""), 6u);  // opens and closes, appends nothing
  EXPECT_EQ(read_file(*path), "ABCDEF");

  // The same name again truncates and resets the counts; another name leaves the first file.
  ASSERT_TRUE(begin_update("Setup.EXE", std::nullopt).ok());
  EXPECT_EQ(read_file(*path), "");
  // Padding may be left out: two characters give the one byte "A". A total of 1 instead of 7 shows
  // that the count was reset.
  EXPECT_EQ(chunk(update_, "QQ"), 1u);
  auto second = begin_update("Other.exe", std::nullopt);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(chunk(update_, "QUJD"), 3u);
  EXPECT_EQ(read_file(*path), "A");
  EXPECT_EQ(read_file(*second), "ABC");
}

TEST_F(Slots, CancelDeletesTheCatalogueDownloadAndIdlesTheSlot) {
  EXPECT_TRUE(cancel_download(catalogue_).ok());  // idle: nothing but the counts changes
  auto path = begin_catalogue("tool.deb", 10);
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, tmp_ + "/tamvo-morvak/tool.deb");
  EXPECT_EQ(chunk(catalogue_, "QUJD"), 3u);
  EXPECT_TRUE(cancel_download(catalogue_).ok());
  EXPECT_FALSE(exists(*path));
  EXPECT_EQ(chunk_error(catalogue_, "QUJD"), "no download in progress");
  // Looks at the state directly, since no reply shows the counts of an idle slot. They stood at 10
  // and 3 before the cancel.
  EXPECT_TRUE(catalogue_
                  .with_state([](DownloadState& s) -> Status {
                    EXPECT_EQ(s.total, 0u);
                    EXPECT_EQ(s.received, 0u);
                    return {};
                  })
                  .ok());
}

TEST_F(Slots, RefusalsLeaveTheSlotAndTheFileAsTheyWere) {
  EXPECT_EQ(chunk_error(update_, "QUJD"), "no download in progress");
  EXPECT_EQ(begin_update("notes.txt", std::nullopt).error(), "unsupported installer kind");
  // With no usable name left, the name itself is refused, not its kind.
  EXPECT_EQ(begin_update("...", std::nullopt).error(), "bad installer name");
  EXPECT_FALSE(exists(tmp_ + "/tamvo-update"));  // refused names create nothing

  auto path = begin_update("Tool.AppImage", std::nullopt);
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(chunk(update_, "QUJD"), 3u);
  // The '-' is not in the standard Base64 alphabet. The refused chunk adds nothing, so the next
  // one brings the total to 3 + 1 = 4.
  EXPECT_EQ(chunk_error(update_, "QU-D"), "bad base64");
  EXPECT_EQ(read_file(*path), "ABC");
  EXPECT_EQ(chunk(update_, "QQ=="), 4u);

  // A file deleted behind the program's back is not created again.
  ASSERT_EQ(unlink(path->c_str()), 0);
  EXPECT_EQ(chunk_error(update_, "QUJD"), "No such file or directory (os error 2)");
  EXPECT_FALSE(exists(*path));
}

TEST_F(Slots, APoisonedSlotRefusesEveryCommand) {
  ASSERT_TRUE(begin_catalogue("tool.deb").ok());
  // The exception reaches the caller and also marks the slot. Even begin_download, which otherwise
  // resets a slot, does not lift the mark.
  EXPECT_THROW((void)catalogue_.with_state([](DownloadState&) -> Status {
    throw std::runtime_error("a body failed while holding the slot");
  }),
               std::runtime_error);
  EXPECT_EQ(chunk_error(catalogue_, "QUJD"), "state poisoned");
  EXPECT_EQ(cancel_download(catalogue_).error(), "state poisoned");
  EXPECT_EQ(begin_catalogue("tool.deb").error(), "state poisoned");
  EXPECT_EQ(read_download(catalogue_, true).error(), "state poisoned");
  // The other slot is not affected.
  EXPECT_TRUE(begin_update("Tool.AppImage", std::nullopt).ok());
}

TEST_F(Slots, FiftyMiBInTwoMiBChunksArriveByteIdenticalWithProgress) {
  constexpr std::size_t kTotal = 50u << 20;
  // 50 MiB is 25 whole chunks, so the last one is full as well.
  constexpr std::size_t kChunk = 2u << 20;
  std::string data(kTotal, '\0');
  // The fixed seed gives the same bytes in each run. The total is a multiple of 8, so the last
  // memcpy ends exactly at the end of the string.
  std::mt19937_64 rng(42);
  for (std::size_t i = 0; i < kTotal; i += 8) {
    const std::uint64_t v = rng();
    std::memcpy(data.data() + i, &v, 8);
  }
  auto path = begin_update("Tool-2.0.AppImage", kTotal);
  ASSERT_TRUE(path.ok());

  std::vector<shell::Json> events;
  const EventSink sink = [&](std::string_view event, shell::JsonText payload) {
    EXPECT_EQ(event, "tamvo://update-progress");
    events.push_back(shell::Json::parse(payload.text));
  };
  for (std::size_t offset = 0; offset < kTotal; offset += kChunk) {
    // 2097152 bytes leave a remainder of 2 when divided by 3, so a chunk's text ends in a partial
    // Base64 group and has to be decoded by itself.
    auto received =
        update_chunk_to(sink, update_, base64_of(std::string_view(data).substr(offset, kChunk)));
    ASSERT_TRUE(received.ok()) << received.error();
    EXPECT_EQ(*received, std::min(offset + kChunk, kTotal));
  }
  // One event for each chunk. The first reports 2 of 50 MiB, which is 4 percent.
  ASSERT_EQ(events.size(), 25u);
  EXPECT_EQ(events.front(),
            shell::Json::parse(R"({"received":2097152,"total":52428800,"percent":4})"));
  EXPECT_EQ(events.back()["percent"], 100);

  unsigned char expected[32], actual[32];
  const std::string written = read_file(*path);
  ASSERT_EQ(written.size(), kTotal);
  // Comparing digests keeps a failure report short; comparing the strings could print megabytes.
  EVP_Digest(data.data(), data.size(), expected, nullptr, EVP_sha256(), nullptr);
  EVP_Digest(written.data(), written.size(), actual, nullptr, EVP_sha256(), nullptr);
  EXPECT_EQ(std::memcmp(expected, actual, 32), 0);
}

}  // namespace
}  // namespace tamvo::app
