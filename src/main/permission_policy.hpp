// What the main window's page may use of the media devices and the location.
#pragma once

#include <glib.h>

#include <functional>
#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;

namespace tamvo::app {

// Switches WebRTC and media streams on; no other setting is touched.
void enable_media_capture(WebKitWebView* view);

// The host of an address as the URL parser serialises it; nullopt for no address, one
// that does not parse, or one without a host.
std::optional<std::string> host_of_address(const char* address);

// Connects "permission-request" to on_permission_request with its own copy of the host.
std::function<void(WebKitWebView*)> install_permission_policy(std::optional<std::string> host);

// Geolocation and user media are allowed while the page's host equals the policy host;
// everything else is denied. Always settles the request and returns true.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer policy_host);

}  // namespace tamvo::app
