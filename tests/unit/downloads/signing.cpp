/*
 * Makes the keys and signatures that the installer tests feed to the real check. Signing a file
 * hashes it, builds the message from the digest, signs that and encodes the result as base64. The
 * hash and the message come from the application's own functions, so a change to either moves both
 * sides together. Failures that are detected throw, which ends the running test.
 */
#include "signing.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "main/installer_signature.hpp"

namespace tamvo::test {

namespace {

// One deleter with an overload per type, so that each unique_ptr below can name the same type and
// hold no function pointer.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // Copies the bytes, because `data` belongs to the BIO and is gone once that is freed.
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

KeyPair generate_key_pair() {
  std::unique_ptr<EVP_PKEY, Free> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  if (!key) throw std::runtime_error("keygen failed");
  std::unique_ptr<BIO, Free> priv(BIO_new(BIO_s_mem()));
  std::unique_ptr<BIO, Free> pub(BIO_new(BIO_s_mem()));
  // The null cipher and password leave the private key unencrypted, so `sign_message` can read it
  // without a prompt.
  PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  PEM_write_bio_PUBKEY(pub.get(), key.get());
  return {bio_text(priv.get()), bio_text(pub.get())};
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream out;
  out << in.rdbuf();
  // An empty file sets the fail flag on `out`, but the text is still correctly empty.
  return out.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string base64_of(std::string_view bytes) {
  // Rounds up to whole groups: 64 bytes give 4 * 22 = 88. The encoder also writes a closing zero,
  // which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string sign_message(std::string_view message, const std::string& private_pem) {
  std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(private_pem.data(), int(private_pem.size())));
  std::unique_ptr<EVP_PKEY, Free> key(
      PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
  unsigned char signature[64];
  // Goes in as the room available and comes back as the number of bytes written.
  std::size_t size = sizeof signature;
  // Ed25519 hashes internally, so no digest is named and the message is signed in a single call.
  // Testing `key` first keeps a null key out of the calls after it.
  if (!key || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw std::runtime_error("signing failed");
  }
  return base64_of({reinterpret_cast<const char*>(signature), size});
}

std::string sign_file(const std::string& path, const std::string& private_pem) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  auto digest = app::sha256_of_file(fd);
  // Closed before the result is looked at, so the throw below leaves no open descriptor behind.
  close(fd);
  if (!digest) throw std::runtime_error(digest.error());
  const auto message = app::installer_signature_message(*digest);
  return sign_message({reinterpret_cast<const char*>(message.data()), message.size()}, private_pem);
}

}  // namespace tamvo::test
