// Argument errors of the core groups take the same texts as the program's own commands.
#include <gtest/gtest.h>

#include "plugin_call.hpp"
#include "shell/plugins/image.hpp"
#include "shell/plugins/menu.hpp"
#include "shell/plugins/path.hpp"
#include "shell/plugins/resources.hpp"
#include "shell/plugins/window_queries.hpp"

namespace tamvo::shell {
namespace {

using testing::call_plugin;

TEST(CoreArgs, RejectionTexts) {
  // The image and resources groups share one table, as ids made by one are closed through the
  // other.
  auto table = std::make_shared<ResourceTable>();
  const CorePlugin path = make_path_plugin("io.tamvo.desktop.folari");
  const CorePlugin image = make_image_plugin(table);
  const CorePlugin resources = make_resources_plugin(table);
  struct Case {
    // Points at the plugins declared above, which therefore have to outlive the table of cases.
    const CorePlugin* plugin;
    std::string command;
    Json args;
    std::string error;
  };
  // The number cases sit just past a limit: 256 is one above the largest u8, and 4294967296 is
  // 2^32, one above the largest u32. A negative rid is a wrong value, whereas 1.5 is already a
  // wrong type. For pixels, 1 × 1 at four bytes each needs 4, so an rgba of 3 bytes is refused. A
  // zero width is refused although its empty rgba would match the 0 bytes needed.
  const Case cases[] = {
      {&path, "normalize", Json::object(),
       "invalid args `path` for command `normalize`: command normalize missing required key path"},
      {&path, "normalize", Json::array(),
       "invalid args `path` for command `normalize`: command normalize missing required key path"},
      {&path,
       "normalize",
       {{"path", nullptr}},
       "invalid args `path` for command `normalize`: invalid type: null, expected a string"},
      {&path,
       "dirname",
       {{"path", 5}},
       "invalid args `path` for command `dirname`: invalid type: integer `5`, expected a string"},
      {&path,
       "join",
       {{"paths", "a/b"}},
       "invalid args `paths` for command `join`: invalid type: string \"a/b\", expected a "
       "sequence"},
      {&path,
       "join",
       {{"paths", Json::array({"a", true})}},
       "invalid args `paths` for command `join`: invalid type: boolean `true`, expected a string"},
      {&path,
       "basename",
       {{"path", "a"}, {"ext", Json::object()}},
       "invalid args `ext` for command `basename`: invalid type: map, expected a string"},
      {&path, "resolve_directory", {{"directory", "nowhere"}}, "unknown base directory `nowhere`"},
      {&image,
       "size",
       {{"rid", -1}},
       "invalid args `rid` for command `size`: invalid value: integer `-1`, expected u64"},
      {&image,
       "size",
       {{"rid", 1.5}},
       "invalid args `rid` for command `size`: invalid type: floating point `1.5`, expected u64"},
      {&image,
       "new",
       {{"rgba", Json::array({0, 256})}, {"width", 1}, {"height", 1}},
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8"},
      {&image,
       "new",
       {{"rgba", Json::array({0, 0, 0})}, {"width", 1}, {"height", 1}},
       "rgba has 3 bytes; 1 × 1 pixels need 4"},
      {&image,
       "new",
       {{"rgba", Json::array()}, {"width", 0}, {"height", 1}},
       "an image needs a width and a height above 0"},
      {&image,
       "new",
       {{"rgba", Json::array()}, {"width", 4294967296}, {"height", 1}},
       "invalid args `width` for command `new`: invalid value: integer `4294967296`, expected "
       "u32"},
      {&image,
       "from_bytes",
       {{"bytes", Json::array({1, 2, 3, 4})}},
       ""},  // checked by prefix below
      {&resources, "close", {{"rid", 99}}, "resource id 99 not found"},
  };
  for (const auto& c : cases) {
    auto answer = call_plugin(*c.plugin, c.command, c.args);
    // A refusal still counts as handled: the group knows the command and rejects its arguments. An
    // unknown command would leave handled false and the value null, so the text comparison would
    // mean nothing.
    ASSERT_TRUE(answer.handled) << c.command;
    EXPECT_FALSE(answer.resolved) << c.command << " " << c.args.dump();
    // An empty expected text stands for the decoding failure, of which only the beginning is fixed
    // here.
    if (c.error.empty()) {
      // rfind with position 0 can match only at the start, so a result of 0 means the text begins
      // with this prefix.
      EXPECT_EQ(answer.value.get<std::string>().rfind("image bytes not understood", 0), 0u)
          << answer.value;
    } else {
      EXPECT_EQ(answer.value, c.error) << c.command << " " << c.args.dump();
    }
  }
}

TEST(CoreArgs, ABytesPayloadNamesTheKeyItLacks) {
  const CorePlugin path = make_path_plugin("x");
  // Raw bytes have no keys to look up, so the text differs from the one for a JSON object without
  // path.
  auto answer = call_plugin(path, "normalize", Payload{std::vector<std::uint8_t>{1, 2}});
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.value,
            "invalid args `path` for command `normalize`: command normalize "
            "expected a value for key path but the IPC call used a bytes payload");
}

TEST(CoreArgs, EachGroupAnswersOnlyItsOwnCommands) {
  auto table = std::make_shared<ResourceTable>();
  // Only handled matters in these checks. A group that claimed a command it doesn't own would
  // answer in place of the group that does.
  EXPECT_FALSE(call_plugin(make_path_plugin("x"), "set_path", Json::object()).handled);
  EXPECT_FALSE(call_plugin(make_image_plugin(table), "save", Json::object()).handled);
  EXPECT_FALSE(call_plugin(make_resources_plugin(table), "open", Json::object()).handled);
  EXPECT_FALSE(call_plugin(make_menu_plugin(table), "set_as_tray_menu", Json::object()).handled);
  // Each of the window and webview groups answers only its own queries.
  for (const char* query : {"webview_size", "webview_position", "internal_toggle_devtools"})
    EXPECT_FALSE(call_plugin(make_window_plugin(), query, Json::object()).handled) << query;
  for (const char* query : {"title", "inner_size", "get_all_windows"})
    EXPECT_FALSE(call_plugin(make_webview_plugin(), query, Json::object()).handled) << query;
  // Their own queries they answer, here about a window that does not exist.
  const std::pair<CorePlugin, const char*> own[] = {{make_window_plugin(), "title"},
                                                    {make_webview_plugin(), "webview_size"}};
  for (const auto& [plugin, query] : own) {
    // call_plugin passes a handle named main with a null pointer behind it, so the query is
    // recognised but finds no window to ask.
    auto answer = call_plugin(plugin, query, Json::object());
    EXPECT_TRUE(answer.handled) << query;
    EXPECT_EQ(answer.value, "window not found") << query;
  }
}

}  // namespace
}  // namespace tamvo::shell
