// Verification of installers: the maker signs every installer with an Ed25519 key, over a
// digest of the whole file with a fixed context, and the program carries the public key.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared-signin/src/base/result.hpp"

namespace tamvo::app {

// The signed message is this text, one NUL byte, then the file's 32-byte SHA-256.
inline constexpr std::string_view kInstallerSignatureContext = "tamvo-installer-signature-v1";

using Sha256 = std::array<unsigned char, 32>;

// Reads the open file from its start to its end in blocks.
[[nodiscard]] Result<Sha256> sha256_of_file(int fd);
std::vector<unsigned char> installer_signature_message(const Sha256& digest);

// Checks `signature` (standard base64 of 64 bytes) over the file behind `fd` against the PEM
// public key. Fails with "installer signature missing", "installer signature invalid",
// "installer verification key not configured" or "installer verification key unusable", or
// with the I/O error's text when the file cannot be read.
[[nodiscard]] Status verify_installer(int fd, const std::optional<std::string>& signature,
                                      std::string_view public_key_pem);

}  // namespace tamvo::app
