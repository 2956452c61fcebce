// The two page → shell channels and the way back.
//
// Small calls: the page-facing interface hands each call to the relay in an isolated script
// world of the top frame, which posts it to a script message handler registered in that world
// only. Neither page script nor any sub-frame can reach that handler, and the relay writes
// the origin itself.
//
// Large and byte payloads: a POST to the "tamvo-ipc" scheme. Any frame can send one, so the
// origin checked is the browser-set Origin header of the request (a sub-frame's own origin),
// checked here before anything runs: no preflight ever precedes such a request.
#include "shell/ipc/transport.hpp"

#include <jsc/jsc.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "shell/acl.hpp"
#include "shell/detail/main_loop.hpp"
#include "shell/detail/user_script.hpp"
#include "shell/gobject_ptr.hpp"
#include "shell/ipc/call.hpp"
#include "shell/ipc/event_hub.hpp"
#include "shell/ipc/invoke_key.hpp"
#include "shell/ipc/page_scripts.hpp"
#include "shell/ipc/routing.hpp"
#include "shell/plugins/event.hpp"

namespace tamvo::shell::ipc {
namespace {

constexpr const char* kScheme = "tamvo-ipc";
constexpr const char* kWorld = "tamvo-ipc";
constexpr const char* kHandler = "tamvoIpc";
constexpr std::string_view kKeyPlaceholder = "@@TAMVO_INVOKE_KEY@@";

std::string reply_text(bool resolved, const Json& value) {
  return (resolved ? "1" : "0") + value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string rejection_text(std::string_view error) { return reply_text(false, Json(error)); }

std::string script_text(std::string_view name) {
  auto text = page_scripts::find(name);
  if (!text) throw std::runtime_error("built-in script missing: " + std::string(name));
  return std::string(*text);
}

// A script message reply kept until the call settles.
struct ScriptReplyRef {
  explicit ScriptReplyRef(WebKitScriptMessageReply* r)
      : reply(webkit_script_message_reply_ref(r)) {}
  ~ScriptReplyRef() { webkit_script_message_reply_unref(reply); }
  ScriptReplyRef(const ScriptReplyRef&) = delete;
  ScriptReplyRef& operator=(const ScriptReplyRef&) = delete;
  WebKitScriptMessageReply* reply;
};

void finish_request(WebKitURISchemeRequest* request, int status, const std::string& body,
                    const std::optional<std::string>& origin) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", "text/plain; charset=utf-8");
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (origin) {
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", origin->c_str());
    soup_message_headers_replace(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_replace(
        headers, "Access-Control-Allow-Headers",
        "Content-Type, Tamvo-Invoke-Key, Tamvo-Command, Tamvo-Args, Tamvo-Text-Key");
    soup_message_headers_replace(headers, "Vary", "Origin");
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
  if (!headers) return std::nullopt;
  const char* value = soup_message_headers_get_one(headers, name);
  if (!value) return std::nullopt;
  return std::string(value);
}

// A body cut short by a read error is refused, never taken for the whole.
Result<std::string> read_body(WebKitURISchemeRequest* request) {
  std::string body;
  auto stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  // The engine's form-data stream costs much per read, whatever its size, and does not tell
  // the size ahead: read in growing pieces that are never zero-filled, then copy them once.
  std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> pieces;
  std::size_t total = 0;
  for (std::size_t size = 1 << 20;; size = std::min<std::size_t>(size * 2, 16 << 20)) {
    auto piece = std::make_unique_for_overwrite<char[]>(size);
    GErrorOwner error;
    gssize n = g_input_stream_read(stream.get(), piece.get(), size, nullptr, error.out());
    if (n < 0) return fail("IPC call refused: the request body could not be read");
    if (n == 0) break;
    pieces.emplace_back(std::move(piece), static_cast<std::size_t>(n));
    total += static_cast<std::size_t>(n);
  }
  body.reserve(total);
  for (const auto& [piece, size] : pieces) body.append(piece.get(), size);
  return body;
}

}  // namespace

struct Transport::Impl {
  // Shared with the signal and scheme bindings, which may outlive the transport.
  struct State {
    State(const CapabilityTables& t, CommandHandler h, AppHandle a)
        : tables(t),
          handler(std::move(h)),
          app(std::move(a)),
          hub([this](const std::string& label, const std::vector<std::uint64_t>& ids,
                     std::string_view event,
                     const std::string& payload) { deliver_event(label, ids, event, payload); }) {}

    void dispatch(const std::string& label, IncomingCall call, Reply reply);
    void deliver_event(const std::string& label, const std::vector<std::uint64_t>& ids,
                       std::string_view event, const std::string& payload);

    const CapabilityTables& tables;
    CommandHandler handler;
    AppHandle app;
    std::string key;
    std::string interface_script;
    std::string core_wrappers_script;  // laid over the interface's groups
    std::string relay_script;
    CorePlugins plugins;
    EventHub hub;
    std::map<std::string, WebKitWebView*> views;  // label → webview, attached ones
    std::map<WebKitWebView*, std::string> labels;
  };

  // What a signal connection of one webview knows.
  struct Binding {
    std::weak_ptr<State> state;
    std::string label;
  };

  static gboolean on_script_message(WebKitUserContentManager* ucm, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void on_ipc_request(WebKitURISchemeRequest* request, gpointer data);
  static void handle_script_message(JSCValue* value, WebKitScriptMessageReply* reply,
                                    Binding* binding);
  static void handle_ipc_request(WebKitURISchemeRequest* request, std::shared_ptr<State> state,
                                 bool& answered);

  std::shared_ptr<State> state;
};

void Transport::Impl::State::dispatch(const std::string& label, IncomingCall call, Reply reply) {
  Route route = route_call(
      tables, [this](std::string_view group) { return plugins.has(group); },
      RouteInput{key, call.key, call.name, label, call.origin});
  if (route.kind == RouteKind::refuse) return reply.reject(std::move(route.error));
  auto window = app.window(label);
  if (!window) return reply.reject("the calling window is gone");
  std::string name = call.name;
  CommandCall command{std::move(call.name), std::move(call.payload), *window, app, reply};
  try {
    bool handled = false;
    if (route.kind == RouteKind::core) {
      const CorePlugin* plugin = plugins.find(route.group);
      handled = plugin && (*plugin)(route.command, std::move(command));
    } else {
      handled = handler && handler(std::move(command));
    }
    if (!handled) reply.reject("Command " + name + " not found");
  } catch (const std::exception& e) {
    reply.reject("command " + name + " failed: " + e.what());
  } catch (...) {
    reply.reject("command " + name + " failed");
  }
}

void Transport::Impl::State::deliver_event(const std::string& label,
                                           const std::vector<std::uint64_t>& ids,
                                           std::string_view event, const std::string& payload) {
  auto it = views.find(label);
  if (it == views.end()) return;
  std::string script = "window.__tamvoIpcEvent&&window.__tamvoIpcEvent(" + Json(ids).dump() + "," +
                       Json(event).dump() + "," +
                       Json(payload).dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
  webkit_web_view_evaluate_javascript(it->second, script.c_str(),
                                      static_cast<gssize>(script.size()), kWorld, nullptr, nullptr,
                                      nullptr, nullptr);
}

gboolean Transport::Impl::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                            WebKitScriptMessageReply* reply, gpointer data) {
  // Nothing throws into WebKit. A reply dropped unanswered still rejects the page's promise.
  try {
    handle_script_message(value, reply, static_cast<Binding*>(data));
  } catch (...) {
  }
  return TRUE;
}

void Transport::Impl::handle_script_message(JSCValue* value, WebKitScriptMessageReply* reply,
                                            Binding* binding) {
  auto target = std::make_shared<ScriptReplyRef>(reply);
  auto state = binding->state.lock();
  auto answer_now = [&](std::string_view error) {
    auto context = GObjectPtr<JSCContext>::ref(jsc_value_get_context(value));
    auto text = rejection_text(error);
    auto js = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context.get(), text.c_str()));
    webkit_script_message_reply_return_value(target->reply, js.get());
  };
  if (!state) {
    answer_now("the shell has ended");
    return;
  }
  if (!jsc_value_is_string(value)) {
    answer_now("IPC call refused: malformed message");
    return;
  }
  char* raw = jsc_value_to_string(value);
  auto call = parse_relay_message(raw ? std::string_view(raw) : std::string_view());
  g_free(raw);
  if (!call) {
    answer_now(call.error());
    return;
  }
  // Answers are made in the message's own context: a value of another context costs a
  // conversion of its own.
  auto jsc = GObjectPtr<JSCContext>::ref(jsc_value_get_context(value));
  Reply settle = Reply::with_callback([target, jsc](bool resolved, Json result) mutable {
    auto text = std::make_shared<std::string>(reply_text(resolved, result));
    detail::invoke_on(
        g_main_context_default(), [target = std::move(target), jsc = std::move(jsc), text] {
          auto js = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(jsc.get(), text->c_str()));
          webkit_script_message_reply_return_value(target->reply, js.get());
        });
  });
  target.reset();
  state->dispatch(binding->label, std::move(*call), std::move(settle));
}

void Transport::Impl::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* binding = static_cast<Binding*>(data);
  // A new document starts with no listeners; its ids start afresh too.
  if (auto state = binding->state.lock()) state->hub.forget_window(binding->label);
}

void Transport::Impl::on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  bool answered = false;
  try {
    handle_ipc_request(request, static_cast<std::weak_ptr<State>*>(data)->lock(), answered);
  } catch (...) {
    if (!answered) finish_request(request, 500, rejection_text("IPC call failed"), std::nullopt);
  }
}

void Transport::Impl::handle_ipc_request(WebKitURISchemeRequest* request,
                                         std::shared_ptr<State> state, bool& answered) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  auto origin = header(headers, "Origin");
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  std::string_view verb = method ? method : "";
  if (!state) return finish_request(request, 503, rejection_text("the shell has ended"), origin);
  if (verb == "OPTIONS") return finish_request(request, 204, "", origin);
  if (verb != "POST" || !origin)
    return finish_request(request, 403, rejection_text("IPC call refused: not a page call"),
                          origin);
  auto label = state->labels.find(webkit_uri_scheme_request_get_web_view(request));
  if (label == state->labels.end())
    return finish_request(request, 403, rejection_text("IPC call refused: unknown webview"),
                          origin);

  SchemeRequest parts;
  parts.origin = origin;
  parts.key = header(headers, "Tamvo-Invoke-Key");
  parts.command = header(headers, "Tamvo-Command");
  parts.content_type = header(headers, "Content-Type").value_or("");
  parts.args = header(headers, "Tamvo-Args");
  parts.text_key = header(headers, "Tamvo-Text-Key");
  // Refuse a wrong key before reading a body that may be large.
  if (!parts.key || !invoke_key_matches(state->key, *parts.key))
    return finish_request(request, 403, rejection_text(kBadKeyText), origin);
  auto body = read_body(request);
  if (!body) return finish_request(request, 400, rejection_text(body.error()), origin);
  parts.body = std::move(*body);
  auto call = parse_scheme_request(std::move(parts));
  if (!call) return finish_request(request, 400, rejection_text(call.error()), origin);

  auto held = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
      GObjectPtr<WebKitURISchemeRequest>::ref(request));
  Reply settle = Reply::with_callback([held, origin](bool resolved, Json result) mutable {
    auto text = std::make_shared<std::string>(reply_text(resolved, result));
    detail::invoke_on(g_main_context_default(), [held = std::move(held), origin, text] {
      finish_request(held->get(), 200, *text, origin);
    });
  });
  held.reset();
  answered = true;  // from here on the reply answers, whatever happens
  state->dispatch(label->second, std::move(*call), std::move(settle));
}

Transport::Transport(WebKitWebContext* context, const CapabilityTables& tables,
                     CommandHandler handler, AppHandle app)
    : impl_(std::make_unique<Impl>()) {
  auto state = std::make_shared<Impl::State>(tables, std::move(handler), std::move(app));
  auto key = make_invoke_key();
  if (!key) throw std::runtime_error(key.error());
  state->key = std::move(*key);
  state->interface_script = script_text("interface.js");
  std::size_t at = state->interface_script.find(kKeyPlaceholder);
  if (at == std::string::npos) throw std::runtime_error("interface script has no key slot");
  state->interface_script.replace(at, kKeyPlaceholder.size(), state->key);
  state->core_wrappers_script = script_text("interface-core.js");
  state->relay_script = script_text("ipc-relay.js");
  state->plugins.add("event", make_event_plugin(state->hub));

  webkit_web_context_register_uri_scheme(
      context, kScheme, &Impl::on_ipc_request, new std::weak_ptr<Impl::State>(state),
      [](gpointer data) { delete static_cast<std::weak_ptr<Impl::State>*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure, or https pages could not reach it (mixed content); CORS-enabled, so that fetch
  // may post to it at all.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  impl_->state = std::move(state);
}

Transport::~Transport() = default;

CorePlugins& Transport::plugins() { return impl_->state->plugins; }

void Transport::attach(WebKitWebView* view, WebKitUserContentManager* ucm,
                       const std::string& label) {
  auto& state = *impl_->state;
  state.views[label] = view;
  state.labels[view] = label;

  // The handler lives in the isolated world only: page script and sub-frames cannot see it.
  // A manager that has it already was attached before and is not wired twice.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandler,
                                                                              kWorld))
    return;
  detail::add_top_frame_script(ucm, state.relay_script, kWorld);
  detail::add_top_frame_script(ucm, state.interface_script);
  detail::add_top_frame_script(ucm, state.core_wrappers_script);

  auto destroy = [](gpointer data, GClosure*) { delete static_cast<Impl::Binding*>(data); };
  g_signal_connect_data(ucm, "script-message-with-reply-received::tamvoIpc",
                        G_CALLBACK(&Impl::on_script_message),
                        new Impl::Binding{impl_->state, label}, destroy, GConnectFlags(0));
  g_signal_connect_data(view, "load-changed", G_CALLBACK(&Impl::on_load_changed),
                        new Impl::Binding{impl_->state, label}, destroy, GConnectFlags(0));
}

void Transport::detach(const std::string& label) {
  auto& state = *impl_->state;
  state.hub.forget_window(label);
  auto it = state.views.find(label);
  if (it == state.views.end()) return;
  state.labels.erase(it->second);
  state.views.erase(it);
}

void Transport::emit(const std::optional<std::string>& label, std::string_view event,
                     const JsonText& payload) {
  try {
    impl_->state->hub.emit(label, event, payload);
  } catch (...) {
    // Fire and forget, as below.
  }
}

void Transport::emit(const std::optional<std::string>& label, std::string_view event,
                     const Json& payload) {
  try {
    impl_->state->hub.emit(label, event, payload);
  } catch (...) {
    // Events are fire and forget: a failure is dropped, as the interface promises.
  }
}

}  // namespace tamvo::shell::ipc
