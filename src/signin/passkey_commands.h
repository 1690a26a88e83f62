#pragma once
// passkey_register and passkey_authenticate: a WebAuthn ceremony with the computer's platform
// authenticator for the relying party's options, answered with the record the service's finish
// call expects. Both run on the main thread and block until the user answers the authenticator's
// dialog or the 60 s limit passes.
#include <chrono>
#include <string>

#include "lib/command_result.h"
#include "platform/webauthn/authenticator.h"
#include "signin/passkey_challenges.h"

namespace voram::signin {

// Fixed, whatever `timeout` the options carry.
inline constexpr std::chrono::milliseconds kPasskeyCeremonyLimit{60'000};

// With the desktop's platform authenticator: the system credential store and the consent dialog.
CommandResult passkey_register(const PasskeyCreationChallenge& challenge, const std::string& origin);
CommandResult passkey_authenticate(const PasskeyRequestChallenge& challenge, const std::string& origin);

// With the given authenticator.
CommandResult passkey_register(platform::webauthn::Authenticator& authenticator,
                               const PasskeyCreationChallenge& challenge, const std::string& origin);
CommandResult passkey_authenticate(platform::webauthn::Authenticator& authenticator,
                                   const PasskeyRequestChallenge& challenge, const std::string& origin);

}  // namespace voram::signin
