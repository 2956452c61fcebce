// The sign-in log: one line "[tamvo-signin] <message>" on standard error per call.
#pragma once

#include <string_view>

namespace tamvo::signin {

// Writes the whole line with a single write so that lines of concurrent writers never mix.
// Never pass a token, ticket or refresh token in the message.
void signin_log(std::string_view message);

}  // namespace tamvo::signin
