#include "main/permission_policy.hpp"

#include <webkit2/webkit2.h>

#include "url/url.hpp"

namespace tamvo::app {

void enable_media_capture(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  if (!settings) return;
  webkit_settings_set_enable_webrtc(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
}

std::optional<std::string> host_of_address(const char* address) {
  if (!address) return std::nullopt;
  auto parsed = url::parse(address);
  if (!parsed || !parsed->host() || parsed->host()->empty()) return std::nullopt;
  return *parsed->host();
}

std::function<void(WebKitWebView*)> install_permission_policy(std::optional<std::string> host) {
  return [host = std::move(host)](WebKitWebView* view) {
    // The handler data is null when there is no policy host: then everything is denied.
    gpointer data = host ? new std::string(*host) : nullptr;
    g_signal_connect_data(
        view, "permission-request", G_CALLBACK(on_permission_request), data,
        [](gpointer copy, GClosure*) { delete static_cast<std::string*>(copy); }, GConnectFlags(0));
  };
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer policy_host) {
  const auto* policy = static_cast<const std::string*>(policy_host);
  auto page_host = host_of_address(webkit_web_view_get_uri(view));
  bool same_host = policy && page_host && *page_host == *policy;
  GType type = G_OBJECT_TYPE(request);
  bool media_or_location = g_type_is_a(type, webkit_geolocation_permission_request_get_type()) ||
                           g_type_is_a(type, webkit_user_media_permission_request_get_type());
  if (same_host && media_or_location)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace tamvo::app
