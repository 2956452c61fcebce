// The minimal native answers of the baseline: a raw script message handler named "raw" in
// the page's world, replying "null", and a raw own scheme "bench-raw" that answers a POST
// with the body's length. RESULT: messages go to `on_result`.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace bench {

void add_raw_handlers(WebKitWebContext* context, WebKitUserContentManager* ucm,
                      std::function<void(const std::string& result)>* on_result);

}  // namespace bench
