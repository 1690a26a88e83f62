#pragma once
// The arguments of the passkey commands: the relying party's ceremony options in the WebAuthn
// JSON form, read strictly. Byte members are decoded from base64url here, so a malformed
// challenge is rejected with the argument, before any ceremony starts.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "platform/webauthn/options.h"

namespace voram::signin {

struct PasskeyCreationChallenge {
  platform::webauthn::CreationOptions public_key;
};

struct PasskeyRequestChallenge {
  platform::webauthn::RequestOptions public_key;
  std::optional<std::string> mediation;
};

// The error is the reader's text alone, for example "missing field `publicKey`" or
// "invalid type: integer `5`, expected a string at `publicKey.challenge`".
Result<PasskeyCreationChallenge> read_passkey_creation_challenge(const nlohmann::json& value);
Result<PasskeyRequestChallenge> read_passkey_request_challenge(const nlohmann::json& value);

}  // namespace voram::signin
