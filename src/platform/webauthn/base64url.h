#pragma once
// base64url (RFC 4648 section 5) without padding, the form every byte member of the WebAuthn
// records travels in.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voram::platform::webauthn {

using Bytes = std::vector<std::uint8_t>;

std::string base64url_encode(std::span<const std::uint8_t> bytes);
inline std::string base64url_encode(std::string_view text) {
  return base64url_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
// std::nullopt for text outside the alphabet, "=" padding, or a length no encoding produces.
std::optional<Bytes> base64url_decode(std::string_view text);

}  // namespace voram::platform::webauthn
