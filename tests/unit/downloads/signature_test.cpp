/*
 * Checks that an installer is accepted only with the maker's signature over its content. Each test
 * gets its own temporary directory, a file of a little over 3 MiB and a fresh key pair from the
 * fixture. It then signs with the test helpers and passes the file to the real check through
 * `verify`. The refusals compare exact error texts, which keep a missing signature, a wrong
 * signature and an unusable key apart.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "main/installer_signature.hpp"
#include "signing.hpp"

namespace tamvo::app {
namespace {

class InstallerSignature : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char dir_template[] = "/tmp/tamvo-sig-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
    path_ = dir_ + "/Tool.AppImage";
    // The size matters: the tampering test changes a byte just past 2 MiB, which must lie inside
    // the file.
    test::write_file(path_, std::string(3 << 20, 'x') + "the end");
    keys_ = test::generate_key_pair();
  }
  void TearDown() override {
    unlink(path_.c_str());
    // rmdir removes only an empty directory, so the file has to go first.
    rmdir(dir_.c_str());
  }

  Status verify(const std::optional<std::string>& signature, const std::string& public_pem) {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    // An ASSERT would not compile here, since it returns without a value and this method returns a
    // Status.
    EXPECT_GE(fd, 0);
    auto result = verify_installer(fd, signature, public_pem);
    close(fd);
    return result;
  }

  std::string dir_, path_;
  test::KeyPair keys_;
};

TEST_F(InstallerSignature, AcceptsTheMakersSignatureOverTheWholeFile) {
  const std::string signature = test::sign_file(path_, keys_.private_pem);
  // 64 signature bytes make 22 groups of three, the last one partly filled, and so 4 * 22 = 88
  // symbols with "==" at the end.
  EXPECT_EQ(signature.size(), 88u);
  EXPECT_TRUE(verify(signature, keys_.public_pem).ok());
}

TEST_F(InstallerSignature, RefusesWhatDoesNotMatch) {
  const std::string good = test::sign_file(path_, keys_.private_pem);
  const auto other = test::generate_key_pair();
  std::string flipped = good;
  // Picks a symbol that surely differs and is still valid base64, so the text decodes and the
  // refusal comes from the signature itself.
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::optional<std::string> signature;
    std::string public_pem;
    std::string error;
  };
  // Lengths are chosen to fail for one reason each: 86 symbols hold the full signature but lack
  // the "==", and 84 symbols are well-formed base64 for only 63 bytes. Signature texts that are
  // malformed and those that do not match share one error, while an absent key and an unreadable
  // one have their own.
  const Case cases[] = {
      {"missing", std::nullopt, keys_.public_pem, "installer signature missing"},
      {"empty", "", keys_.public_pem, "installer signature missing"},
      {"wrong key", good, other.public_pem, "installer signature invalid"},
      {"signed by another key", test::sign_file(path_, other.private_pem), keys_.public_pem,
       "installer signature invalid"},
      {"one symbol changed", flipped, keys_.public_pem, "installer signature invalid"},
      {"not base64", "!" + good.substr(1), keys_.public_pem, "installer signature invalid"},
      {"unpadded", good.substr(0, 86), keys_.public_pem, "installer signature invalid"},
      {"too short", good.substr(0, 84), keys_.public_pem, "installer signature invalid"},
      {"with white space", good.substr(0, 40) + "\n" + good.substr(40), keys_.public_pem,
       "installer signature invalid"},
      {"no key built in", good, "", "installer verification key not configured"},
      {"key is not PEM", good, "garbage", "installer verification key unusable"},
  };
  for (const auto& c : cases) {
    auto result = verify(c.signature, c.public_pem);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error(), c.error) << c.what;
  }
}

TEST_F(InstallerSignature, RefusesATamperedFileAndAReplayedDigestSignature) {
  const std::string signature = test::sign_file(path_, keys_.private_pem);
  // One byte changed deep inside, past the first read block.
  {
    const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    // Replaces one "x" and leaves the length as it was, so only reading the content can reveal the
    // change.
    ASSERT_EQ(pwrite(fd, "y", 1, (2 << 20) + 5), 1);
    close(fd);
  }
  auto tampered = verify(signature, keys_.public_pem);
  ASSERT_FALSE(tampered.ok());
  EXPECT_EQ(tampered.error(), "installer signature invalid");

  // A signature over the bare digest (without the context) is not one for an installer.
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  // The digest is taken after the change above, so it fits the file as it now is and the right key
  // signs it. The missing context is then the only reason left to refuse.
  auto digest = sha256_of_file(fd);
  close(fd);
  ASSERT_TRUE(digest.ok());
  const std::string bare = test::sign_message(
      {reinterpret_cast<const char*>(digest->data()), digest->size()}, keys_.private_pem);
  auto replayed = verify(bare, keys_.public_pem);
  ASSERT_FALSE(replayed.ok());
  EXPECT_EQ(replayed.error(), "installer signature invalid");
}

TEST_F(InstallerSignature, RefusesAKeyOfAnotherType) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(
      EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
  PEM_write_bio_PUBKEY(bio.get(), ec.get());
  char* data = nullptr;
  // `data` points into memory that the BIO owns, so the text must be copied while `bio` is alive,
  // as the next line does.
  const long n = BIO_get_mem_data(bio.get(), &data);
  auto result = verify(test::sign_file(path_, keys_.private_pem), std::string(data, n));
  ASSERT_FALSE(result.ok());
  // The PEM text is well formed here, yet a P-256 key gets the same error as text that is no key
  // at all.
  EXPECT_EQ(result.error(), "installer verification key unusable");
}

}  // namespace
}  // namespace tamvo::app
