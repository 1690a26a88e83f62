/*
 * Creates passkeys and signs with them in software, with `CredentialVault` as storage and the
 * user's consent as a gate. Both ceremonies refuse unsupported options first, look up credentials,
 * ask the user, and only then generate or load a key. Registration saves the passkey and returns
 * an attestation object; sign-in raises the counter, signs, saves the counter and returns the
 * assertion. A failure at any of these steps ends the ceremony with an error, so a result is
 * returned only after the vault has accepted the save.
 */
#include "platform/webauthn/software_authenticator.h"

#include <openssl/rand.h>

#include <algorithm>

#include "platform/webauthn/cbor_writer.h"
#include "platform/webauthn/credential_vault.h"
#include "platform/webauthn/p256_key.h"

namespace voram::platform::webauthn {
namespace {

constexpr std::int64_t kEs256 = -7;
constexpr std::size_t kCredentialIdSize = 32;
// Authenticator data flags.
constexpr std::uint8_t kUserPresent = 0x01;
// Says that the credential id and public key follow the fixed part, so only registration sets it.
constexpr std::uint8_t kAttestedCredentialData = 0x40;

// The fixed part is 37 bytes: 32 of RP id hash, 1 of flags and 4 of counter. The counter is
// big-endian, so 258 becomes 00 00 01 02.
Bytes authenticator_data(const std::string& rp_id, std::uint8_t flags, std::uint32_t sign_count) {
  Bytes data = sha256(rp_id);
  data.push_back(flags);
  for (int shift : {24, 16, 8, 0}) data.push_back(static_cast<std::uint8_t>(sign_count >> shift));
  return data;
}

// COSE_Key of an EC2 P-256 key for ES256, members in canonical order: kty, alg, crv, x, y.
Result<Bytes> cose_key(const P256Key& key) {
  auto x = key.x();
  auto y = key.y();
  if (!x) return Error{x.error()};
  if (!y) return Error{y.error()};
  CborWriter cbor;
  // The integers alternate key and value: 1:2, 3:-7, -1:1, then -2 with x and -3 with y. The count
  // given to `map` must equal these five pairs, since nothing closes the map.
  cbor.map(5).integer(1).integer(2).integer(3).integer(kEs256).integer(-1).integer(1);
  cbor.integer(-2).bytes(x.value()).integer(-3).bytes(y.value());
  return cbor.data();
}

// Descriptors of another type are passed over by the callers, not treated as errors.
bool is_public_key(const CredentialDescriptor& descriptor) { return descriptor.type == "public-key"; }

// "Ann" with "ann01" gives "Ann (ann01)". Equal names are shown once, an empty one is left out,
// and two empty ones give an empty text.
std::string account_of(const std::string& display_name, const std::string& name) {
  if (display_name.empty() || display_name == name) return name;
  if (name.empty()) return display_name;
  return display_name + " (" + name + ")";
}

// Called only for answers other than allowed, so whatever is not a timeout counts as a
// cancellation.
Error refusal(Consent consent) {
  return Error{consent == Consent::timed_out ? "the user did not answer in time" : "the user cancelled"};
}

}  // namespace

Result<MadeCredential> SoftwareAuthenticator::make_credential(const Bytes& client_data_hash, const std::string& rp_id,
                                                              const CreationOptions& options,
                                                              std::chrono::milliseconds limit) {
  (void)client_data_hash;  // "none" attestation signs nothing at registration
  const auto& params = options.pub_key_cred_params;
  // An empty list means the relying party accepts the defaults, ES256 among them.
  if (!params.empty() && std::none_of(params.begin(), params.end(), [](const CredentialParameters& p) {
        return p.type == "public-key" && p.alg == kEs256;
      })) {
    return Error{"no supported algorithm"};
  }
  if (const auto& selection = options.authenticator_selection) {
    // An absent optional compares unequal to the text, so only an explicit value is refused.
    if (selection->authenticator_attachment == "cross-platform") return Error{"not a roaming authenticator"};
    if (selection->user_verification == "required") return Error{"user verification is not available"};
  }
  CredentialVault vault(store_, service_);
  // A match is only noted here and acted on after the prompt. A vault error, however, ends the
  // ceremony before the user is asked.
  bool excluded_here = false;
  for (const auto& excluded : options.exclude_credentials) {
    if (!is_public_key(excluded)) continue;
    auto found = vault.find(rp_id, excluded.id);
    if (!found) return Error{found.error()};
    if (found.value()) {
      excluded_here = true;
      break;
    }
  }

  // The user is asked even when an excluded passkey is here, and the refusal comes only after:
  // otherwise a caller could learn which passkeys this computer holds without the user's gesture.
  ConsentRequest request{ConsentRequest::Ceremony::registration, rp_id,
                         options.rp.name.empty() ? rp_id : options.rp.name,
                         account_of(options.user.display_name, options.user.name)};
  if (Consent consent = presence_.confirm(request, limit); consent != Consent::allowed) return refusal(consent);
  if (excluded_here) return Error{"a credential of this authenticator is excluded"};

  auto key = P256Key::generate();
  if (!key) return Error{key.error()};
  auto public_key = cose_key(key.value());
  if (!public_key) return Error{public_key.error()};
  StoredCredential credential;
  credential.id.resize(kCredentialIdSize);
  // The random id is drawn before anything is stored, so a failure here leaves the vault
  // unchanged.
  if (RAND_bytes(credential.id.data(), static_cast<int>(credential.id.size())) != 1) return Error{"no random bytes"};
  auto private_key = key.value().pkcs8();
  if (!private_key) return Error{private_key.error()};
  credential.rp_id = rp_id;
  credential.user_handle = options.user.id;
  credential.user_name = options.user.name;
  credential.user_display_name = options.user.display_name;
  credential.private_key = std::move(private_key.value());

  // A new passkey for an account replaces the older ones of the same account at this relying party.
  auto existing = vault.all(rp_id);
  // The list is taken before the save. Taken afterwards, it would contain the new passkey, whose
  // user handle also matches, and the loop would delete it.
  if (!existing) return Error{existing.error()};
  // Saving comes before removing, so a failed save leaves the account its older passkeys.
  if (auto saved = vault.save(credential); !saved) return Error{saved.error()};
  for (const auto& old : existing.value()) {
    // A failed removal does not undo the registration. The leftover is listed before the new
    // passkey, so discoverable sign-in still picks the new one.
    if (old.user_handle == credential.user_handle) (void)vault.remove(rp_id, old.id);
  }

  Bytes auth_data = authenticator_data(rp_id, kUserPresent | kAttestedCredentialData, credential.sign_count);
  auth_data.insert(auth_data.end(), 16, 0);  // AAGUID: none, as the attestation is "none"
  // The id length is two bytes, high byte first: 32 becomes 00 20. Readers need it to find where
  // the id ends and the public key begins.
  auth_data.push_back(static_cast<std::uint8_t>(credential.id.size() >> 8));
  auth_data.push_back(static_cast<std::uint8_t>(credential.id.size() & 0xff));
  auth_data.insert(auth_data.end(), credential.id.begin(), credential.id.end());
  auth_data.insert(auth_data.end(), public_key.value().begin(), public_key.value().end());

  CborWriter attestation;
  // Canonical order puts shorter keys first, here 3, 7 and 8 characters. `map(0)` is a complete
  // empty value and takes no items after it.
  attestation.map(3).text("fmt").text("none").text("attStmt").map(0).text("authData").bytes(auth_data);
  return MadeCredential{credential.id, attestation.data(), {"internal"}, true};
}

// Picks one passkey, asks the user about it and signs. The consent dialog names that passkey's
// account, so the choice must be made before the prompt.
Result<Assertion> SoftwareAuthenticator::get_assertion(const Bytes& client_data_hash, const std::string& rp_id,
                                                       const RequestOptions& options, std::chrono::milliseconds limit) {
  if (options.user_verification == "required") return Error{"user verification is not available"};
  CredentialVault vault(store_, service_);
  std::optional<StoredCredential> chosen;
  if (!options.allow_credentials.empty()) {
    for (const auto& allowed : options.allow_credentials) {
      // If the list holds only other types, nothing is chosen and the call fails; it does not fall
      // back to discoverable sign-in.
      if (!is_public_key(allowed)) continue;
      auto found = vault.find(rp_id, allowed.id);
      if (!found) return Error{found.error()};
      if (found.value()) {
        // The first match in the relying party's order wins, not the newest.
        chosen = std::move(found.value());
        break;
      }
    }
  } else {
    // Discoverable sign-in: the newest passkey of this relying party.
    auto all = vault.all(rp_id);
    if (!all) return Error{all.error()};
    // `all` returns the oldest first, so the newest is at the back.
    if (!all.value().empty()) chosen = std::move(all.value().back());
  }
  if (!chosen) return Error{"no credential for this relying party"};

  // The request options carry no display name, so the RP id fills both fields and the dialog shows
  // it once.
  ConsentRequest request{ConsentRequest::Ceremony::authentication, rp_id, rp_id,
                         account_of(chosen->user_display_name, chosen->user_name)};
  if (Consent consent = presence_.confirm(request, limit); consent != Consent::allowed) return refusal(consent);

  auto key = P256Key::from_pkcs8(chosen->private_key);
  if (!key) return Error{key.error()};
  // One more increment would wrap the counter to 0, which a relying party could take for a cloned
  // key.
  if (chosen->sign_count == UINT32_MAX) return Error{"signature counter exhausted"};
  chosen->sign_count += 1;
  Bytes auth_data = authenticator_data(rp_id, kUserPresent, chosen->sign_count);
  Bytes signed_data = auth_data;
  // The signature covers the authenticator data followed by the client data hash. The relying
  // party rebuilds the same bytes, so `auth_data` must be returned exactly as signed.
  signed_data.insert(signed_data.end(), client_data_hash.begin(), client_data_hash.end());
  auto signature = key.value().sign(signed_data);
  if (!signature) return Error{signature.error()};
  // The raised counter is kept before the signature leaves, so no two assertions share a count.
  if (auto saved = vault.save(*chosen); !saved) return Error{saved.error()};
  return Assertion{chosen->id, std::move(auth_data), std::move(signature.value()), chosen->user_handle};
}

}  // namespace voram::platform::webauthn
