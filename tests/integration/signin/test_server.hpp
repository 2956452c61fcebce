// A scriptable HTTPS server on 127.0.0.1 (https_server.py), one per test, with the test
// certificate, recording every request it receives.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "process.hpp"
#include "temp_dir.hpp"

namespace tamvo::signin::testing {

class TestServer {
 public:
  // `rule`: {"status": N, "body": "...", "headers": {...}, "hang": bool, "stall_body": bool}.
  explicit TestServer(const nlohmann::json& rule);

  int port() const { return port_; }
  std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // The requests received so far: {method, path, headers (lower-case names), body}.
  std::vector<nlohmann::json> requests() const;

 private:
  TempDir dir_;  // outlives the server, which records into it
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

}  // namespace tamvo::signin::testing
