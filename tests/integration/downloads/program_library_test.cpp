/*
 * Drives the catalogue's install, list and launch steps and checks their answers, the files they
 * leave and their errors. A download is first put into the slot by morvak_begin and morvak_chunk;
 * run then turns a task's callback into a result that the test can wait for. The order matters: a
 * successful install uses up the slot's download, and the launch takes the location that the
 * listing returned.
 */
#include <future>

#include "download_env.hpp"
#include "main/downloads.hpp"
#include "morvak/catalogue.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::morvak {
namespace {

using test::base64_of;

class ProgramLibrary : public test::DownloadEnv {
 protected:
  // The callback refers to a promise on this frame and may be called once. After 20 seconds a
  // failure is recorded, but get still waits, so the promise outlives the answer.
  Result<shell::Json> run(const std::function<void(Done)>& start) {
    std::promise<Result<shell::Json>> answer;
    auto future = answer.get_future();
    start([&answer](Result<shell::Json> result) { answer.set_value(std::move(result)); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return future.get();
  }

  shell::Runtime runtime_;
  app::CatalogueSlot slot_;
};

TEST_F(ProgramLibrary, TheBuildCarriesTheTestInstallerKey) {
  // The install task takes no key argument, so the signatures made here match only if the build
  // holds this key.
  EXPECT_EQ(build::kInstallerPublicKeyPem, public_pem_);
}

TEST_F(ProgramLibrary, TheCatalogueTasksInstallListAndLaunchThroughTheRuntime) {
  auto path = app::morvak_begin(slot_, "TamvoTool-1.2.AppImage", std::nullopt);
  ASSERT_TRUE(path.ok()) << path.error();
  ASSERT_TRUE(app::morvak_chunk(slot_, base64_of(recorder_script("tool"))).ok());
  const std::string signature = sign(*path);

  auto installed = run([&](Done done) {
    morvak_install(runtime_, slot_, std::nullopt, signature, std::move(done));
  });
  ASSERT_TRUE(installed.ok()) << installed.error();
  const std::string copy = home_ + "/Applications/TamvoTool-1.2.AppImage";
  EXPECT_EQ(installed->dump(), shell::Json({{"exit", 0}, {"path", copy}}).dump());

  auto listed = run([&](Done done) { morvak_installed(runtime_, std::move(done)); });
  ASSERT_TRUE(listed.ok());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ((*listed)[0]["version"], "1.2");

  ASSERT_TRUE(morvak_launch((*listed)[0]["location"].get<std::string>()).ok());
  // The single line is the script's $0: it was started without arguments.
  EXPECT_EQ(wait_for_record("tool").size(), 1u);

  // The signature is unchanged, so this refusal comes from the emptied slot.
  auto again = run([&](Done done) {
    morvak_install(runtime_, slot_, std::nullopt, signature, std::move(done));
  });
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "no download in progress");
}

TEST_F(ProgramLibrary, AnUnsignedCatalogueDownloadIsRefusedByTheTask) {
  auto path = app::morvak_begin(slot_, "tool.deb", std::nullopt);
  ASSERT_TRUE(path.ok());
  ASSERT_TRUE(app::morvak_chunk(slot_, "QUJD").ok());
  auto refused = run(
      [&](Done done) { morvak_install(runtime_, slot_, "deb", std::nullopt, std::move(done)); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "installer signature missing");
  EXPECT_FALSE(test::exists(*path));
  // Cancelling succeeds although the refusal has already deleted the file.
  EXPECT_TRUE(app::morvak_cancel(slot_).ok());
}

}  // namespace
}  // namespace tamvo::morvak
