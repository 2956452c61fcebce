// Runs one piece of the sign-in layer in a process of its own, so that a test sees its log
// lines on standard error apart from everything else. Prints one JSON object on standard
// output:
//   decide <start address>   {"url": …, "baseline": …}
//   mint <access token>      {"ok": true, "value": …} or {"ok": false, "error": …}
//   adopt <ticket>           the same
//   forget                   the same
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

#include "shared-signin/src/net/http_client.hpp"
#include "shared-signin/src/store/store_dir.hpp"
#include "signin/signin_jobs.hpp"
#include "signin/start_decision.hpp"

namespace {

using nlohmann::json;
using tamvo::signin_cmd::JobOutcome;

json outcome_json(const JobOutcome& outcome) {
  if (!outcome) return json{{"ok", false}, {"error", outcome.error()}};
  return json{{"ok", true}, {"value", *outcome}};
}

}  // namespace

int main(int argc, char** argv) {
  tamvo::signin::http_global_init();
  const std::string mode = argc > 1 ? argv[1] : "";
  json out;
  if (mode == "decide" && argc == 3) {
    const std::string url = tamvo::signin_cmd::decide_start_url(argv[2]);
    out = json{{"url", url}, {"baseline", tamvo::signin_cmd::signed_out_baseline.load()}};
  } else if (mode == "mint" && argc == 3) {
    out = outcome_json(tamvo::signin_cmd::mint_job(tamvo::signin::signin_store_dir(), argv[2]));
  } else if (mode == "adopt" && argc == 3) {
    out = outcome_json(tamvo::signin_cmd::adopt_job(tamvo::signin::signin_store_dir(), argv[2]));
  } else if (mode == "forget" && argc == 2) {
    out = outcome_json(tamvo::signin_cmd::forget_job(tamvo::signin::signin_store_dir()));
  } else {
    std::fprintf(stderr, "usage: signin_cmd_driver decide|mint|adopt|forget …\n");
    return 64;
  }
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
