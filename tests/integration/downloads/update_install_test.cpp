#include <atomic>

#include "download_env.hpp"
#include "main/installer_download.hpp"
#include "main/installer_files.hpp"
#include "main/update_install.hpp"

namespace tamvo::app {
namespace {

using test::base64_of;
using test::exists;

class UpdateInstall : public test::DownloadEnv {
 protected:
  // Streams `content` into the update slot under `name`; returns the download's path.
  std::string download(const std::string& name, const std::string& content,
                       std::optional<std::uint64_t> total = std::nullopt) {
    return download_into(slot_, kUpdateDirectoryName, name, content, total);
  }
  Result<std::string> install(const std::optional<std::string>& signature) {
    return install_update(slot_, signature, public_pem_, [this] { exit_requests_++; });
  }

  UpdateSlot slot_;
  std::atomic<int> exit_requests_{0};
};

TEST_F(UpdateInstall, ASignedAppImageBecomesExecutableStartsAndTheProgramLeaves) {
  const std::string path = download("Tool.AppImage", recorder_script("appimage"));
  EXPECT_EQ(test::mode_of(path) & 0111, 0u);
  auto started = install(sign(path));
  ASSERT_TRUE(started.ok()) << started.error();
  EXPECT_EQ(*started, path);
  // The reply comes first; the exit request follows on its own thread.
  EXPECT_EQ(exit_requests_.load(), 0);

  const auto argv = wait_for_record("appimage");
  ASSERT_EQ(argv.size(), 1u);  // started without arguments
  EXPECT_EQ(test::mode_of(path), 0755u);
  EXPECT_TRUE(test::wait_for([&] { return exit_requests_.load() == 1; }));
  EXPECT_TRUE(exists(path));  // the installer's file stays for it to use
}

TEST_F(UpdateInstall, ASignedDebianPackageIsHandedToTheDesktopOpener) {
  install_recorder("xdg-open");
  const std::string path = download("tool.deb", "not really a package");
  auto started = install(sign(path));
  ASSERT_TRUE(started.ok()) << started.error();
  const auto argv = wait_for_record("xdg-open");
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[1], path);
  EXPECT_TRUE(test::wait_for([&] { return exit_requests_.load() == 1; }));
}

TEST_F(UpdateInstall, AnUnsignedOrTamperedInstallerIsNeitherChangedNorStarted) {
  const std::string path = download("Tool.AppImage", recorder_script("appimage"));
  const mode_t before = test::mode_of(path);
  const std::string signature = sign(path);

  EXPECT_EQ(install(std::nullopt).error(), "installer signature missing");
  EXPECT_EQ(install("bm90IGEgc2lnbmF0dXJl").error(), "installer signature invalid");
  // Another chunk changes the file: the old signature no longer matches it.
  ASSERT_TRUE(append_chunk(slot_, base64_of("\n# more\n")).ok());
  EXPECT_EQ(install(signature).error(), "installer signature invalid");
  // Signed by a key that is not the maker's.
  const std::string other =
      test::read_file(std::string(TAMVO_BINARY_DIR) + "/test-keys/other-private.pem");
  EXPECT_EQ(install(test::sign_file(path, other)).error(), "installer signature invalid");
  // A build without a key refuses every installer.
  EXPECT_EQ(install_update(slot_, sign(path), "", [] {}).error(),
            "installer verification key not configured");

  EXPECT_EQ(test::mode_of(path), before);
  EXPECT_TRUE(exists(path));  // kept for a retry
  EXPECT_FALSE(exists(record("appimage")));
  EXPECT_EQ(exit_requests_.load(), 0);

  // The retry with the right signature succeeds.
  ASSERT_TRUE(install(sign(path)).ok());
  EXPECT_EQ(wait_for_record("appimage").size(), 1u);
}

TEST_F(UpdateInstall, SizesMustMatchWhatArrivedAndWhatWasAnnounced) {
  EXPECT_EQ(install(std::nullopt).error(), "no download in progress");

  download("Setup.exe", "");
  EXPECT_EQ(install(std::nullopt).error(), "incomplete download");

  const std::string content(900, 'x');
  std::string path = download("Setup.exe", content, 1000);
  EXPECT_EQ(install(sign(path)).error(), "size mismatch");

  // Changed behind the program's back: shortened, then extended.
  path = download("Setup.exe", content);
  ASSERT_EQ(truncate(path.c_str(), 10), 0);
  EXPECT_EQ(install(sign(path)).error(), "incomplete download");
  ASSERT_EQ(truncate(path.c_str(), 2000), 0);
  EXPECT_EQ(install(sign(path)).error(), "incomplete download");

  // After "incomplete download", a further chunk and a second call can succeed.
  path = download("Tool.AppImage", "");
  EXPECT_EQ(install(std::nullopt).error(), "incomplete download");
  ASSERT_TRUE(append_chunk(slot_, base64_of(recorder_script("appimage"))).ok());
  EXPECT_TRUE(install(sign(path)).ok());
  EXPECT_EQ(wait_for_record("appimage").size(), 1u);
}

TEST_F(UpdateInstall, AWindowsInstallerThatCannotRunFailsToStart) {
  const std::string path = download("Setup.EXE", "MZ not for this system");
  auto result = install(sign(path));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to start installer: Permission denied (os error 13)");
  EXPECT_EQ(test::mode_of(path) & 0111, 0u);  // keeps the bits it was created with
  EXPECT_EQ(exit_requests_.load(), 0);
}

TEST_F(UpdateInstall, WindowsInstallersGetTheSilentUpdateSwitches) {
  const std::string path = download("Setup.exe", recorder_script("setup"));
  ASSERT_EQ(chmod(path.c_str(), 0700), 0);
  ASSERT_TRUE(install(sign(path)).ok());
  const auto argv = wait_for_record("setup");
  EXPECT_EQ(argv, (std::vector<std::string>{"/proc/self/fd/3", "/S", "/UPDATE", "/R"}));
}

}  // namespace
}  // namespace tamvo::app
