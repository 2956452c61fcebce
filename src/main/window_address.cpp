#include "main/window_address.hpp"

namespace tamvo::app {

std::string_view refusal_reason(AddressRefusal refusal) {
  switch (refusal) {
    case AddressRefusal::kNoPanelAddress:
      return "no panel address";
    case AddressRefusal::kBadAddress:
      return "bad address";
    case AddressRefusal::kForeignHost:
      break;
  }
  return "foreign host refused";
}

Result<url::Url, AddressRefusal> check_window_address(std::string_view panel_address,
                                                      std::string_view address) {
  const auto panel = url::parse(panel_address);
  if (!panel) return fail_with(AddressRefusal::kNoPanelAddress);
  auto parsed = url::parse(address);
  if (!parsed) return fail_with(AddressRefusal::kBadAddress);
  // Both hosts in parsed form, compared byte for byte: case and IDNA differences are gone.
  if (parsed->scheme() != "https" || !parsed->host() || !panel->host() ||
      *parsed->host() != *panel->host()) {
    return fail_with(AddressRefusal::kForeignHost);
  }
  return std::move(*parsed);
}

}  // namespace tamvo::app
