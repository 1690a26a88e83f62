#pragma once
// The few CBOR (RFC 8949) items an authenticator writes: integers, byte and text strings, and
// definite-length maps. Callers write map members in CTAP2 canonical order themselves.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/webauthn/base64url.h"

namespace voram::platform::webauthn {

class CborWriter {
 public:
  CborWriter& integer(std::int64_t value);
  CborWriter& bytes(std::span<const std::uint8_t> value);
  CborWriter& text(std::string_view value);
  // Starts a map of `pairs` members; the next 2 * pairs items are its keys and values.
  CborWriter& map(std::uint64_t pairs);

  const Bytes& data() const { return out_; }

 private:
  void head(std::uint8_t major, std::uint64_t argument);
  Bytes out_;
};

}  // namespace voram::platform::webauthn
