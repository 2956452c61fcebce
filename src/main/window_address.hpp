// The address rule of the window-opening commands: https on the built-in start address's
// host, any port, path and query.
#pragma once

#include <string_view>

#include "shared-signin/src/base/result.hpp"
#include "url/url.hpp"

namespace tamvo::app {

enum class AddressRefusal {
  kNoPanelAddress,  // the built-in start address does not parse
  kBadAddress,      // the page's text is not an address
  kForeignHost,     // not https, or another host
};

// "no panel address", "bad address" or "foreign host refused".
std::string_view refusal_reason(AddressRefusal refusal);

// The page's address, parsed, when it may be opened beside `panel_address`.
Result<url::Url, AddressRefusal> check_window_address(std::string_view panel_address,
                                                      std::string_view address);

}  // namespace tamvo::app
