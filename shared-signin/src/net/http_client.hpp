// The blocking HTTPS client of the single-sign-on calls (libcurl with OpenSSL and the system's
// certificate store). It speaks https only, sends JSON bodies by POST, and holds every phase
// of a request to its own time-out:
//   - 4 s to connect (TCP and TLS),
//   - 8 s from the start of the request until the reply's status and headers,
//   - 8 s for the body, counted from when the caller starts to read it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::signin {

// Sets up libcurl once; the client calls it before its first transfer, and calling it
// earlier is harmless.
void http_global_init();

struct HttpSettings {
  std::string user_agent = "TamvoDesktop-Signin/0.1.0";
  std::chrono::milliseconds connect_timeout{4000};
  std::chrono::milliseconds head_timeout{8000};
  std::chrono::milliseconds body_timeout{8000};
  // A single-sign-on reply is a few hundred bytes; a larger body is not one of ours.
  std::size_t max_body_bytes = 1024 * 1024;
};

struct HttpTransfer;

// A reply whose status and headers have arrived and whose body has not been read yet.
// Dropping it unread aborts the transfer.
class HttpReply {
 public:
  explicit HttpReply(std::unique_ptr<HttpTransfer> transfer);
  HttpReply(HttpReply&&) noexcept;
  HttpReply& operator=(HttpReply&&) noexcept;
  ~HttpReply();

  long status() const;
  // Reads the whole body within the body time-out. Fails on a transport error, the time-out
  // or a body larger than the limit. Consumes the body: call once.
  Result<std::string> read_body();

 private:
  std::unique_ptr<HttpTransfer> transfer_;
};

class HttpClient {
 public:
  // `base` is the https origin that request paths are appended to, e.g. "https://host:port".
  HttpClient(HttpSettings settings, std::string base);

  const std::string& base() const { return base_; }
  const HttpSettings& settings() const { return settings_; }

  // POSTs `json_body` (Content-Type application/json) to base + path, with an
  // "Authorization: Bearer …" header when `bearer` is given. Blocks until the status and
  // headers have arrived. The error text names the failure, never the header or the body.
  Result<HttpReply> post_json(std::string_view path, const std::string& json_body,
                              std::optional<std::string_view> bearer = std::nullopt) const;

 private:
  HttpSettings settings_;
  std::string base_;
};

// The client of the sign-in flows: the fixed settings, addressing the platform's web host.
HttpClient signin_http_client();

// "https://" + the platform's web host.
std::string web_base_address();

}  // namespace tamvo::signin
