/*
 * Pins the small rules around downloading, finding, starting and updating programs: progress
 * numbers and their event text, names and versions read from file names, launch checks, the
 * command for each installer kind, and the repair of text and paths. The tests share no state and
 * mostly walk a table of inputs with expected results. No program is started, since the launch
 * calls use paths that are refused and the installer commands are only inspected.
 */
#include <gtest/gtest.h>

#include <string>

#include "main/installer_files.hpp"
#include "main/update_install.hpp"
#include "main/update_progress.hpp"
#include "morvak/installed.hpp"
#include "morvak/launch.hpp"
#include "shared-signin/src/base/utf8.hpp"

namespace tamvo {
namespace {

TEST(UpdateProgress, PercentRoundsHalvesAwayAndCapsAt100) {
  struct Case {
    std::uint64_t received, total;
    std::int32_t percent;
  };
  // A total of 0 means unknown and gives -1. Halves go up: 1 of 8 is 12.5 and becomes 13, 199 of
  // 200 is 99.5 and becomes 100, while 1 of 400 is 0.25 and becomes 0. The UINT64_MAX case would
  // wrap if the count were multiplied by 100 in 64 bits.
  const Case cases[] = {{0, 0, -1},      {5, 0, -1},  {1, 200, 1}, {1, 8, 13},
                        {199, 200, 100}, {1, 3, 33},  {2, 3, 67},  {300, 200, 100},
                        {0, 7, 0},       {1, 400, 0}, {3, 600, 1}, {UINT64_MAX, 1, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(app::progress_percent(c.received, c.total), c.percent)
        << c.received << "/" << c.total;
  }
}

TEST(UpdateProgress, EventTextHasItsFixedKeyOrder) {
  EXPECT_EQ(app::update_progress_text({5, 0, -1}), R"({"received":5,"total":0,"percent":-1})");
  // The largest 64-bit count must come out digit for digit, which a detour through a double would
  // not give.
  EXPECT_EQ(app::update_progress_text({18446744073709551615u, 3, 100}),
            R"({"received":18446744073709551615,"total":3,"percent":100})");

  std::string event, payload;
  auto sent = app::emit_update_progress(
      [&](std::string_view e, shell::JsonText p) {
        // The event name arrives as a view, so it is copied here to be read after the call has
        // returned.
        event = e;
        payload = std::move(p.text);
      },
      {1, 8, 13});
  ASSERT_TRUE(sent.ok());
  EXPECT_EQ(event, "tamvo://update-progress");
  EXPECT_EQ(payload, R"({"received":1,"total":8,"percent":13})");
}

TEST(InstalledPrograms, VersionAndNameFromFileName) {
  struct Case {
    std::string file, name, version;
  };
  // The ending is matched by exact case, so "tool.appimage" keeps it, and a doubled ending goes
  // completely. A version may follow a "v" and loses trailing dots, but "v..1.2" has none. In
  // "x86_64" the 86 is passed over and 64 is taken.
  const Case cases[] = {
      {"Tool-2.4.1-x86_64.AppImage", "Tool-2.4.1-x86_64", "2.4.1"},
      {"Tool-x86_64.AppImage", "Tool-x86_64", "64"},
      {"Tool.AppImage", "Tool", ""},
      {"Tool build 3.AppImage", "Tool build 3", "3"},
      {"tool.appimage", "tool.appimage", ""},
      {"Tool.AppImage.AppImage", "Tool", ""},
      {"v1.2..-app.AppImage", "v1.2..-app", "1.2"},
      {"v..1.2-app.AppImage", "v..1.2-app", ""},
      {"12.AppImage", "12", "12"},
      {"x.AppImage", "x", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(morvak::program_name_from_file_name(c.file), c.name) << c.file;
    EXPECT_EQ(morvak::version_from_file_name(c.file), c.version) << c.file;
  }
}

TEST(LaunchPath, StripsQuotesAndNeedsTheMakersName) {
  struct Case {
    std::string path, unquoted;
    bool tamvo;
  };
  // Quotes go from both ends, however many there are. The maker's name is found in any mix of
  // cases and also in Arabic script, but not when a space splits it.
  const Case cases[] = {
      {"\"/usr/bin/TAMVO-Tool\"", "/usr/bin/TAMVO-Tool", true},
      {"\"\"/opt/tamvo\"", "/opt/tamvo", true},
      {"/home/u/Applications/\u062a\u0627\u0645\u0648\u0648.AppImage",
       "/home/u/Applications/\u062a\u0627\u0645\u0648\u0648.AppImage", true},
      {"/x/TaMvO", "/x/TaMvO", true},
      {"/usr/bin/tam vo", "/usr/bin/tam vo", false},
      {"/usr/bin/firefox", "/usr/bin/firefox", false},
      {"\"\"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(morvak::unquoted_program_path(c.path), c.unquoted) << c.path;
    EXPECT_EQ(morvak::names_tamvo_program(morvak::unquoted_program_path(c.path)), c.tamvo)
        << c.path;
  }
  // The two errors show the order of the checks: a path without the maker's name fails on that,
  // while a quoted path with the name gets past it and fails because there is no such file.
  auto refused = morvak::launch_program("/usr/bin/env");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "not a Tamvo program");
  auto missing = morvak::launch_program("\"/nonexistent/tamvo-tool\"");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "not installed");
}

TEST(UpdateInstall, StartsEachKindItsOwnWay) {
  using Argv = std::vector<std::string>;
  // The ending is matched without regard to case, so "Setup.EXE" gets the same switches as an .msi
  // file.
  auto exe = app::installer_launch_for("/t/Setup.EXE");
  EXPECT_EQ(exe.argv, (Argv{"/t/Setup.EXE", "/S", "/UPDATE", "/R"}));
  EXPECT_TRUE(exe.runs_file);
  EXPECT_FALSE(exe.make_executable);
  EXPECT_EQ(app::installer_launch_for("/t/x.msi").argv, (Argv{"/t/x.msi", "/S", "/UPDATE", "/R"}));
  auto appimage = app::installer_launch_for("/t/Tool.AppImage");
  EXPECT_EQ(appimage.argv, (Argv{"/t/Tool.AppImage"}));
  // An AppImage is itself the program, so it must be made executable before it can run.
  EXPECT_TRUE(appimage.runs_file && appimage.make_executable);
  // A .deb file is handed to the desktop's opener instead of being run, so the file is the
  // argument and not the program.
  auto deb = app::installer_launch_for("/t/tool.deb");
  EXPECT_EQ(deb.argv, (Argv{"xdg-open", "/t/tool.deb"}));
  EXPECT_FALSE(deb.runs_file);
}

TEST(PathText, InvalidUtf8BecomesReplacementCharacters) {
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(replace_invalid_utf8("a\xff"
                                 "b"),
            "a\uFFFD"
            "b");
  EXPECT_EQ(replace_invalid_utf8("\xe2\x82"
                                 "x"),
            "\uFFFD"
            "x");  // one maximal invalid sequence
  // After ED a second byte may only be 80 to 9F, so A0 does not continue it and each of the three
  // bytes is replaced by itself.
  EXPECT_EQ(replace_invalid_utf8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate
  EXPECT_EQ(replace_invalid_utf8("\u00e4\u062a"), "\u00e4\u062a");
  EXPECT_EQ(app::join_path("/tmp/", "x"), "/tmp/x");
  EXPECT_EQ(app::join_path("/tmp", "x"), "/tmp/x");
  // An empty directory adds no slash; with one, the relative name would turn into a path at the
  // root.
  EXPECT_EQ(app::join_path("", "x"), "x");
}

}  // namespace
}  // namespace tamvo
