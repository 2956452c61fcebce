/*
 * Takes installer downloads through verification, installation, listing and launch, with real
 * files under the test's home directory. A test usually fills the slot with download(), signs the
 * file on disk and calls install(), which empties the slot before anything is installed. Small
 * scripts stand in for the programs that get started and record their arguments, so a test can
 * tell what ran and also that nothing ran. The outcome is judged by the error text and by which
 * files are left.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "download_env.hpp"
#include "main/installer_download.hpp"
#include "main/installer_files.hpp"
#include "morvak/install.hpp"
#include "morvak/installed.hpp"
#include "morvak/launch.hpp"

namespace tamvo::morvak {
namespace {

using test::base64_of;
using test::exists;

// The slot is the only link between download() and install(). The test framework builds a new
// fixture for each test, so no download carries over from one test to another.
class Catalogue : public test::DownloadEnv {
 protected:
  // Returns the path of the downloaded file. A total larger than the content makes the download
  // count as incomplete.
  std::string download(const std::string& name, const std::string& content,
                       std::optional<std::uint64_t> total = std::nullopt) {
    return download_into(slot_, app::kCatalogueDirectoryName, name, content, total);
  }
  // The install command's job: takes the download out of the slot, then installs it.
  Result<shell::Json> install(const std::optional<std::string>& signature,
                              const std::string& kind = "") {
    // Taking comes first, so an empty slot or an incomplete download is reported before the
    // signature is looked at.
    auto taken = app::read_download(slot_, true);
    if (!taken) return fail(taken.error());
    return install_taken_download(*taken, kind, signature, public_pem_);
  }

  app::CatalogueSlot slot_;
};

TEST_F(Catalogue, ASignedAppImageIsInstalledListedAndLaunched) {
  const std::string path = download("TamvoTool-2.4.1-x86_64.AppImage", recorder_script("tool"));
  auto installed = install(sign(path));
  ASSERT_TRUE(installed.ok()) << installed.error();
  const std::string copy = home_ + "/Applications/TamvoTool-2.4.1-x86_64.AppImage";
  EXPECT_EQ(installed->dump(), shell::Json({{"exit", 0}, {"path", copy}}).dump());
  EXPECT_EQ(test::mode_of(copy), 0755u);
  EXPECT_FALSE(exists(path));
  EXPECT_EQ(test::read_file(copy), recorder_script("tool"));

  // A neighbour that is not a program, to show that the list leaves it out.
  test::write_file(home_ + "/Applications/readme.txt", "");
  const shell::Json list = list_installed_programs();
  ASSERT_EQ(list.size(), 1u);
  // The key keeps the whole file name and the name loses its extension. The version is the first
  // dotted run of digits, "2.4.1"; the later "64." before the extension must not win.
  EXPECT_EQ(list[0].dump(), shell::Json({{"key", "TamvoTool-2.4.1-x86_64.AppImage"},
                                         {"location", copy},
                                         {"name", "TamvoTool-2.4.1-x86_64"},
                                         {"version", "2.4.1"}})
                                .dump());

  // The location is passed in double quotes, which the launch has to strip before it looks for the
  // file.
  ASSERT_TRUE(launch_program("\"" + list[0]["location"].get<std::string>() + "\"").ok());
  const auto argv = wait_for_record("tool");
  ASSERT_EQ(argv.size(), 1u);
  EXPECT_EQ(argv[0], copy);

  // The same download cannot be installed twice.
  EXPECT_EQ(install(sign(copy)).error(), "no download in progress");
}

TEST_F(Catalogue, ASignedDebianPackageGoesThroughThePrivilegePrompt) {
  install_recorder("pkexec", 3);
  const std::string path = download("tool.deb", "a package");
  auto installed = install(sign(path));
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(installed->dump(), R"({"exit":3})");
  const auto argv = test::lines_of(test::read_file(record("pkexec")));
  // The package manager is given the download's own path, so the file has to stay until the
  // command has run and is deleted only afterwards, even when the exit code is not 0.
  EXPECT_EQ(argv, (std::vector<std::string>{bin_ + "/pkexec", "apt-get", "install", "-y", path}));
  EXPECT_FALSE(exists(path));
}

TEST_F(Catalogue, AnUnverifiedDownloadIsDeletedAndNothingIsInstalled) {
  install_recorder("pkexec");
  std::string path = download("TamvoTool.AppImage", recorder_script("tool"));
  EXPECT_EQ(install(std::nullopt).error(), "installer signature missing");
  EXPECT_FALSE(exists(path));
  EXPECT_FALSE(exists(home_ + "/Applications"));

  path = download("tool.deb", "a package");
  const std::string signature = sign(path);
  // The signature was made over "a package", but by the time of the install the file has this
  // chunk at its end.
  ASSERT_TRUE(app::append_chunk(slot_, base64_of("tampered")).ok());
  EXPECT_EQ(install(signature).error(), "installer signature invalid");
  EXPECT_FALSE(exists(path));
  // No record means that the signature is checked before the privilege prompt is started.
  EXPECT_FALSE(exists(record("pkexec")));
  EXPECT_EQ(list_installed_programs(), shell::Json::array());
}

TEST_F(Catalogue, KindsSizesAndHomeDecideWhatHappens) {
  // The kind "AppImage" makes any download one.
  std::string path = download("Tool.exe", "binary");
  auto installed = install(sign(path), "AppImage");
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(test::mode_of(home_ + "/Applications/Tool.exe"), 0755u);

  path = download("Tool.msi", "binary");
  EXPECT_EQ(install(sign(path)).error(), "unknown package kind");
  // Unlike a bad signature, an unknown kind leaves the file in place.
  EXPECT_TRUE(exists(path));

  // Six bytes arrive where 99 were announced.
  path = download("Tool.AppImage", "binary", 99);
  EXPECT_EQ(install(sign(path)).error(), "incomplete download");
  EXPECT_FALSE(exists(path));
  // An empty file is incomplete even when no total was given.
  path = download("Tool.AppImage", "");
  EXPECT_EQ(install(std::nullopt).error(), "incomplete download");
  EXPECT_FALSE(exists(path));

  path = download("Tool.AppImage", "binary");
  ASSERT_TRUE(app::cancel_download(slot_).ok());
  EXPECT_EQ(install(std::nullopt).error(), "no download in progress");

  path = download("Tool.AppImage", "binary");
  // This comes last because the home directory stays unset for the rest of the test. The signature
  // is good, so only the missing home stops the install, and the download is kept.
  unsetenv("HOME");
  EXPECT_EQ(install(sign(path)).error(), "no home");
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(list_installed_programs(), shell::Json::array());
}

TEST_F(Catalogue, AProgramThatIsRunningCanBeInstalledAgain) {
  // A real binary is needed here: Linux refuses to open a running executable for writing, so an
  // install that overwrote the old copy in place would fail.
  const std::string binary = test::read_file("/bin/sleep");
  std::string path = download("TamvoSleep.AppImage", binary);
  ASSERT_TRUE(install(sign(path)).ok());
  const std::string copy = home_ + "/Applications/TamvoSleep.AppImage";

  pid_t running = -1;
  char* argv[] = {const_cast<char*>(copy.c_str()), const_cast<char*>("30"), nullptr};
  ASSERT_EQ(posix_spawn(&running, copy.c_str(), nullptr, nullptr, argv, environ), 0);

  path = download("TamvoSleep.AppImage", binary);
  auto again = install(sign(path));
  // The child is killed and reaped before the assertion, since a failed ASSERT leaves the test at
  // once and would let it run on for up to 30 seconds.
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(test::read_file(copy), binary);
  EXPECT_EQ(test::mode_of(copy), 0755u);
  // Only the program itself is left in the directory, no half-made copy.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home_ + "/Applications")) {
    names.push_back(e.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"TamvoSleep.AppImage"});
}

TEST_F(Catalogue, LaunchNeedsTheMakersNameAndAnExistingProgram) {
  EXPECT_EQ(launch_program(bin_ + "/missing-tamvo-tool").error(), "not installed");
  const std::string other = bin_ + "/helper";
  test::write_file(other, recorder_script("helper"));
  chmod(other.c_str(), 0755);
  // This file exists and is executable, so its name alone is the reason for the refusal.
  EXPECT_EQ(launch_program(other).error(), "not a Tamvo program");

  const std::string not_executable = bin_ + "/tamvo-data";
  test::write_file(not_executable, "data");
  // The name passes the check in lower case too, so the error comes from starting a file without
  // execute permission.
  EXPECT_EQ(launch_program(not_executable).error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace tamvo::morvak
