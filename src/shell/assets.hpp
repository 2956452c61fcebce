// The embedded asset table served on the shell's own scheme.
// (Placeholder; the shell-layer work fills it in.)
#pragma once

namespace tamvo::shell {

class AssetTable {};

}  // namespace tamvo::shell
