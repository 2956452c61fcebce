/*
 * Starts https_server.py as a child with the reply rule on its command line, and reads back the
 * requests it recorded, one JSON object per line.
 */
#include "test_server.hpp"

#include <fstream>
#include <stdexcept>

namespace tamvo::signin::testing {

TestServer::TestServer(const nlohmann::json& rule) {
  const std::string script = std::string(TAMVO_SIGNIN_TEST_DIR) + "/https_server.py";
  const std::string certs = std::string(TAMVO_BINARY_DIR) + "/test-certs";
  child_ =
      std::make_unique<Child>("/usr/bin/python3",
                              std::vector<std::string>{"python3", script, certs, rule.dump(),
                                                       (dir_.path() / "requests.jsonl").string()},
                              environment_with({}));
  // The first line the script prints is taken as its port, so a constructed server has already
  // reported where it listens; no line makes the constructor throw.
  const auto line = child_->read_line(std::chrono::seconds(10));
  if (!line) throw std::runtime_error("the test HTTPS server did not start");
  port_ = std::stoi(*line);
}

std::vector<nlohmann::json> TestServer::requests() const {
  std::vector<nlohmann::json> out;
  std::ifstream in(dir_.path() / "requests.jsonl");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  }
  return out;
}

}  // namespace tamvo::signin::testing
