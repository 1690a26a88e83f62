#pragma once
// The WebAuthn client: what a browser does around an authenticator. It builds the client data
// for the origin, hands its hash and the options to the platform authenticator, and turns the
// authenticator's outputs into the standard's JSON records (byte members as base64url).
#include <chrono>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "platform/webauthn/authenticator.h"
#include "platform/webauthn/options.h"
#include "platform/webauthn/origin.h"

namespace voram::platform::webauthn {

// Failures are the error kind's name, with its detail in parentheses when the kind carries one.
// Everything the authenticator reports is "Internal".
inline constexpr const char* kInternalError = "Internal";

class WebAuthnClient {
 public:
  // Never fails; records what the authenticator offers.
  explicit WebAuthnClient(Authenticator& authenticator)
      : authenticator_(authenticator),
        api_version_(authenticator.api_version()),
        user_verifying_platform_authenticator_(authenticator.user_verifying()) {}

  int api_version() const { return api_version_; }
  bool user_verifying_platform_authenticator() const { return user_verifying_platform_authenticator_; }

  // The registration ceremony; the value is the PasskeyRegistration record:
  // {id, rawId, response {attestationObject, clientDataJSON, transports}, type, extensions}.
  Result<nlohmann::ordered_json> make_credential(const Origin& origin, const CreationOptions& options,
                                                 std::chrono::milliseconds limit);
  // The authentication ceremony; the value is the PasskeyAssertion record:
  // {id, rawId, response {authenticatorData, clientDataJSON, signature, userHandle}, extensions, type}.
  Result<nlohmann::ordered_json> get_assertion(const Origin& origin, const RequestOptions& options,
                                               std::chrono::milliseconds limit);

 private:
  Authenticator& authenticator_;
  int api_version_;
  bool user_verifying_platform_authenticator_;
};

}  // namespace voram::platform::webauthn
