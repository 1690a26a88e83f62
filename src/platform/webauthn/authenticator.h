#pragma once
// The platform authenticator behind the WebAuthn client: it holds the credentials, asks the user
// for presence and signs. The client hands it the hash of the client data it built; every
// failure it reports (refusal, cancel, time-out, no credential, store failure) is the
// authenticator's own and reaches the caller only as "Internal".
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/webauthn/options.h"

namespace voram::platform::webauthn {

// Outputs of a registration.
struct MadeCredential {
  Bytes credential_id;
  Bytes attestation_object;             // CBOR {"fmt", "attStmt", "authData"}
  std::vector<std::string> transports;  // empty when the authenticator reports none
  std::optional<bool> resident_key;     // whether the credential is discoverable, when known
};

// Outputs of an authentication.
struct Assertion {
  Bytes credential_id;
  Bytes authenticator_data;
  Bytes signature;  // ASN.1 DER ECDSA signature over authenticator data ‖ client data hash
  std::optional<Bytes> user_handle;
};

class Authenticator {
 public:
  virtual ~Authenticator() = default;
  // Version of the interface this authenticator speaks.
  virtual int api_version() const = 0;
  // Whether it verifies the user (biometrics, PIN) rather than only testing presence.
  virtual bool user_verifying() const = 0;
  virtual Result<MadeCredential> make_credential(const Bytes& client_data_hash, const std::string& rp_id,
                                                 const CreationOptions& options, std::chrono::milliseconds limit) = 0;
  virtual Result<Assertion> get_assertion(const Bytes& client_data_hash, const std::string& rp_id,
                                          const RequestOptions& options, std::chrono::milliseconds limit) = 0;
};

// User presence: the person at the computer confirms a ceremony.
enum class Consent { allowed, cancelled, timed_out };

struct ConsentRequest {
  enum class Ceremony { registration, authentication } ceremony;
  std::string rp_id;
  std::string rp_name;  // the RP id when the relying party gave no name
  std::string account;  // the user's display name and name, as the relying party gave them
};

class UserPresence {
 public:
  virtual ~UserPresence() = default;
  // Blocks until the user answers or `limit` passes.
  virtual Consent confirm(const ConsentRequest& request, std::chrono::milliseconds limit) = 0;
};

}  // namespace voram::platform::webauthn
