#include "shell/detail/web_context.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "shell/assets.hpp"
#include "tamvo/build_settings.hpp"

namespace tamvo::shell::detail {

namespace {

void finish_with_bytes(WebKitURISchemeRequest* request, int status, const char* reason,
                       std::string_view body, std::string_view mime) {
  // Copied as bytes, never as a C string: an asset may hold NUL bytes.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(mime).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Serves "tamvo://localhost/<path>" from the embedded asset table, decompressed.
void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // An address that does not parse names no file: it is answered 404 below.
  GErrorOwner parse_error;
  GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, parse_error.out()) : nullptr;
  std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  std::string path = parsed ? g_uri_get_path(parsed) : "";
  if (parsed) g_uri_unref(parsed);
  if (path.empty() || path == "/") path = "/index.html";

  const AssetTable* table = core->context.assets.get();
  if (host != "localhost" || !table || !table->contains(path)) {
    finish_with_bytes(request, 404, "Not Found", "not found", "text/plain");
    return;
  }
  auto plain = table->read(path);
  if (!plain) {
    finish_with_bytes(request, 500, "Internal Server Error", plain.error(), "text/plain");
    return;
  }
  finish_with_bytes(request, 200, "OK", *plain, mime_type_for_path(path));
}

bool is_test_host(std::string_view host) {
  auto under = [&](std::string_view domain) {
    return host == domain || (host.size() > domain.size() + 1 && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
  };
  return under(build::kDomain) || under("localhost");
}

gboolean on_load_failed_with_tls_errors(WebKitWebView* view, const char* failing_uri,
                                        GTlsCertificate* certificate, GTlsCertificateFlags,
                                        gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  if (!core->test_ca || !failing_uri || !certificate) return FALSE;
  GErrorOwner parse_error;
  GUri* parsed = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, parse_error.out());
  if (!parsed) return FALSE;  // not ours to accept: the engine shows its own error page
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  g_uri_unref(parsed);
  if (!is_test_host(host)) return FALSE;
  // Only a certificate that the test authority itself issued is let through.
  if (g_tls_certificate_verify(certificate, nullptr, core->test_ca.get()) != 0) return FALSE;
  webkit_web_context_allow_tls_certificate_for_host(core->web_context.get(), certificate,
                                                    host.c_str());
  webkit_web_view_load_uri(view, failing_uri);
  return TRUE;
}

// The test authority's host certificate, when it lies beside the authority, is allowed for
// the known hosts up front, so that requests other than top-level loads (which alone report
// TLS errors to the view) reach them too.
void pre_allow_test_host_certificate(AppCore& core, WebKitWebContext* context,
                                     const std::string& ca_path) {
  std::string dir = ca_path.substr(0, ca_path.find_last_of('/') + 1);
  std::string host_path = dir + "host.pem";
  if (!g_file_test(host_path.c_str(), G_FILE_TEST_EXISTS)) return;
  GErrorOwner error;
  auto certificate = GObjectPtr<GTlsCertificate>::adopt(
      g_tls_certificate_new_from_file(host_path.c_str(), error.out()));
  if (!certificate || g_tls_certificate_verify(certificate.get(), nullptr, core.test_ca.get()) != 0)
    return;
  for (std::string_view host : {build::kWebHost, build::kOtherHost, build::kDomain}) {
    if (!is_test_host(host)) continue;
    std::string name(host);
    webkit_web_context_allow_tls_certificate_for_host(context, certificate.get(), name.c_str());
  }
}

}  // namespace

Result<GObjectPtr<WebKitWebContext>> make_web_context(AppCore& core) {
  const std::string& id = core.context.config.identifier.empty() ? core.context.config.product_name
                                                                 : core.context.config.identifier;
  std::string data_dir = std::string(g_get_user_data_dir()) + "/" + id;
  std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + id;
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  auto context = GObjectPtr<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(manager.get()));
  if (!context) return fail("cannot create the web context");

  std::string cookies = data_dir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  webkit_web_context_register_uri_scheme(context.get(), kAssetScheme, on_asset_request, &core,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kAssetScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAssetScheme);

  if (!build::kTestCertPath.empty()) {
    GErrorOwner error;
    std::string path(build::kTestCertPath);
    core.test_ca = GObjectPtr<GTlsCertificate>::adopt(
        g_tls_certificate_new_from_file(path.c_str(), error.out()));
    if (!core.test_ca)
      std::fprintf(stderr, "tamvo desktop shell: test certificate authority not loaded: %s\n",
                   error.message());
    else
      pre_allow_test_host_certificate(core, context.get(), path);
  }
  return context;
}

void accept_test_certificates(AppCore& core, WebKitWebView* view) {
  if (!core.test_ca) return;
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors),
                   &core);
}

}  // namespace tamvo::shell::detail
