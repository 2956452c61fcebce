// Stand-in until the real transport lands: windows open, pages cannot invoke.
#include "shell/ipc/transport.hpp"

namespace tamvo::shell::ipc {

struct Transport::Impl {};

Transport::Transport(WebKitWebContext*, const CapabilityTables&, CommandHandler, AppHandle) {}
Transport::~Transport() = default;
void Transport::attach(WebKitWebView*, WebKitUserContentManager*, const std::string&) {}
void Transport::detach(const std::string&) {}
void Transport::emit(const std::optional<std::string>&, std::string_view, const Json&) {}

}  // namespace tamvo::shell::ipc
