// The one web context of the application: website data, the own scheme and, in test builds
// only, the test certificate authority.
#pragma once

#include "shell/detail/app_core.hpp"

namespace tamvo::shell::detail {

// The scheme that serves the embedded asset table: "tamvo://localhost/<path>".
inline constexpr const char* kAssetScheme = "tamvo";
inline constexpr const char* kAssetOrigin = "tamvo://localhost";

[[nodiscard]] Result<GObjectPtr<WebKitWebContext>> make_web_context(AppCore& core);

// Test builds: connected to a webview's "load-failed-with-tls-errors".
void accept_test_certificates(AppCore& core, WebKitWebView* view);

}  // namespace tamvo::shell::detail
