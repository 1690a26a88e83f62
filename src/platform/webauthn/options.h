/*
 * Plain value types that carry the options of a registration (`CreationOptions`) or a sign-in
 * (`RequestOptions`) to the authenticator. Nothing is validated here: choices such as "required"
 * stay text and are compared where they are used, so an unknown word passes through.
 */
#pragma once
// The ceremony options a relying party sends, with byte members already decoded from base64url.
// Optional members of the standard's JSON form are std::optional or empty lists here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/webauthn/base64url.h"

namespace voram::platform::webauthn {

struct RelyingPartyEntity {
  std::optional<std::string> id;
  std::string name;
};

// `id` becomes the stored user handle. Registering again with the same `id` at one relying party
// replaces the earlier passkey.
struct UserEntity {
  Bytes id;
  std::string name;
  std::string display_name;
};

// Both members must match for an algorithm to count; the default `alg` of 0 does not match ES256
// (-7).
struct CredentialParameters {
  std::string type;
  std::int64_t alg = 0;
};

struct CredentialDescriptor {
  std::string type;
  Bytes id;
  std::vector<std::string> transports;
};

struct AuthenticatorSelection {
  std::optional<std::string> authenticator_attachment;
  std::optional<std::string> resident_key;
  std::optional<bool> require_resident_key;
  std::optional<std::string> user_verification;
};

// An optional bool keeps "not sent" apart from an explicit false.
struct CreationExtensions {
  std::optional<std::string> credential_protection_policy;
  std::optional<bool> enforce_credential_protection_policy;
  std::optional<bool> uvm;
  std::optional<bool> cred_props;
  std::optional<bool> min_pin_length;
  std::optional<bool> hmac_create_secret;
};

struct CreationOptions {
  RelyingPartyEntity rp;
  UserEntity user;
  Bytes challenge;
  std::vector<CredentialParameters> pub_key_cred_params;
  std::optional<double> timeout;
  std::vector<CredentialDescriptor> exclude_credentials;
  std::optional<AuthenticatorSelection> authenticator_selection;
  std::vector<std::string> hints;
  std::optional<std::string> attestation;
  std::vector<std::string> attestation_formats;
  CreationExtensions extensions;
};

struct HmacGetSecretInput {
  Bytes salt1;
  std::optional<Bytes> salt2;
};

struct RequestExtensions {
  std::optional<std::string> appid;
  std::optional<bool> uvm;
  std::optional<HmacGetSecretInput> hmac_get_secret;
};

// An empty `allow_credentials` selects discoverable sign-in, where the authenticator picks the
// newest passkey itself.
struct RequestOptions {
  Bytes challenge;
  std::optional<double> timeout;
  std::optional<std::string> rp_id;
  std::vector<CredentialDescriptor> allow_credentials;
  std::optional<std::string> user_verification;
  std::vector<std::string> hints;
  RequestExtensions extensions;
};

}  // namespace voram::platform::webauthn
