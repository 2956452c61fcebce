#include "e2e/support/standin_client.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "e2e/support/wait.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::test {
namespace {

// libcurl may deliver a body in several pieces, and a return value other than the size offered
// makes it abort the transfer.
size_t append_cb(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A variable that is set but empty counts as unset.
std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

}  // namespace

HttpAnswer http_request(const std::string& method, const std::string& url, const std::string& body,
                        const std::string& content_type) {
  // Only a leading slash matters: "/__standin/log" gets the host put before it, a full address is
  // used as it is.
  std::string full =
      url.rfind("/", 0) == 0 ? env_or("TAMVO_STANDIN", "https://app.tamvo.localhost") + url : url;
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  HttpAnswer answer;
  curl_slist* headers = nullptr;
  if (!content_type.empty())
    headers = curl_slist_append(headers, ("Content-Type: " + content_type).c_str());
  std::string ca = env_or("TAMVO_TEST_CA", "");
  curl_easy_setopt(curl.get(), CURLOPT_URL, full.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  if (!ca.empty()) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.c_str());
  if (method != "GET") {
    // libcurl keeps this pointer without copying, so the body must outlive the transfer; the
    // explicit size lets it contain NUL bytes.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append_cb);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 20L);
  CURLcode code = curl_easy_perform(curl.get());
  // The header list is not copied either and can be freed only after the transfer.
  curl_slist_free_all(headers);
  if (code != CURLE_OK) {
    throw std::runtime_error("stand-in host request " + method + " " + full +
                             " failed: " + curl_easy_strerror(code));
  }
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

void StandIn::reset() { http_request("POST", "/__standin/reset"); }

void StandIn::script(const Json& rules) {
  http_request("POST", "/__standin/script", rules.dump(), "application/json");
}

Json StandIn::log() { return Json::parse(http_request("GET", "/__standin/log").body); }

Json StandIn::api_log() {
  Json out = Json::array();
  for (const auto& entry : log()) {
    if (entry.value("path", "").rfind("/api/", 0) == 0) out.push_back(entry);
  }
  return out;
}

void StandIn::set_plan(const std::string& id, const std::string& script) {
  http_request("PUT", "/__standin/plan/" + id, script, "text/javascript");
}

// go("p", 2) creates plan "p-go2", which the page's go(2) polls for. The page checks only that the
// plan exists, so its text is irrelevant.
void StandIn::go(const std::string& id, int n) { set_plan(id + "-go" + std::to_string(n), "go"); }

Json StandIn::reports(const std::string& id) {
  return Json::parse(http_request("GET", "/__standin/reports/" + id).body);
}

// Gives nullopt on timeout, while a failed request throws out of the wait and is not retried.
std::optional<Json> StandIn::wait_report(const std::string& id, const std::string& name,
                                         std::chrono::milliseconds timeout) {
  std::optional<Json> found;
  wait_until(
      [&] {
        for (const auto& report : reports(id)) {
          if (report.is_object() && report.value("name", "") == name) {
            found = report["value"];
            return true;
          }
        }
        return false;
      },
      timeout);
  return found;
}

std::string StandIn::start_address() {
  return "https://" + std::string(build::kWebHost) + "/app/folari?standalone=1&sv=1.0.0.16";
}

std::string StandIn::panel_address(const std::string& plan_id) {
  return start_address() + "&plan=" + plan_id;
}

std::string unique_id(const std::string& prefix) {
  // The pid separates test processes running side by side and the counter separates ids within
  // one: "a" in process 4242 gives "a-4242-1" first.
  static std::atomic<int> counter{0};
  return prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace tamvo::test
