// Capability tables: permission manifests and the resolved table of allowed commands.
// (Placeholder; the command-road work fills it in.)
#pragma once

namespace tamvo::shell {

struct CapabilityTables {};

}  // namespace tamvo::shell
