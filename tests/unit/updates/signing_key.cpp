/*
 * Makes an Ed25519 key pair in memory with OpenSSL, gives out the public half raw or as hex, and
 * signs messages with the private half.
 */
#include "signing_key.h"

#include <openssl/evp.h>

#include "platform/hex.h"

namespace voram::test {

SigningKey::SigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
SigningKey::~SigningKey() { EVP_PKEY_free(key_); }

std::array<unsigned char, 32> SigningKey::public_key() const {
  std::array<unsigned char, 32> raw{};
  size_t n = raw.size();
  EVP_PKEY_get_raw_public_key(key_, raw.data(), &n);
  return raw;
}

std::string SigningKey::public_hex() const { return platform::lower_hex(public_key()); }

std::string SigningKey::sign(const std::string& message) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // An Ed25519 signature has 64 bytes, so the buffer fits it and is returned without a resize.
  std::string sig(64, '\0');
  size_t n = sig.size();
  // The digest stays null because Ed25519 does its own hashing, and OpenSSL takes no separate
  // digest for it.
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
  EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                 reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  return sig;
}

}  // namespace voram::test
