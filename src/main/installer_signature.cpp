#include "main/installer_signature.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "main/base64.hpp"
#include "shared-signin/src/base/io_error.hpp"

namespace tamvo::app {

namespace {

constexpr std::size_t kEd25519SignatureBytes = 64;
constexpr std::size_t kReadBlock = 1 << 20;

struct EvpMdCtxFree {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct EvpPkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct BioFree {
  void operator()(BIO* p) const { BIO_free(p); }
};
using EvpMdCtxPtr = std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

// A refused key or signature leaves entries in this thread's OpenSSL error queue, where they
// would be mistaken for the cause of a later, unrelated failure (a TLS call, say).
struct ClearOpensslErrors {
  ~ClearOpensslErrors() { ERR_clear_error(); }
};

Result<EvpPkeyPtr> load_public_key(std::string_view pem) {
  if (pem.empty()) return fail("installer verification key not configured");
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return fail("installer verification key unusable");
  EvpPkeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    return fail("installer verification key unusable");
  }
  return key;
}

}  // namespace

Result<Sha256> sha256_of_file(int fd) {
  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) {
    return fail("cannot compute the installer's digest");
  }
  auto block = std::make_unique_for_overwrite<unsigned char[]>(kReadBlock);
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(fd, block.get(), kReadBlock, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error_text());
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), block.get(), static_cast<std::size_t>(n)) != 1) {
      return fail("cannot compute the installer's digest");
    }
    offset += n;
  }
  Sha256 digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1 || size != digest.size()) {
    return fail("cannot compute the installer's digest");
  }
  return digest;
}

std::vector<unsigned char> installer_signature_message(const Sha256& digest) {
  std::vector<unsigned char> message(kInstallerSignatureContext.begin(),
                                     kInstallerSignatureContext.end());
  message.push_back(0);
  message.insert(message.end(), digest.begin(), digest.end());
  return message;
}

Status verify_installer(int fd, const std::optional<std::string>& signature,
                        std::string_view public_key_pem) {
  ClearOpensslErrors clear_errors;
  auto key = load_public_key(public_key_pem);
  if (!key) return fail(key.error());
  if (!signature || signature->empty()) return fail("installer signature missing");
  auto raw = decode_base64_strict(*signature);
  if (!raw || raw->size() != kEd25519SignatureBytes) return fail("installer signature invalid");

  auto digest = sha256_of_file(fd);
  if (!digest) return fail(digest.error());
  const auto message = installer_signature_message(*digest);

  EvpMdCtxPtr ctx(EVP_MD_CTX_new());
  // Ed25519 hashes internally: no digest is named.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key->get()) != 1) {
    return fail("installer verification key unusable");
  }
  if (EVP_DigestVerify(ctx.get(), raw->data(), raw->size(), message.data(), message.size()) != 1) {
    return fail("installer signature invalid");
  }
  return {};
}

}  // namespace tamvo::app
