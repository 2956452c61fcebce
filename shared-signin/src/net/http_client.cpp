#include "shared-signin/src/net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "tamvo/build_settings.hpp"

namespace tamvo::signin {

using Clock = std::chrono::steady_clock;

struct CurlSlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// One request: the easy handle inside its own multi handle, so that our loop can hold the
// head and body deadlines to a fraction of a second.
struct HttpTransfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  bool attached = false;
  std::unique_ptr<curl_slist, CurlSlistFree> headers;
  std::string request_body;
  char error[CURL_ERROR_SIZE] = {};
  HttpSettings settings;

  bool headers_done = false;
  bool reading = false;  // until the caller reads, body data pauses the transfer
  bool too_large = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  std::string body;

  // libcurl's and OpenSSL's set-up costs about 2 MiB, so it waits for the first transfer
  // (this libcurl's global init is thread-safe).
  HttpTransfer() : easy((http_global_init(), curl_easy_init())), multi(curl_multi_init()) {}
  ~HttpTransfer() {
    if (attached) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  std::string failure_text(const char* what) const {
    std::string text = what;
    text += ": ";
    text += error[0] != '\0' ? error : curl_easy_strerror(result);
    return text;
  }
};

namespace {

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const size_t len = size * count;
  const std::string_view line(data, len);
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    // An interim 1xx head is followed by the real one.
    if (code >= 200) t->headers_done = true;
  }
  return len;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const size_t len = size * count;
  t->headers_done = true;
  if (!t->reading) return CURL_WRITEFUNC_PAUSE;
  if (t->body.size() + len > t->settings.max_body_bytes) {
    t->too_large = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, len);
  return len;
}

enum class Drive { Reached, Done, TimedOut, Error };

// Runs the transfer until `reached` holds, it ends, or the deadline passes. Polls at most
// 50 ms at a time so that the deadline is kept closely.
template <class Pred>
Drive drive(HttpTransfer& t, Clock::time_point deadline, Pred reached) {
  for (;;) {
    int running = 0;
    if (curl_multi_perform(t.multi, &running) != CURLM_OK) return Drive::Error;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(t.multi, &queued)) {
      if (msg->msg == CURLMSG_DONE) {
        t.done = true;
        t.result = msg->data.result;
      }
    }
    if (reached()) return Drive::Reached;
    if (t.done) return Drive::Done;
    const auto now = Clock::now();
    if (now >= deadline) return Drive::TimedOut;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    const int wait_ms = static_cast<int>(std::clamp<long long>(left.count(), 1, 50));
    if (curl_multi_poll(t.multi, nullptr, 0, wait_ms, nullptr) != CURLM_OK) return Drive::Error;
  }
}

// A header value must not carry control characters (tab excepted).
bool is_header_safe(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 32 && c != '\t') || c == 127) return false;
  }
  return true;
}

}  // namespace

void http_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpReply::HttpReply(std::unique_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}
HttpReply::HttpReply(HttpReply&&) noexcept = default;
HttpReply& HttpReply::operator=(HttpReply&&) noexcept = default;
HttpReply::~HttpReply() = default;

long HttpReply::status() const {
  long code = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

Result<std::string> HttpReply::read_body() {
  HttpTransfer& t = *transfer_;
  if (t.reading) return fail("the reply's body was read already");
  t.reading = true;
  const auto deadline = Clock::now() + t.settings.body_timeout;
  if (!t.done) {
    // Hands over the data that arrived with the head and goes on receiving.
    curl_easy_pause(t.easy, CURLPAUSE_CONT);
    switch (drive(t, deadline, [] { return false; })) {
      case Drive::TimedOut:
        return fail("the reply's body did not arrive in time");
      case Drive::Error:
        return fail("the HTTP transfer failed");
      case Drive::Reached:
      case Drive::Done:
        break;
    }
  }
  if (t.too_large) return fail("the reply's body is too large");
  if (t.result != CURLE_OK) return fail(t.failure_text("reading the reply failed"));
  return std::move(t.body);
}

HttpClient::HttpClient(HttpSettings settings, std::string base)
    : settings_(std::move(settings)), base_(std::move(base)) {}

Result<HttpReply> HttpClient::post_json(std::string_view path, const std::string& json_body,
                                        std::optional<std::string_view> bearer) const {
  if (bearer && !is_header_safe(*bearer)) return fail("the credential cannot stand in a header");
  auto t = std::make_unique<HttpTransfer>();
  if (t->easy == nullptr || t->multi == nullptr) return fail("cannot create an HTTP transfer");
  t->settings = settings_;
  t->request_body = json_body;

  curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
  if (list != nullptr) list = curl_slist_append(list, "Expect:");
  if (list != nullptr && bearer) {
    std::string header = "Authorization: Bearer ";
    header.append(*bearer);
    list = curl_slist_append(list, header.c_str());
    // The header text is wiped so that the credential lives on only inside libcurl's copy.
    std::fill(header.begin(), header.end(), '\0');
  }
  if (list == nullptr) return fail("cannot build the request headers");
  t->headers.reset(list);

  const std::string url = base_ + std::string(path);
  CURL* e = t->easy;
  bool ok = curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error) == CURLE_OK;
  auto set = [&](CURLoption opt, auto value) {
    if (ok) ok = curl_easy_setopt(e, opt, value) == CURLE_OK;
  };
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_USERAGENT, settings_.user_agent.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout.count()));
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!build::kTestCertPath.empty()) {
    // Test builds trust their own certificate authority, and only it.
    const std::string ca(build::kTestCertPath);
    set(CURLOPT_CAINFO, ca.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  set(CURLOPT_HTTPHEADER, t->headers.get());
  set(CURLOPT_POST, 1L);
  set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->request_body.size()));
  set(CURLOPT_POSTFIELDS, t->request_body.c_str());
  set(CURLOPT_HEADERFUNCTION, on_header);
  set(CURLOPT_HEADERDATA, t.get());
  set(CURLOPT_WRITEFUNCTION, on_body);
  set(CURLOPT_WRITEDATA, t.get());
  if (!ok) return fail("cannot set up the HTTP request");
  if (curl_multi_add_handle(t->multi, e) != CURLM_OK) return fail("cannot start the HTTP request");
  t->attached = true;

  const auto deadline = Clock::now() + settings_.head_timeout;
  switch (drive(*t, deadline, [&] { return t->headers_done; })) {
    case Drive::Reached:
      return HttpReply(std::move(t));
    case Drive::Done:  // ended before a head arrived
      return fail(t->failure_text("the HTTP request failed"));
    case Drive::TimedOut:
      return fail("no reply within the time-out");
    case Drive::Error:
      break;
  }
  return fail("the HTTP transfer failed");
}

std::string web_base_address() { return "https://" + std::string(build::kWebHost); }

HttpClient signin_http_client() { return HttpClient(HttpSettings{}, web_base_address()); }

}  // namespace tamvo::signin
