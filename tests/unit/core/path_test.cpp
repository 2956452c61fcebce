// The path group's text operations, as POSIX paths.
#include <gtest/gtest.h>

#include "shell/plugins/path.hpp"

namespace tamvo::shell::paths {
namespace {

struct Case {
  std::string in;
  std::string out;
};

TEST(CorePath, Normalize) {
  // A part followed by .. cancels out, and . and repeated slashes vanish, so /a/b/../c/./d becomes
  // /a/c/d. A rooted path can't climb above /, while a relative one keeps the .. it can't cancel:
  // in a/../.. the first removes a and the second stays. A trailing slash survives, and a path
  // with nothing left becomes a dot.
  const Case cases[] = {
      {"", "."},
      {".", "."},
      {"./", "./"},
      {"/", "/"},
      {"//", "/"},
      {"/a/b/../c/./d", "/a/c/d"},
      {"/a/b/../c/./d/", "/a/c/d/"},
      {"a//b///c", "a/b/c"},
      {"/../..", "/"},
      {"/../a", "/a"},
      {"a/../..", ".."},
      {"../../a/../b", "../../b"},
      {"a/..", "."},
      {"a/../", "./"},
      {"./a/./", "a/"},
      {"/a/b/c/../../..", "/"},
      {"é/ü/../x y", "é/x y"},
  };
  // The quotes make an empty input visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(normalize(c.in), c.out) << '"' << c.in << '"';
}

TEST(CorePath, JoinAndResolve) {
  EXPECT_EQ(join({"/a", "b", "../c", "d.txt"}), "/a/c/d.txt");
  // Empty parts add nothing, not even a slash.
  EXPECT_EQ(join({"a", "", "b/"}), "a/b/");
  EXPECT_EQ(join({"", ""}), ".");
  EXPECT_EQ(join({}), ".");
  EXPECT_EQ(join({"/", "..", "x"}), "/x");
  EXPECT_EQ(join({"a", "/b"}), "a/b");  // join never restarts at an absolute part

  // An absolute part discards everything before it, here /a and b, and the working directory isn't
  // needed. Unlike join, resolve also drops the trailing slash.
  EXPECT_EQ(resolve({"/a", "b", "/c", "d/"}, "/cwd"), "/c/d");
  // No part is absolute, so the working directory goes in front: /home/u/a/../b comes down to
  // /home/u/b.
  EXPECT_EQ(resolve({"a", "../b"}, "/home/u"), "/home/u/b");
  EXPECT_EQ(resolve({}, "/home/u"), "/home/u");
  EXPECT_EQ(resolve({"", ""}, "/"), "/");
  EXPECT_EQ(resolve({"/"}, "/cwd"), "/");
  // Four steps up from a directory two levels deep stop at the root.
  EXPECT_EQ(resolve({"../../../.."}, "/a/b"), "/");
}

TEST(CorePath, DirnameBasenameExtname) {
  struct Parts {
    std::string path, dir, base, ext;
  };
  // Trailing slashes are ignored by all three functions. The extension runs from the last dot of
  // the last part, so b.tar.gz gives .gz and the dot in /a.b/c doesn't count. A dot that begins
  // the name starts no extension: .bashrc has none, but .config.json has .json.
  const Parts cases[] = {
      {"", ".", "", ""},
      {"/", "/", "", ""},
      {"a", ".", "a", ""},
      {"/a", "/", "a", ""},
      {"/a/b", "/a", "b", ""},
      {"/a/b/", "/a", "b", ""},
      {"a/b//", "a", "b", ""},
      {"/a/b.txt", "/a", "b.txt", ".txt"},
      {"/a/b.tar.gz", "/a", "b.tar.gz", ".gz"},
      {"/a/.bashrc", "/a", ".bashrc", ""},
      {"/a/.config.json", "/a", ".config.json", ".json"},
      {"a.", ".", "a.", "."},
      {"..", ".", "..", ""},
      {"/a.b/c", "/a.b", "c", ""},
      {"/a/b.c/", "/a", "b.c", ".c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dirname(c.path), c.dir) << '"' << c.path << '"';
    EXPECT_EQ(basename(c.path), c.base) << '"' << c.path << '"';
    EXPECT_EQ(extname(c.path), c.ext) << '"' << c.path << '"';
  }
  EXPECT_EQ(basename("/a/b.html", ".html"), "b");
  EXPECT_EQ(basename("/a/.html", ".html"), ".html");  // only a proper suffix is cut
  EXPECT_EQ(basename("/a/b.html", "b.html"), "b.html");
  EXPECT_EQ(basename("/a/b.html", ".txt"), "b.html");
}

TEST(CorePath, IsAbsolute) {
  EXPECT_TRUE(is_absolute("/"));
  EXPECT_TRUE(is_absolute("/a/../b"));
  EXPECT_FALSE(is_absolute(""));
  EXPECT_FALSE(is_absolute("a/b"));
  EXPECT_FALSE(is_absolute("./a"));
  // The tilde is an ordinary character here, not a home directory.
  EXPECT_FALSE(is_absolute("~/a"));
}

TEST(CorePath, BaseDirectoriesByName) {
  // The picture directory is left unset on purpose for the check further down.
  BaseDirectories dirs;
  dirs.home = "/h";
  dirs.config = "/h/.config";
  dirs.data = "/h/.local/share";
  dirs.cache = "/h/.cache";
  dirs.download = "/h/Downloads";
  const std::string app = "io.tamvo.desktop.folari";
  // The font and app entries are derived: fonts lie under data, the app ones add the identifier to
  // their base, and appLog adds logs to the app's data directory.
  const std::pair<std::string, std::string> cases[] = {
      {"home", "/h"},
      {"config", "/h/.config"},
      {"data", "/h/.local/share"},
      {"localData", "/h/.local/share"},
      {"cache", "/h/.cache"},
      {"download", "/h/Downloads"},
      {"font", "/h/.local/share/fonts"},
      {"appConfig", "/h/.config/io.tamvo.desktop.folari"},
      {"appData", "/h/.local/share/io.tamvo.desktop.folari"},
      {"appCache", "/h/.cache/io.tamvo.desktop.folari"},
      {"appLog", "/h/.local/share/io.tamvo.desktop.folari/logs"},
  };
  for (const auto& [name, want] : cases) {
    auto got = base_directory(dirs, name, app);
    ASSERT_TRUE(got) << name << ": " << got.error();
    EXPECT_EQ(*got, want) << name;
  }
  // A known name without a directory gets a different error from an unknown name.
  auto missing = base_directory(dirs, "picture", app);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "no picture directory on this desktop");
  // Names are case-sensitive; home is found above.
  auto unknown = base_directory(dirs, "Home", app);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "unknown base directory `Home`");
}

}  // namespace
}  // namespace tamvo::shell::paths
