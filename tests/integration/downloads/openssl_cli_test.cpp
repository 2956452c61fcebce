/*
 * Signs a file with the openssl command line and checks that verify_installer accepts the result.
 * Both sides must agree on the signed bytes: a fixed tag, a zero byte, then the raw SHA-256 digest
 * of the file.
 */
#include <fcntl.h>

#include "download_env.hpp"
#include "main/child_process.hpp"
#include "main/installer_signature.hpp"

namespace tamvo::app {
namespace {

class OpensslCli : public test::DownloadEnv {};

// The commands of docs/installer-signatures.md make a signature that the program accepts.
TEST_F(OpensslCli, TheDocumentedCommandsMakeAnAcceptedSignature) {
  const std::string file = root_ + "/Tool.AppImage";
  test::write_file(file, std::string(300000, 'z') + "end");
  const std::string key = std::string(TAMVO_BINARY_DIR) + "/test-keys/installer-private.pem";
  const std::string message = root_ + "/message.bin";
  const std::string signature = root_ + "/signature.txt";
  // The doubled backslash reaches printf in the shell as \0, which it writes as the zero byte
  // after the tag.
  const std::string script =
      "{ printf 'tamvo-installer-signature-v1\\0'; openssl dgst -sha256 -binary '" + file +
      "'; } > '" + message + "' && openssl pkeyutl -sign -inkey '" + key + "' -rawin -in '" +
      message + "' | openssl base64 -A > '" + signature + "'";
  ASSERT_EQ(run_and_wait({"sh", "-c", script}, false).value(), 0);
  const std::string text = test::read_file(signature);
  // 64 bytes in Base64 take 22 groups of four characters, 88 in all; -A adds no line break.
  EXPECT_EQ(text.size(), 88u);

  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  auto verified = verify_installer(fd, text, public_pem_);
  close(fd);
  EXPECT_TRUE(verified.ok()) << verified.error();
}

}  // namespace
}  // namespace tamvo::app
