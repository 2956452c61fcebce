// The browser hand-off address through which the webview signs in with a ticket.
#pragma once

#include <string>
#include <string_view>

namespace tamvo::signin {

// Keeps A-Z a-z 0-9 - . _ ~ and writes every other byte as %XX (upper-case hex).
std::string percent_encode_component(std::string_view text);

// The path, query and fragment of an address, as a path that begins with exactly one "/".
std::string next_path(std::string_view address);

// https://<web host>/api/sso/session?ticket=<ticket>&next=<next path>, both encoded.
std::string sso_session_url(std::string_view ticket, std::string_view next);

}  // namespace tamvo::signin
