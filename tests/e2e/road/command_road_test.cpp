// The command road from real pages: the capability check on the page's real origin, the
// dispatcher's names and argument errors, and the page signals' own-page test.
#include <gtest/gtest.h>

#include <string>

#include "e2e/support/panel.hpp"
#include "e2e/support/program.hpp"
#include "e2e/support/standin_client.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

// The shape in which a plan reports a call that succeeded without a value; refused() below builds
// its counterpart for a call that failed with a text.
const Json kNull = Json{{"ok", true}, {"value", nullptr}};
Json refused(const std::string& text) { return Json{{"ok", false}, {"error", text}}; }

// A plan that calls each [name, args] pair in turn and reports the answers as "calls".
std::string calling(const Json& calls) {
  // JSON is also a valid JavaScript literal, so the list is pasted in as it is. Each call is
  // awaited before the next starts, so the answer at index i belongs to call i.
  return "const out = [];\nfor (const [name, args] of " + calls.dump() +
         ") out.push(await t.call(name, args));\nawait t.report('calls', out);\n";
}

// After the calls, the plan moves the main window on to `next` (a page with its own plan).
std::string calling_then(const Json& calls, const std::string& next) {
  // Dumping the address as JSON gives a quoted and escaped JavaScript string. The report is
  // awaited before this line runs, so leaving the page cannot lose it.
  return calling(calls) + "location.href = " + Json(next).dump() + ";\n";
}

class CommandRoad : public ::testing::Test {
 protected:
  // Call it only after the plans are stored, since the pages fetch them as they load.
  void start(const std::string& plan) {
    ProgramOptions options = panel_program(plan);
    options.env["TAMVO_SHARED_SIGNIN"] = "0";
    program_ = std::make_unique<Program>(sandbox_, std::move(options));
  }

  Json calls_of(const std::string& plan) {
    auto calls = StandIn::wait_report(plan, "calls", 60s);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. On a timeout
    // the caller gets a null Json, which fails its own comparison.
    EXPECT_TRUE(calls) << plan << "\n" << program_->stderr_text();
    return calls ? *calls : Json();
  }

  // Members are destroyed in reverse order, so the program goes before the sandbox it runs in.
  Sandbox sandbox_;
  std::unique_ptr<Program> program_;
};

// One window walks through four pages: the own page, another subdomain, the bare domain and a
// foreign host. Each of the first three plans ends by opening the next page, so a page that fails
// to load also leaves those after it without a report.
TEST_F(CommandRoad, OwnPageSignalsNamesAndArgumentErrorsFromTheMainWindow) {
  const std::string plan = unique_id("road-main");
  const std::string sub = plan + "-sub";
  const std::string bare = plan + "-bare";
  const std::string foreign = plan + "-foreign";
  const std::string domain(build::kDomain);
  // The three later pages make the same two calls, so their different answers come from the origin
  // alone.
  const Json signals = Json::array({Json::array({"tamvo_app_ready", Json::object()}),
                                    Json::array({"tamvo_gate_show", Json::object()})});

  StandIn::set_plan(
      plan,
      calling_then(Json::array({
                       Json::array({"tamvo_app_ready", Json::object()}),
                       Json::array({"tamvo_gate_open", Json::object()}),
                       Json::array({"tamvo_gate_show", Json::object()}),
                       Json::array({"tamvo_gate_open", Json::object()}),
                       Json::array({"tts_stop ", Json::object()}),
                       Json::array({"TTS_STOP", Json::object()}),
                       Json::array({"zuvi_devtools", Json::object()}),
                       Json::array({"tts_speak", Json::object()}),
                       Json::array({"tamvo_window_ctl", Json::object()}),
                       Json::array({"tamvo_update_begin", {{"filename", "u"}, {"total", -1}}}),
                       Json::array({"plugin:window|close", Json::object()}),
                       Json::array({"plugin:window|set_size", Json::object()}),
                       Json::array({"plugin:tray|new", Json::object()}),
                       Json::array({"tamvo_signin_state", Json::object()}),
                   }),
                   "https://a.b." + domain + "/app?plan=" + sub));
  StandIn::set_plan(sub, calling_then(signals, "https://" + domain + "/app?plan=" + bare));
  StandIn::set_plan(bare, calling_then(signals, "https://elsewhere.localhost/app?plan=" + foreign));
  StandIn::set_plan(foreign, calling(signals));
  start(plan);

  const Json main = calls_of(plan);
  // The checks below index the answers by their place in the plan's list, so all 14 must be there.
  // A call added to the list shifts the indexes after it.
  ASSERT_EQ(main.size(), 14u) << main.dump();
  EXPECT_EQ(main[0], kNull);
  EXPECT_EQ(main[1], kNull);
  EXPECT_EQ(main[2], kNull);
  EXPECT_EQ(main[3], kNull);
  // Names are compared exactly. The two spaces are right: one is the trailing space of the name
  // sent, the other belongs to the message, and "TTS_STOP" is likewise unknown.
  EXPECT_EQ(main[4], refused("Command tts_stop  not found"));
  EXPECT_EQ(main[5], refused("Command TTS_STOP not found"));
  EXPECT_EQ(main[6], refused("Command zuvi_devtools not found"));
  // The call passes an empty object, so the answer names the argument that is missing as well as
  // the command.
  EXPECT_EQ(main[7], refused("invalid args `text` for command `tts_speak`: command tts_speak "
                             "missing required key text"));
  EXPECT_EQ(main[8], refused("invalid args `op` for command `tamvo_window_ctl`: command "
                             "tamvo_window_ctl missing required key op"));
  // "filename" is valid here, so the refusal is about -1 not fitting an unsigned total.
  EXPECT_EQ(main[9], refused("invalid args `total` for command `tamvo_update_begin`: invalid "
                             "value: integer `-1`, expected u64"));
  // Two kinds of plugin refusal: the window plugin's commands are known but not allowed, while the
  // tray plugin is not found at all.
  EXPECT_EQ(main[10], refused("Command plugin:window|close not allowed by ACL"));
  EXPECT_EQ(main[11], refused("Command plugin:window|set_size not allowed by ACL"));
  EXPECT_EQ(main[12], refused("plugin tray not found"));
  // The extra parentheses keep the macro from splitting the braced value at its commas.
  EXPECT_EQ(main[13], (Json{{"ok", true}, {"value", {{"signed_in", false}}}}));

  // Another subdomain passes the tables but is not the own page.
  EXPECT_EQ(calls_of(sub), Json::array({refused("ready: not the application's own page"),
                                        refused("gate: not the application's own page")}));
  // The bare domain and a foreign host pass no entry of the tables.
  const Json none = Json::array({refused("Command tamvo_app_ready not allowed by ACL"),
                                 refused("Command tamvo_gate_show not allowed by ACL")});
  // The bare domain gets the same answer as a foreign host, so being the parent of the admitted
  // subdomains counts for nothing.
  EXPECT_EQ(calls_of(bare), none);
  EXPECT_EQ(calls_of(foreign), none);
}

TEST_F(CommandRoad, OtherWindowsAreNeverTheOwnPage) {
  const std::string plan = unique_id("road-open");
  const std::string vandor = plan + "-vandor";
  const std::string game = plan + "-game";
  // Both windows open addresses made by the same function, and one is given a label while the
  // other is not. The label is thus what decides whether the tables admit their calls.
  const Json open_vandor = {{"url", StandIn::panel_address(vandor)}, {"label", "tamvo-vandor-r"}};
  const Json open_game = {{"url", StandIn::panel_address(game)}};
  StandIn::set_plan(plan, calling(Json::array({Json::array({"tamvo_open_window", open_vandor}),
                                               Json::array({"tamvo_open_window", open_game})})));
  // Both windows make the same three calls. In the labelled one the sign-in question passes the
  // tables and is still answered with the error "no", where the main window gets a value with
  // signed_in.
  const Json calls = Json::array({Json::array({"tamvo_gate_show", Json::object()}),
                                  Json::array({"tamvo_app_ready", Json::object()}),
                                  Json::array({"tamvo_signin_state", Json::object()})});
  // These plans are stored before the start as well, because the main page opens both windows as
  // soon as its own plan runs.
  StandIn::set_plan(vandor, calling(calls));
  StandIn::set_plan(game, calling(calls));
  start(plan);

  // Opening succeeds for both windows, so the refusals below concern what their pages may call,
  // not whether they opened.
  EXPECT_EQ(calls_of(plan), Json::array({kNull, kNull}));
  // Admitted by the tables, refused by the own-page test.
  EXPECT_EQ(calls_of(vandor),
            Json::array({refused("gate: not the application's own page"),
                         refused("ready: not the application's own page"), refused("no")}));
  // The default label of an opened window matches no label pattern.
  EXPECT_EQ(calls_of(game),
            Json::array({refused("Command tamvo_gate_show not allowed by ACL"),
                         refused("Command tamvo_app_ready not allowed by ACL"),
                         refused("Command tamvo_signin_state not allowed by ACL")}));
}

}  // namespace
}  // namespace tamvo::test
