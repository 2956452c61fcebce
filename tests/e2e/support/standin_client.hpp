// A client of the stand-in platform host's control paths (tests/fixtures/standin/README.md).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tamvo::test {

using Json = nlohmann::json;
using namespace std::chrono_literals;

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// HTTPS requests to the stand-in host, trusting only the test authority ($TAMVO_TEST_CA).
// `url` may be a path ("/__standin/log"), which goes to $TAMVO_STANDIN.
HttpAnswer http_request(const std::string& method, const std::string& url,
                        const std::string& body = {}, const std::string& content_type = {});

class StandIn {
 public:
  static void reset();
  static void script(const Json& rules);  // a rule or a list of rules
  static Json log();
  // The log's requests to the single-sign-on API (/api/…); page loads of other tests running
  // at the same time are left out.
  static Json api_log();
  static void set_plan(const std::string& id, const std::string& script);
  // Lets plan `id` go on past its `go(n)` (kGoScript in e2e/support/panel.hpp).
  static void go(const std::string& id, int n);
  static Json reports(const std::string& id);
  // Waits for the first report `name` of plan `id` and gives its value.
  static std::optional<Json> wait_report(const std::string& id, const std::string& name,
                                         std::chrono::milliseconds timeout = 30s);
  // The panel address on the stand-in web host with its own plan id; as the program's first
  // argument it replaces the start address.
  static std::string panel_address(const std::string& plan_id);
  // The built-in start address of the test build.
  static std::string start_address();
};

// A fresh plan id, unique within the session.
std::string unique_id(const std::string& prefix);

}  // namespace tamvo::test
