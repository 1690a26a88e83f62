/*
 * Runs the two WebAuthn ceremonies between a page's origin and the authenticator. Both take the
 * same path: the client data is serialised once, its SHA-256 goes to the authenticator, and the
 * outputs become a JSON record. The same string is then returned as clientDataJSON, because a
 * relying party hashes those bytes to check what was signed. Members are inserted in the order the
 * records list them, which ordered_json keeps.
 */
#include "platform/webauthn/webauthn_client.h"

#include "platform/webauthn/p256_key.h"

namespace voram::platform::webauthn {
namespace {

using ordered_json = nlohmann::ordered_json;

// CollectedClientData in the standard's member order.
std::string client_data_json(const char* type, const Bytes& challenge, const Origin& origin) {
  // Built through the JSON library so that values are escaped; the plain json type would sort the
  // members by name instead.
  ordered_json data;
  data["type"] = type;
  data["challenge"] = base64url_encode(challenge);
  data["origin"] = origin.serialise();
  data["crossOrigin"] = false;
  return data.dump();
}

}  // namespace

Result<ordered_json> WebAuthnClient::make_credential(const Origin& origin, const CreationOptions& options,
                                                     std::chrono::milliseconds limit) {
  const std::string client_data = client_data_json("webauthn.create", options.challenge, origin);
  const std::string rp_id = options.rp.id.value_or(origin.host);
  auto made = authenticator_.make_credential(sha256(client_data), rp_id, options, limit);
  // The authenticator's own error text is dropped here; the caller sees only the fixed kind.
  if (!made) return Error{kInternalError};

  const std::string id = base64url_encode(made.value().credential_id);
  ordered_json response;
  response["attestationObject"] = base64url_encode(made.value().attestation_object);
  response["clientDataJSON"] = base64url_encode(client_data);
  // An empty transport list is reported as null, not as [].
  response["transports"] =
      made.value().transports.empty() ? ordered_json(nullptr) : ordered_json(made.value().transports);
  // Starts as an explicit object so that a registration without extension results yields {} and
  // not null.
  ordered_json extensions = ordered_json::object();
  if (options.extensions.cred_props.value_or(false)) {
    // Present only when the options asked for it; rk is null when the authenticator did not say
    // whether the key is resident.
    extensions["credProps"] = {{"rk", made.value().resident_key ? ordered_json(*made.value().resident_key) : nullptr}};
  }
  ordered_json record;
  record["id"] = id;
  record["rawId"] = id;
  record["response"] = std::move(response);
  record["type"] = "public-key";
  record["extensions"] = std::move(extensions);
  return record;
}

Result<ordered_json> WebAuthnClient::get_assertion(const Origin& origin, const RequestOptions& options,
                                                   std::chrono::milliseconds limit) {
  const std::string client_data = client_data_json("webauthn.get", options.challenge, origin);
  const std::string rp_id = options.rp_id.value_or(origin.host);
  auto assertion = authenticator_.get_assertion(sha256(client_data), rp_id, options, limit);
  if (!assertion) return Error{kInternalError};

  const Assertion& a = assertion.value();
  const std::string id = base64url_encode(a.credential_id);
  ordered_json response;
  response["authenticatorData"] = base64url_encode(a.authenticator_data);
  response["clientDataJSON"] = base64url_encode(client_data);
  response["signature"] = base64url_encode(a.signature);
  response["userHandle"] = a.user_handle ? ordered_json(base64url_encode(*a.user_handle)) : ordered_json(nullptr);
  // This authenticator has no AppID credentials and no hmac-secret: a requested AppID was not used.
  ordered_json extensions;
  // False answers a requested AppID; null means none was requested.
  extensions["appid"] = options.extensions.appid ? ordered_json(false) : ordered_json(nullptr);
  extensions["hmac_get_secret"] = nullptr;
  ordered_json record;
  record["id"] = id;
  record["rawId"] = id;
  record["response"] = std::move(response);
  record["extensions"] = std::move(extensions);
  record["type"] = "public-key";
  return record;
}

}  // namespace voram::platform::webauthn
