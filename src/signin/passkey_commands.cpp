/*
 * Runs a passkey ceremony and turns its outcome into a command result. The overloads without an
 * authenticator build one from the system credential store and a consent dialog, then call the
 * overloads that take one. Those check the origin against the relying party's id first, and only
 * then ask a WebAuthnClient for the credential or the assertion.
 */
#include "signin/passkey_commands.h"

#include "platform/credentials/credential_store.h"
#include "platform/webauthn/consent_dialog.h"
#include "platform/webauthn/software_authenticator.h"
#include "platform/webauthn/webauthn_client.h"
#include "signin/credential_names.h"

namespace voram::signin {
namespace {

namespace wa = platform::webauthn;

// The origin must parse, be https, and sit on the RP id's domain; nothing is shown otherwise.
Result<wa::Origin> relying_party_origin(const std::string& origin, const std::optional<std::string>& rp_id) {
  auto parsed = wa::parse_origin(origin);
  if (!parsed) return Error{"invalid RP origin: " + parsed.error()};
  // Without an RP id the origin's own host takes its place in the check.
  if (auto bound = wa::check_rp_origin(parsed.value(), rp_id.value_or(parsed.value().host)); !bound) {
    return Error{"invalid RP origin: " + bound.error()};
  }
  return parsed;
}

// The prefix marks a failure of the ceremony itself; origin errors return earlier, under their own
// "invalid RP origin" text.
CommandResult answer(Result<nlohmann::ordered_json> record, const char* prefix) {
  if (!record) return CommandResult::error(prefix + record.error());
  return CommandResult::value(std::move(record.value()));
}

}  // namespace

CommandResult passkey_register(wa::Authenticator& authenticator, const PasskeyCreationChallenge& challenge,
                               const std::string& origin) {
  auto parsed = relying_party_origin(origin, challenge.public_key.rp.id);
  if (!parsed) return CommandResult::error(parsed.error());
  wa::WebAuthnClient client(authenticator);
  return answer(client.make_credential(parsed.value(), challenge.public_key, kPasskeyCeremonyLimit),
                "passkey register failed: ");
}

CommandResult passkey_authenticate(wa::Authenticator& authenticator, const PasskeyRequestChallenge& challenge,
                                   const std::string& origin) {
  auto parsed = relying_party_origin(origin, challenge.public_key.rp_id);
  if (!parsed) return CommandResult::error(parsed.error());
  wa::WebAuthnClient client(authenticator);
  return answer(client.get_assertion(parsed.value(), challenge.public_key, kPasskeyCeremonyLimit),
                "passkey auth failed: ");
}

CommandResult passkey_register(const PasskeyCreationChallenge& challenge, const std::string& origin) {
  // Declared before the authenticator that is given it: locals are destroyed in reverse order, so
  // the dialog outlasts the authenticator.
  wa::ConsentDialog presence;
  wa::SoftwareAuthenticator authenticator(platform::system_credential_store(), kCredentialService, presence);
  return passkey_register(authenticator, challenge, origin);
}

// Uses the same store and service name as passkey_register; change the two together.
CommandResult passkey_authenticate(const PasskeyRequestChallenge& challenge, const std::string& origin) {
  wa::ConsentDialog presence;
  wa::SoftwareAuthenticator authenticator(platform::system_credential_store(), kCredentialService, presence);
  return passkey_authenticate(authenticator, challenge, origin);
}

}  // namespace voram::signin
