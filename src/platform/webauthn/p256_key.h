#pragma once
// An ECDSA P-256 key pair (COSE algorithm ES256, -7) held by OpenSSL.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/result.h"
#include "platform/webauthn/base64url.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace voram::platform::webauthn {

// SHA-256, the hash of ES256 and of the records the authenticator signs over.
Bytes sha256(std::string_view bytes);

class P256Key {
 public:
  static Result<P256Key> generate();
  // From the PKCS#8 DER form that `pkcs8()` gives.
  static Result<P256Key> from_pkcs8(std::span<const std::uint8_t> der);

  // The private key as PKCS#8 DER. Callers wipe it once stored.
  Result<Bytes> pkcs8() const;
  // The public point's affine coordinates, 32 bytes each, big-endian.
  Result<std::array<std::uint8_t, 32>> x() const { return coordinate(true); }
  Result<std::array<std::uint8_t, 32>> y() const { return coordinate(false); }
  // ECDSA with SHA-256 over `message`, ASN.1 DER encoded.
  Result<Bytes> sign(std::span<const std::uint8_t> message) const;

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const;
  };
  explicit P256Key(EVP_PKEY* key) : key_(key) {}
  Result<std::array<std::uint8_t, 32>> coordinate(bool x) const;
  std::unique_ptr<EVP_PKEY, Free> key_;
};

}  // namespace voram::platform::webauthn
