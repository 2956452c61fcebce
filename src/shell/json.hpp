#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace tamvo::shell {
using Json = nlohmann::json;

// JSON already serialised by the sender, delivered byte for byte: for payloads whose key order
// a peer relies on (the library's objects keep their keys sorted).
struct JsonText {
  std::string text;
};
}  // namespace tamvo::shell
