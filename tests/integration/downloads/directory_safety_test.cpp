/*
 * Checks that downloads stay inside directories that belong to this user alone. A symbolic link or
 * another user's directory in place of the download directory, or a link in place of the file,
 * makes the download fail with one error text, while a directory of our own that is too open is
 * tightened and used. The tests plant their obstacle in the private TMPDIR that DownloadEnv makes,
 * then call begin_download on one of the fixture's two slots. A file kept beside that TMPDIR shows
 * whether a link was followed.
 */
#include <filesystem>

#include "download_env.hpp"
#include "main/installer_download.hpp"
#include "main/installer_files.hpp"
#include "morvak/install.hpp"

namespace tamvo::app {
namespace {

using test::exists;

// Has to differ from the effective user, which is root in the one test that uses it.
constexpr uid_t kNobody = 65534;

class DirectorySafety : public test::DownloadEnv {
 protected:
  // The base SetUp must run first, because it creates root_. The outside directory lies under
  // root_ too, so the base TearDown removes it with the rest.
  void SetUp() override {
    DownloadEnv::SetUp();
    outside_ = root_ + "/outside";
    std::filesystem::create_directories(outside_);
    test::write_file(outside_ + "/tool.deb", "someone else's file");
  }
  // Nothing outside the download directories was created, changed or removed.
  void expect_outside_untouched() {
    // The listing catches an added or removed entry; the content check after it catches a write or
    // truncation through a link.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(outside_)) {
      names.push_back(e.path().filename());
    }
    EXPECT_EQ(names, std::vector<std::string>{"tool.deb"});
    EXPECT_EQ(test::read_file(outside_ + "/tool.deb"), "someone else's file");
  }

  std::string outside_;
  CatalogueSlot catalogue_;
  UpdateSlot update_;
};

TEST_F(DirectorySafety, APlantedSymbolicLinkInPlaceOfTheDirectoryIsRefused) {
  // Both links lead to a directory that exists and belongs to this user, so a check that followed
  // them would find the right owner.
  ASSERT_EQ(symlink(outside_.c_str(), (tmp_ + "/tamvo-morvak").c_str()), 0);
  ASSERT_EQ(symlink(outside_.c_str(), (tmp_ + "/tamvo-update").c_str()), 0);
  EXPECT_EQ(begin_download(catalogue_, kCatalogueDirectoryName, "tool.deb", std::nullopt).error(),
            "download directory is not private");
  EXPECT_EQ(begin_download(update_, kUpdateDirectoryName, "tool.deb", std::nullopt).error(),
            "download directory is not private");
  expect_outside_untouched();
}

TEST_F(DirectorySafety, APlantedSymbolicLinkInPlaceOfTheFileIsNeitherFollowedNorTruncated) {
  // The directory has to be real and acceptable, so that the refusal below comes from the link at
  // the file's place.
  ASSERT_TRUE(prepare_download_directory(kCatalogueDirectoryName).ok());
  ASSERT_EQ(symlink((outside_ + "/tool.deb").c_str(), (tmp_ + "/tamvo-morvak/tool.deb").c_str()),
            0);
  EXPECT_EQ(begin_download(catalogue_, kCatalogueDirectoryName, "tool.deb", std::nullopt).error(),
            "download directory is not private");
  expect_outside_untouched();
}

TEST_F(DirectorySafety, ADirectoryOwnedByAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a directory to another user";
  const std::string dir = tmp_ + "/tamvo-update";
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  // The umask may cut the mode given to mkdir; chmod sets the full 0777.
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(begin_download(update_, kUpdateDirectoryName, "Setup.exe", std::nullopt).error(),
            "download directory is not private");
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // A download begun earlier, whose directory was swapped for another user's since, is not
  // written, installed or read either.
  const std::string mine = tmp_ + "/tamvo-morvak";
  auto path = begin_download(catalogue_, kCatalogueDirectoryName, "tool.deb", std::nullopt);
  ASSERT_TRUE(path.ok());
  // The slot still holds the download begun above, so the calls below pass only if they look at
  // the directory again.
  ASSERT_EQ(chown(mine.c_str(), kNobody, kNobody), 0);
  EXPECT_EQ(append_chunk(catalogue_, "QUJD").error(), "download directory is not private");
  // Taking the download out of the slot still works; the refusal comes from the install calls that
  // open its path.
  auto taken = read_download(catalogue_, true);
  ASSERT_TRUE(taken.ok());
  EXPECT_EQ(morvak::install_taken_download(*taken, "", "c2ln", public_pem_).error(),
            "download directory is not private");
  EXPECT_EQ(morvak::run_catalogue_install(taken->path, "", "c2ln", public_pem_).error(),
            "download directory is not private");
  EXPECT_TRUE(exists(*path));  // nothing in a directory that is not ours is deleted
}

TEST_F(DirectorySafety, OurOwnDirectoryIsClosedToOthers) {
  const std::string dir = tmp_ + "/tamvo-morvak";
  ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  ASSERT_TRUE(begin_download(catalogue_, kCatalogueDirectoryName, "tool.deb", std::nullopt).ok());
  EXPECT_EQ(test::mode_of(dir), 0700u);
}

}  // namespace
}  // namespace tamvo::app
