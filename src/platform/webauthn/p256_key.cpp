/*
 * Wraps an OpenSSL P-256 private key: it is generated or loaded from PKCS#8, then exported, asked
 * for its public coordinates or used to sign. A `P256Key` owns its EVP_PKEY, and both factories
 * return one only for a usable key. Failed OpenSSL calls become an `Error` with the library's
 * reason.
 */
#include "platform/webauthn/p256_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

namespace voram::platform::webauthn {
namespace {

// Reports the oldest queued error and clears the rest, so that a later failure on this thread does
// not show a stale reason.
Error openssl_error(const char* what) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  char reason[256] = "";
  if (code != 0) ERR_error_string_n(code, reason, sizeof reason);
  return Error{std::string(what) + (code != 0 ? std::string(": ") + reason : std::string())};
}

}  // namespace

Bytes sha256(std::string_view bytes) {
  Bytes hash(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), hash.data());
  return hash;
}

// Defined here because the header only forward-declares the OpenSSL type.
void P256Key::Free::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

Result<P256Key> P256Key::generate() {
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
  if (key == nullptr) return openssl_error("P-256 key generation failed");
  return P256Key(key);
}

Result<P256Key> P256Key::from_pkcs8(std::span<const std::uint8_t> der) {
  // d2i advances the pointer it is given, so it gets a local copy.
  const unsigned char* p = der.data();
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(
      d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size())), PKCS8_PRIV_KEY_INFO_free);
  if (!info) return openssl_error("stored key is not PKCS#8");
  EVP_PKEY* key = EVP_PKCS82PKEY(info.get());
  if (key == nullptr) return openssl_error("stored key cannot be read");
  // Takes ownership before the checks, so a key of the wrong kind is freed on the error return.
  P256Key result(key);
  char group[32] = "";
  // PKCS#8 can hold RSA keys or other curves too. "prime256v1" is OpenSSL's name for the group
  // generated above as "P-256".
  if (!EVP_PKEY_is_a(key, "EC") ||
      !EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) ||
      std::string_view(group) != "prime256v1") {
    return Error{"stored key is not a P-256 key"};
  }
  return result;
}

Result<Bytes> P256Key::pkcs8() const {
  std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(EVP_PKEY2PKCS8(key_.get()),
                                                                                 PKCS8_PRIV_KEY_INFO_free);
  if (!info) return openssl_error("private key cannot be encoded");
  unsigned char* der = nullptr;
  const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
  if (length <= 0) return openssl_error("private key cannot be encoded");
  Bytes out(der, der + length);
  // The encoding contains the private key, so OpenSSL's buffer is wiped as well as freed.
  OPENSSL_clear_free(der, static_cast<std::size_t>(length));
  return out;
}

Result<std::array<std::uint8_t, 32>> P256Key::coordinate(bool x) const {
  BIGNUM* value = nullptr;
  if (!EVP_PKEY_get_bn_param(key_.get(), x ? OSSL_PKEY_PARAM_EC_PUB_X : OSSL_PKEY_PARAM_EC_PUB_Y, &value)) {
    return openssl_error("public key cannot be read");
  }
  std::array<std::uint8_t, 32> out{};
  // Pads with leading zeros to the full 32 bytes: a coordinate that fits in 31 bytes gets one 00
  // in front. A larger value gives -1.
  const int written = BN_bn2binpad(value, out.data(), static_cast<int>(out.size()));
  BN_free(value);
  if (written != 32) return Error{"public key coordinate out of range"};
  return out;
}

Result<Bytes> P256Key::sign(std::span<const std::uint8_t> message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t length = 0;
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key_.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, message.data(), message.size()) != 1) {
    return openssl_error("signing failed");
  }
  Bytes signature(length);
  if (EVP_DigestSign(ctx.get(), signature.data(), &length, message.data(), message.size()) != 1) {
    return openssl_error("signing failed");
  }
  // A DER signature varies in length because its integers do, so the unused tail is cut off.
  signature.resize(length);
  return signature;
}

}  // namespace voram::platform::webauthn
