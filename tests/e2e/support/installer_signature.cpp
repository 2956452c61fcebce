/*
 * Signs through the openssl command line. The signed message is a fixed prefix, a NUL byte and the
 * raw SHA-256 digest of the bytes.
 */
#include "e2e/support/installer_signature.hpp"

#include <fstream>
#include <stdexcept>

#include "e2e/support/program.hpp"

namespace tamvo::test {

std::string sign_installer(const std::filesystem::path& work_dir, const std::string& bytes) {
  const auto file = work_dir / "to-sign", message = work_dir / "to-sign.message";
  // The temporary stream closes at the end of this statement, so openssl finds the file complete.
  std::ofstream(file, std::ios::binary) << bytes;
  const std::string key = std::string(TAMVO_E2E_BINARY_DIR) + "/test-keys/installer-private.pem";
  int status = -1;
  std::string signature = run_capture(
      {"sh", "-c",
       "{ printf 'tamvo-installer-signature-v1\\0'; openssl dgst -sha256 -binary \"$1\"; } "
       "> \"$2\" && openssl pkeyutl -sign -inkey \"$3\" -rawin -in \"$2\" | openssl base64 -A",
       "sign", file.string(), message.string(), key},
      &status);
  if (status != 0) throw std::runtime_error("signing the test installer failed");
  return signature;
}

}  // namespace tamvo::test
