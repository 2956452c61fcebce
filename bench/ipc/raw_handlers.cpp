/*
 * Answers the benchmark page's calls directly on WebKit's API. add_raw_handlers connects both
 * callbacks: a script message goes to on_message, which passes any result text to the caller's
 * function and replies at once, and a scheme request goes to on_chunk, which drains the body and
 * sends back its byte count as text. The callbacks share no state.
 */
#include "raw_handlers.hpp"

#include <string>

namespace bench {
namespace {

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                    gpointer data) {
  char* text = jsc_value_to_string(value);
  // The prefix is seven characters long, so "RESULT:{}" hands on "{}". This message gets the
  // "null" reply below as well.
  if (g_str_has_prefix(text, "RESULT:"))
    (*static_cast<std::function<void(const std::string&)>*>(data))(text + 7);
  g_free(text);
  JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), "null");
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void on_chunk(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  std::size_t total = 0;
  if (body) {
    std::string buffer(1 << 20, '\0');
    gssize n;
    while ((n = g_input_stream_read(body, buffer.data(), buffer.size(), nullptr, nullptr)) > 0)
      total += static_cast<std::size_t>(n);
    g_object_unref(body);
  }
  std::string text = std::to_string(total);
  // The stream owns a copy of the digits and releases it with g_free, since text is gone once this
  // function returns.
  GInputStream* stream = g_memory_input_stream_new_from_data(
      g_strdup(text.c_str()), static_cast<gssize>(text.size()), g_free);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(text.size()));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin =
      request_headers ? soup_message_headers_get_one(request_headers, "Origin") : nullptr;
  soup_message_headers_replace(headers, "Content-Type", "text/plain");
  // The page's origin is not bench-raw, so without this header its script could not read the
  // answer.
  if (origin) soup_message_headers_replace(headers, "Access-Control-Allow-Origin", origin);
  // The response takes ownership of the headers here, which is why they are not released below
  // with the response and the stream.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

// The signal connection keeps on_result as a bare pointer, so the function must outlive ucm.
void add_raw_handlers(WebKitWebContext* context, WebKitUserContentManager* ucm,
                      std::function<void(const std::string& result)>* on_result) {
  webkit_web_context_register_uri_scheme(context, "bench-raw", on_chunk, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench-raw");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-raw");
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "raw", nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::raw", G_CALLBACK(on_message),
                   on_result);
}

}  // namespace bench
