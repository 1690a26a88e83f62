#pragma once
// An independent relying-party check of what the authenticator produced: its own CBOR decoder,
// its own base64url, and OpenSSL signature verification. It shares no code with the client.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace verifier {

using Bytes = std::vector<std::uint8_t>;

// A map's entries are a struct of their own, not a std::pair: a pair of a type still being
// defined does not compile with clang.
struct CborEntry;
using CborMap = std::vector<CborEntry>;  // in encoded order
struct Cbor {
  std::variant<std::int64_t, Bytes, std::string, CborMap> value;
  const Cbor* get(const Cbor& key) const;
};
struct CborEntry {
  Cbor key;
  Cbor value;
};
bool operator==(const Cbor& a, const Cbor& b);
bool operator==(const CborEntry& a, const CborEntry& b);

// Decodes exactly one item spanning all of `data`; std::nullopt on any malformed input.
std::optional<Cbor> decode_cbor(const Bytes& data);

std::optional<Bytes> from_base64url(const std::string& text);
Bytes sha256(const Bytes& data);
Bytes bytes_of(const std::string& text);

struct AuthenticatorData {
  Bytes rp_id_hash;
  std::uint8_t flags = 0;
  std::uint32_t sign_count = 0;
  Bytes aaguid;
  Bytes credential_id;
  std::optional<Cbor> credential_public_key;
};
// Parses authenticator data; attested credential data is read when the AT flag is set.
std::optional<AuthenticatorData> parse_authenticator_data(const Bytes& data);

// Checks a COSE EC2 P-256 ES256 key and verifies an ASN.1 DER ECDSA-SHA-256 signature with it.
bool is_es256_cose_key(const Cbor& key);
bool verify_es256(const Cbor& cose_key, const Bytes& message, const Bytes& der_signature);

}  // namespace verifier
