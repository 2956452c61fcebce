// Test signing of installers: the maker's side of the installer signature.
#pragma once

#include <string>
#include <string_view>

namespace tamvo::test {

// A fresh Ed25519 key pair in PEM form.
struct KeyPair {
  std::string private_pem;
  std::string public_pem;
};
KeyPair generate_key_pair();

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// Standard, padded base64 of `bytes`.
std::string base64_of(std::string_view bytes);

// The base64 Ed25519 signature of `message` under the given private key.
std::string sign_message(std::string_view message, const std::string& private_pem);
// The base64 signature of the file at `path` under the given private key.
std::string sign_file(const std::string& path, const std::string& private_pem);

}  // namespace tamvo::test
