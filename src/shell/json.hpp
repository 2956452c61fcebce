#pragma once

#include <nlohmann/json.hpp>

namespace tamvo::shell {
using Json = nlohmann::json;
}
