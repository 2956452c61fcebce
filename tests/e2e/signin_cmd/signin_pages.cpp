#include "signin_pages.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "e2e/support/standin_client.hpp"

namespace tamvo::signin_cmd::test {

using tamvo::test::StandIn;

std::string calling(const std::string& plan_id, const Json& calls, const std::string& after) {
  return "const seen = await (await fetch('/__standin/reports/' + encodeURIComponent(t.plan)))"
         ".json();\n"
         "if (seen.some((r) => r.name === 'calls')) return;\n"
         "window.name = " +
         Json(plan_id).dump() +
         ";\n"
         "const out = [];\n"
         "for (const [name, args] of " +
         calls.dump() +
         ") out.push(await t.call(name, args));\n"
         "await t.report('calls', out);\n" +
         after;
}

std::unique_ptr<tamvo::test::Program> start_program(const tamvo::test::Sandbox& sandbox,
                                                    const std::string& first_page, const Env& env) {
  tamvo::test::ProgramOptions options;
  options.args = {first_page};
  options.env = {{"LANG", "C.UTF-8"},
                 {"LANGUAGE", std::nullopt},
                 {"LC_ALL", std::nullopt},
                 {"TAMVO_SHARED_SIGNIN", std::nullopt}};
  for (const auto& [name, value] : env) options.env[name] = value;
  return std::make_unique<tamvo::test::Program>(sandbox, std::move(options));
}

BuiltinLanding::BuiltinLanding() {
  StandIn::set_plan("default",
                    "await t.report('landed', {name: window.name, href: location.href});");
}

BuiltinLanding::~BuiltinLanding() { StandIn::set_plan("default", ""); }

bool BuiltinLanding::landed(const std::string& plan_id) const {
  for (const Json& report : StandIn::reports("default")) {
    if (report.value("name", "") != "landed") continue;
    const Json& value = report["value"];
    if (value.value("name", "") == plan_id && value.value("href", "") == StandIn::start_address())
      return true;
  }
  return false;
}

int log_lines(const std::string& text, const std::string& message) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);)
    if (line == "[tamvo-signin] " + message) ++count;
  return count;
}

}  // namespace tamvo::signin_cmd::test
